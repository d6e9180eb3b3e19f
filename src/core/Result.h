#pragma once

#include "core/AppError.h"

#include <QString>
#include <optional>
#include <utility>
#include <variant>

// The outcome of a notebook operation: its value, or the message of why it failed. value() on a
// failure throws AppError with that message, so an action that cannot go on may simply ask for it.
template <class T> class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString message) { return Result(std::move(message), Failed{}); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error; }
    const T& value() const& {
        if (!m_value)
            throw AppError(m_error);
        return *m_value;
    }
    // By value: a range-for over a temporary result's value must not dangle.
    T value() && {
        if (!m_value)
            throw AppError(m_error);
        return std::move(*m_value);
    }

private:
    struct Failed {};
    Result(QString message, Failed) : m_error(std::move(message)) {}
    std::optional<T> m_value;
    QString m_error;
};

// An operation that gives nothing back but may fail.
using Status = Result<std::monostate>;
