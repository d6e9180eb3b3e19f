#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

// A photographed page of printed text: dark grey characters on light grey paper.
inline QImage PrintedPage(QSize size, int pixelSize, const QString& text) {
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(195, 195, 195));
    QPainter p(&page);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(QColor(45, 45, 45));
    p.drawText(QRect(QPoint(8, 8), size - QSize(16, 16)), Qt::TextWordWrap, text);
    return page;
}

// Pixels darker than mid grey.
inline int DarkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}
