#pragma once

#include "platform/imaging/ImageProcessing.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

// Answer options as a pupil captures them from an exam on the screen: dark antialiased text on
// light paper, with thin minus signs that bleaching must keep.
namespace AnswerOptions {

inline const QString Text = QStringLiteral("A．-3 B．-12 C．x-1 D．-0.5");
constexpr int Margin = 10;

inline QFont Font(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

inline QImage Picture(const QFont& font) {
    const QFontMetrics metrics(font);
    QImage page(metrics.horizontalAdvance(Text) + 2 * Margin, metrics.height() + 2 * Margin,
                QImage::Format_RGB32);
    page.fill(QColor(235, 235, 235));
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(Margin, Margin + metrics.ascent(), Text);
    return page;
}

// The longest horizontal run of black pixels inside each minus sign's own advance, left to right.
inline std::vector<int> MinusRuns(const QImage& picture, const QFont& font) {
    const QImage grey = ImageProcessing::ToGrey(picture);
    const QFontMetricsF metrics(font);
    std::vector<int> runs;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'-')
            continue;
        const int left = int(std::floor(Margin + metrics.horizontalAdvance(Text.left(i))));
        const int right = int(std::ceil(Margin + metrics.horizontalAdvance(Text.left(i + 1))));
        int longest = 0;
        for (int y = 0; y < grey.height(); ++y) {
            int run = 0;
            for (int x = left; x < std::min(right, grey.width()); ++x) {
                run = grey.constScanLine(y)[x] < 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        runs.push_back(longest);
    }
    return runs;
}

} // namespace AnswerOptions
