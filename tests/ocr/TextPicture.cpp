/*
 * Draws black lines of text on white and reports where each line lies. TextPicture and
 * TextLineRect share the font, line height and margin helpers, so a selection built from
 * TextLineRect covers a drawn line. Each line gets a band twice the pixel size high, starting half
 * a margin below the top.
 */
#include "TextPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

const QStringList kChineseLines{QStringLiteral("小明买了三本练习册"), QStringLiteral("每本价格是十二元")};
const QStringList kEnglishLines{QStringLiteral("The quick brown fox"),
                                QStringLiteral("jumps over the lazy dog")};

namespace {
QFont textFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    return font;
}
int lineHeight(int pixelSize) {
    return pixelSize * 2;
}
int margin(int pixelSize) {
    return pixelSize;
}
} // namespace

QRect TextLineRect(const QStringList& lines, int line, int pixelSize) {
    const QFontMetrics metrics(textFont(pixelSize));
    int width = 0;
    for (const QString& text : lines)
        width = std::max(width, metrics.horizontalAdvance(text));
    const int m = margin(pixelSize);
    return QRect(0, m / 2 + line * lineHeight(pixelSize), width + 2 * m, lineHeight(pixelSize));
}

QImage TextPicture(const QStringList& lines, int pixelSize) {
    // The last line's rect sets the width. Its bottom() is 98 at 22 px with two lines, so the
    // height is 99 + 11 = 110.
    const QRect last = TextLineRect(lines, int(lines.size()) - 1, pixelSize);
    QImage picture(last.width(), last.bottom() + 1 + margin(pixelSize) / 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setFont(textFont(pixelSize));
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(TextLineRect(lines, i, pixelSize).adjusted(margin(pixelSize), 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    return picture;
}
