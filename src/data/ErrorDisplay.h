#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// An expected failure of the program's own logic, with a message for the user.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The general error display: the message of the error in a "错误" box; the program keeps running.
QString ExceptionMessage(std::exception_ptr error);
void ShowCurrentException();
void ShowErrorText(const QString& message);
