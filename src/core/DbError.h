#pragma once

#include <QString>
#include <stdexcept>

// An error of the database layer; what() is the message shown to the user (UTF-8).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }
    // A UNIQUE or PRIMARY KEY constraint stopped the statement.
    bool isKeyViolation() const;

private:
    int m_code;
};
