#pragma once

#include <QImage>
#include <QPainter>

// A question picture made of several captures of a 4K screen (3840 × 2160) joined below each other,
// in colour, as the input module joins them: five of them decode to about 158 MiB, over the 128 MiB
// that Qt's image readers accept by default.
inline QImage JoinedCaptures(int screens) {
    QImage joined(3840, 2160 * screens, QImage::Format_RGB32);
    joined.fill(QColor(236, 232, 220));
    QPainter painter(&joined);
    for (int i = 0; i < screens; ++i) {
        const QRect screen(0, 2160 * i, 3840, 2160);
        painter.fillRect(screen.adjusted(200, 200, -2000, -1200), QColor::fromHsv(i * 60 % 360, 200, 220));
        painter.fillRect(screen.adjusted(2200, 900, -300, -300), QColor(40, 40, 160));
    }
    return joined;
}
