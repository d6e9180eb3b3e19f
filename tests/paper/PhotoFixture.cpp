/*
 * Fakes photos of a sheet on a desk. It draws a random wooden background, maps the page onto it
 * with a perspective transform to the shot's four corner fractions, darkens it towards the
 * bottom-right, and optionally passes it through JPEG. take() returns the corners in photo pixels,
 * so tests can compare the sheet they get back with where it was placed. emptyDesk() makes the
 * same background with no page, and the same seed always gives the same desk.
 */
#include "PhotoFixture.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QTransform>

namespace {
// A wooden-looking desk: brown with streaks and grain, darker than paper but not black.
QImage desk(QSize size, unsigned seed) {
    // Every pixel is written below, so the picture needs no fill.
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    std::vector<double> streaks(static_cast<size_t>(size.height()));
    double drift = 0;
    for (auto& streak : streaks) {
        // Drift is a damped random walk: each row keeps 90 % of the last value and adds a uniform
        // step in [-1, 1), so neighbouring rows change slowly and form streaks.
        drift = 0.9 * drift + random.bounded(2.0) - 1.0;
        streak = drift * 6;
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Per-pixel noise in [-12, 12) plus the row's streak is added to brown (128, 86, 52)
            // with weights 1, 0.8 and 0.5, and each channel is clamped to 0–255.
            const double grain = random.bounded(24.0) - 12.0 + streaks[static_cast<size_t>(y)];
            line[x] = qRgb(qBound(0, qRound(128 + grain), 255), qBound(0, qRound(86 + grain * 0.8), 255),
                           qBound(0, qRound(52 + grain * 0.5), 255));
        }
    }
    return picture;
}

// Light falling off from the top-left corner to the bottom-right one.
void shade(QImage& picture, double shadow) {
    // A shadow of zero or less leaves the picture untouched.
    if (shadow <= 0)
        return;
    QPainter painter(&picture);
    // Multiplying by white keeps a pixel as it is, and a grey scales it down, so the gradient only
    // darkens.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    QLinearGradient light(QPointF(0, 0), QPointF(picture.width(), picture.height()));
    light.setColorAt(0, Qt::white);
    light.setColorAt(0.45, Qt::white);
    // The first 45 % of the diagonal stays fully lit. A shadow of 0.3 gives qRound(178.5) = 179,
    // so the far corner keeps about 70 % of its brightness.
    const int dark = qRound(255 * (1 - shadow));
    light.setColorAt(1, QColor(dark, dark, dark));
    painter.fillRect(picture.rect(), light);
}

QImage compressed(const QImage& picture, int quality) {
    // A quality of zero or less skips JPEG, and the picture is returned as it is.
    if (quality <= 0)
        return picture;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    // Decoding the JPEG bytes back puts real compression artefacts into the photo; the conversion
    // restores RGB32, the desk's format.
    return QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB32);
}
} // namespace

namespace PhotoFixture {
Photo take(const QImage& page, const Shot& shot) {
    Photo photo{desk(shot.size, shot.seed), {}};
    QPolygonF target;
    for (size_t i = 0; i < 4; ++i) {
        // Corners come as fractions of the shot size: (0.25, 0.1) on an 800 × 600 shot becomes
        // (200, 60).
        photo.corners[i] =
            QPointF(shot.corners[i].x() * shot.size.width(), shot.corners[i].y() * shot.size.height());
        target << photo.corners[i];
    }
    // A polygon made from a rectangle has five points, the last repeating the first, so mid(0, 4)
    // keeps top-left, top-right, bottom-right and bottom-left. Page corner i therefore lands on
    // photo.corners[i].
    const QPolygonF source(QRectF(QPointF(0, 0), QSizeF(page.size())));
    QTransform perspective;
    QTransform::quadToQuad(QPolygonF(source.mid(0, 4)), target, perspective);
    {
        // The painter lives in its own scope, so it has finished with the image before shade()
        // opens another painter on it.
        QPainter painter(&photo.picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(perspective);
        painter.drawImage(QPointF(0, 0), page);
    }
    shade(photo.picture, shot.shadow);
    photo.picture = compressed(photo.picture, shot.jpegQuality);
    return photo;
}

// Gives the same desk, shading and compression as take() would for this shot, but with no sheet on
// it.
QImage emptyDesk(const Shot& shot) {
    QImage picture = desk(shot.size, shot.seed);
    shade(picture, shot.shadow);
    return compressed(picture, shot.jpegQuality);
}
} // namespace PhotoFixture
