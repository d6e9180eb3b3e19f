#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// A picture of one colour with a marker pixel in the top-left corner, so that turns can be seen.
QImage MarkedPicture(QSize size, QColor colour);
// Writes it as a PNG; returns the path.
QString WritePicture(const QString& path, QSize size, QColor colour);
// A text file under a picture's name (as a renamed download can be); returns the path.
QString WriteNotAPicture(const QString& path);
