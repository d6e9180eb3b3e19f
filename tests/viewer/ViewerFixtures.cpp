/*
 * Writes the test inputs for the viewer: a one-colour PNG with a marker pixel, and a text file
 * under a picture's name. Each writer throws std::runtime_error on failure, so a test stops before
 * it works on a missing file.
 */
#include "ViewerFixtures.h"

#include <QFile>
#include <stdexcept>

QImage MarkedPicture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    // The white pixel at (0, 0) marks the top-left corner, so that turns and flips can be seen.
    image.setPixelColor(0, 0, Qt::white);
    return image;
}

QString WritePicture(const QString& path, QSize size, QColor colour) {
    if (!MarkedPicture(size, colour).save(path, "PNG"))
        throw std::runtime_error("cannot write the test picture");
    return path;
}

QString WriteNotAPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("just some text, no picture\n") < 0)
        throw std::runtime_error("cannot write the test file");
    return path;
}
