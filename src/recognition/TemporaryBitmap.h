#pragma once

#include <QImage>
#include <QString>

// A picture written to a BMP file for the recognition engine; the file is deleted when the object
// goes, however the recognition ended.
class TemporaryBitmap {
public:
    // Writes the picture (24-bit, no alpha) to the file; throws AppError when it cannot be written.
    TemporaryBitmap(const QString& fileName, const QImage& picture);
    ~TemporaryBitmap();
    TemporaryBitmap(const TemporaryBitmap&) = delete;
    TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;

    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
};
