#include "recognition/TemporaryBitmap.h"

#include "core/AppError.h"
#include "platform/imaging/ImageProcessing.h"

#include <QFile>

TemporaryBitmap::TemporaryBitmap(const QString& fileName, const QImage& picture) : m_fileName(fileName) {
    // A BMP keeps no alpha: see-through parts must read as paper, not as black.
    QImage plain = picture.isNull() ? QImage() : ImageProcessing::OnWhite(picture);
    plain.setDotsPerMeterX(picture.dotsPerMeterX());
    plain.setDotsPerMeterY(picture.dotsPerMeterY());
    if (plain.isNull() || !plain.save(m_fileName, "BMP")) {
        QFile::remove(m_fileName);
        throw AppError(QStringLiteral("无法写入临时文件：%1").arg(m_fileName));
    }
}

TemporaryBitmap::~TemporaryBitmap() {
    QFile::remove(m_fileName);
}
