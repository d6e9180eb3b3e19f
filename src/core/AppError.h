#pragma once

#include <QString>
#include <stdexcept>

// An expected failure of the program's own logic, with a message for the user.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
