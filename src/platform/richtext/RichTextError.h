#pragma once

#include <QString>
#include <stdexcept>

// A document that cannot be read or written (bad file, unreadable format, disk error), with a
// message for the user.
class RichTextError : public std::runtime_error {
public:
    explicit RichTextError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};
