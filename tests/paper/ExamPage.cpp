/*
 * Renders a synthetic exam page: fixed Chinese question lines drawn left-aligned in black on
 * white, one per row, then a framed answer box below them. Three helpers set the layout. The font
 * is fontPixels, or page width / 42 with a floor of 12. A row is twice the font height. The margin
 * is a tenth of the width. lineRect stacks rows down from the top margin, and render places each
 * line with lineRect, so a caller passing the same page size and fontPixels finds exactly where a
 * line was drawn.
 */
#include "ExamPage.h"

#include <QFont>
#include <QPainter>

namespace {
int fontSize(QSize page, int fontPixels) {
    // At 150 DPI an A4 page is 1240 wide, so the font is 1240 / 42 = 29 pixels with integer
    // division.
    return fontPixels > 0 ? fontPixels : qMax(12, page.width() / 42);
}
int lineHeight(int font) {
    return font * 2;
}
int margin(QSize page) {
    return page.width() / 10;
}
} // namespace

namespace ExamPage {
QStringList lines() {
    return {QStringLiteral("一、选择题（每小题 5 分，共 20 分）"),
            QStringLiteral("1．已知函数 f(x)=2x²-3x+1，则 f(2) 的值为"),
            QStringLiteral("A．3    B．-3    C．5    D．7"),
            QStringLiteral("2．下列四个数中，最小的数是"),
            QStringLiteral("A．-2    B．0    C．0.5    D．-0.5"),
            QStringLiteral("3．计算 12×15 的结果是"),
            QStringLiteral("二、填空题（每小题 4 分，共 16 分）"),
            QStringLiteral("4．方程 3x-7=8 的解是 x=______。"),
            QStringLiteral("5．一个三角形的三个内角之比为 1:2:3，最大的角是______度。"),
            QStringLiteral("6．若 a+b=5，ab=6，则 a²+b² 的值为______。"),
            QStringLiteral("三、解答题（共 24 分）"),
            QStringLiteral("7．小明买了 3 本笔记本和 2 支钢笔，共花 34 元；"),
            QStringLiteral("已知每支钢笔比每本笔记本贵 2 元，求笔记本的单价。"),
            QStringLiteral("8．如图，在长方形 ABCD 中，AB=8，BC=6，求对角线 AC 的长。")};
}

QRect lineRect(QSize page, int index, int fontPixels) {
    const int font = fontSize(page, fontPixels);
    // With font 29 and margin 124, index 2 gives top 124 + 2 * 58 = 240 and a rect of (124, 240,
    // 992, 58).
    const int top = margin(page) + index * lineHeight(font);
    return QRect(margin(page), top, page.width() - 2 * margin(page), lineHeight(font));
}

QImage render(QSizeF millimetres, double dpi, const QStringList& text, int fontPixels) {
    // Millimetres to pixels, rounded: at 100 DPI, 210 / 25.4 * 100 = 826.8 gives 827 wide.
    const QSize size(qRound(millimetres.width() / 25.4 * dpi), qRound(millimetres.height() / 25.4 * dpi));
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    const int pixels = fontSize(size, fontPixels);
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < text.size(); ++i)
        painter.drawText(lineRect(size, i, fontPixels), Qt::AlignLeft | Qt::AlignVCenter, text.at(i));
    // A ruled answer box under the text, as exam papers have.
    const QRect last = lineRect(size, static_cast<int>(text.size()), fontPixels);
    painter.setPen(QPen(Qt::black, qMax(1, pixels / 12)));
    // The box starts half a font below that row's top and ends six fonts below its bottom, so with
    // 29 pixels it is adjusted(0, 14, 0, 174).
    painter.drawRect(last.adjusted(0, pixels / 2, 0, pixels * 6));
    return page;
}
} // namespace ExamPage
