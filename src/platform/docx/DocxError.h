#pragma once

#include <QString>
#include <stdexcept>

// A Word document that cannot be built or written, with a message for the user.
class DocxError : public std::runtime_error {
public:
    explicit DocxError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};
