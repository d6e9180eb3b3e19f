#include "ViewerFixtures.h"

#include <stdexcept>

QImage MarkedPicture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, Qt::white);
    return image;
}

QString WritePicture(const QString& path, QSize size, QColor colour) {
    if (!MarkedPicture(size, colour).save(path, "PNG"))
        throw std::runtime_error("cannot write the test picture");
    return path;
}
