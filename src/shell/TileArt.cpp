/*
 * Draws the tile-screen pictures as white strokes and text on transparent pixmaps, so each tile's
 * own background shows through. Face picks a glyph drawer by the tile's object name, draws it into
 * the upper part of the pixmap and writes the caption in a band along the bottom.
 * ProcessMapPicture draws the five-step path with one step enlarged, plus that step's text below
 * it, and ProcessMap collects one such picture per step. The glyph drawers share one signature so
 * Face can hold any of them in a function pointer, and each scales its strokes from the rectangle
 * it is given.
 */
#include "shell/TileArt.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor Ink(Qt::white);

// Both callers apply the hints right after opening the painter, because hints affect only strokes
// drawn after they are set.
QPainter& prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    return p;
}

// The size is set in pixels rather than points, so text keeps its proportion to the pixmap
// whatever the screen's DPI.
QFont pixelFont(int px, bool bold = false) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The head is built from the reversed line (to→from). A copy shortened to 3.5 × width is turned
// ±35° about the tip, which gives two wings that start at `to`. For example, width 4 gives 14 px
// wings.
void arrow(QPainter& p, QPointF from, QPointF to, qreal width) {
    p.setPen(QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF wing1 = line;
    wing1.setLength(width * 3.5);
    QLineF wing2 = wing1;
    wing1.setAngle(line.angle() + 35);
    wing2.setAngle(line.angle() - 35);
    p.drawLine(wing1);
    p.drawLine(wing2);
}

// A dashed capture rectangle with a cross-hair: taking a question from the screen.
void glyphCapture(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 3, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // The frame is inset 10% on the left, 15% at the top, 25% on the right and 20% at the bottom.
    // Its bottom-right corner is therefore exactly the point c, where the cross-hair is centred.
    p.drawRect(r.adjusted(r.width() * 0.1, r.height() * 0.15, -r.width() * 0.25, -r.height() * 0.2));
    const QPointF c(r.right() - r.width() * 0.25, r.bottom() - r.height() * 0.2);
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(r.width() * 0.14, 0), c + QPointF(r.width() * 0.14, 0));
    // Both arms take their half-length from the width, so the cross stays square when r is not.
    p.drawLine(c - QPointF(0, r.width() * 0.14), c + QPointF(0, r.width() * 0.14));
}

// Stacked cards: the library of collected questions.
void glyphLibrary(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 3));
    // The cards are drawn back (i = 2) to front (i = 0), so each nearer card covers the ones
    // behind it. Each step back shifts a card 8% right and down, and only the front card gets the
    // stronger fill.
    for (int i = 2; i >= 0; --i) {
        const QRectF card =
            QRectF(r.left() + r.width() * (0.18 + 0.08 * i), r.top() + r.height() * (0.12 + 0.08 * i),
                   r.width() * 0.5, r.height() * 0.6);
        p.setBrush(i == 0 ? QColor(255, 255, 255, 60) : QColor(255, 255, 255, 25));
        p.drawRoundedRect(card, 6, 6);
    }
    const QRectF front(r.left() + r.width() * 0.18, r.top() + r.height() * 0.12, r.width() * 0.5,
                       r.height() * 0.6);
    // The three text lines sit at 1/4.5, 2/4.5 and 3/4.5 of the front card's height, inset 10 px
    // at each end.
    for (int line = 1; line <= 3; ++line) {
        const qreal y = front.top() + front.height() * line / 4.5;
        p.drawLine(QPointF(front.left() + 10, y), QPointF(front.right() - 10, y));
    }
}

// A box with an arrow into it: a safety copy.
void glyphBackup(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The box is sized from the height only, 0.7h wide and 0.35h tall, with its top on the centre
    // line. The arrow ends 60% of the way into the box, so its tip lands inside.
    const QRectF box(r.center().x() - r.height() * 0.35, r.center().y(), r.height() * 0.7, r.height() * 0.35);
    p.drawRect(box);
    arrow(p, QPointF(r.center().x(), r.top() + r.height() * 0.1),
          QPointF(r.center().x(), box.top() + box.height() * 0.6), 4);
}

// Two streams joining into one: merging another notebook.
void glyphMerge(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Both curves start 0.5h left of centre, one 20% below the top and one 20% above the bottom.
    // Their last control point lies level with the join, so they arrive horizontally and flow into
    // the arrow that runs on to 0.5h right of centre.
    const QPointF join(r.center().x() + r.height() * 0.05, r.center().y());
    QPainterPath a, b;
    a.moveTo(r.center().x() - r.height() * 0.5, r.top() + r.height() * 0.2);
    a.cubicTo(r.center().x() - r.height() * 0.2, r.top() + r.height() * 0.2, join.x() - r.height() * 0.2,
              join.y(), join.x(), join.y());
    b.moveTo(r.center().x() - r.height() * 0.5, r.bottom() - r.height() * 0.2);
    b.cubicTo(r.center().x() - r.height() * 0.2, r.bottom() - r.height() * 0.2, join.x() - r.height() * 0.2,
              join.y(), join.x(), join.y());
    p.drawPath(a);
    p.drawPath(b);
    arrow(p, join, QPointF(r.center().x() + r.height() * 0.5, join.y()), 4);
}

// A list with ticks: the lists of reasons, types, grades, semesters and subjects.
void glyphConsts(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // The four rows sit at 20%, 40%, 60% and 80% of the height; each is a dot followed by a
        // line from 36% of the width to 80%.
        const qreal y = r.top() + r.height() * (0.2 + 0.2 * i);
        p.drawEllipse(QPointF(r.left() + r.width() * 0.25, y), 4, 4);
        p.drawLine(QPointF(r.left() + r.width() * 0.36, y), QPointF(r.right() - r.width() * 0.2, y));
    }
}

// A key cap marked F2.
void glyphShortcut(QPainter& p, QRectF r) {
    p.setPen(QPen(Ink, 3));
    p.setBrush(QColor(255, 255, 255, 40));
    // The key is 0.6h wide and 0.55h tall, and its label is bold at 22% of the height.
    const QRectF key(r.center().x() - r.height() * 0.3, r.center().y() - r.height() * 0.3, r.height() * 0.6,
                     r.height() * 0.55);
    p.drawRoundedRect(key, 8, 8);
    p.setFont(pixelFont(int(r.height() * 0.22), true));
    p.drawText(key, Qt::AlignCenter, QStringLiteral("F2"));
}

// StepTitles and StepTexts are indexed by step number, so each must keep ProcessMapCount entries
// in the same order.
const QStringList StepTitles = {QStringLiteral("截取题目"), QStringLiteral("整理图片"),
                                QStringLiteral("保存入库"), QStringLiteral("查询浏览"),
                                QStringLiteral("输出打印")};
const QStringList StepTexts = {
    QStringLiteral("在任何程序里看到错题，\n按 F2 框选，题目即进入录入页。\nF3 截答案，F5 截附加内容。"),
    QStringLiteral("漂白、裁剪、擦除、遮挡，\n画线、箭头和文字标注，\n让题目图片干净清楚。"),
    QStringLiteral("选择年级、学期、学科和目录，\n填写错误原因和题型，\nCtrl+S 全部保存。"),
    QStringLiteral("按目录、计划、分类、编号\n和关键字查找错题，\n上下方向键逐题浏览。"),
    QStringLiteral("勾选错题，选择输出内容，\n生成试卷或资料文档，\n打印或导出到 Word。")};
} // namespace

QPixmap TileArt::Face(const QString& tileName, const QString& caption, QSize size) {
    using Glyph = void (*)(QPainter&, QRectF);
    Glyph glyph = nullptr;
    if (tileName == QLatin1String("tileItemInput"))
        glyph = glyphCapture;
    else if (tileName == QLatin1String("tileItemList"))
        glyph = glyphLibrary;
    else if (tileName == QLatin1String("tileItemBackup"))
        glyph = glyphBackup;
    else if (tileName == QLatin1String("tileItemHeBing"))
        glyph = glyphMerge;
    else if (tileName == QLatin1String("tileItemConsts"))
        glyph = glyphConsts;
    else if (tileName == QLatin1String("tileItemShortCut"))
        glyph = glyphShortcut;
    // Any other tile name returns a null pixmap without painting anything.
    if (!glyph)
        return {};
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    prepare(p);
    // The caption band is at least 24 px tall. At 150×150 it is 25 px, so the art rect is 150×117.
    // The glyph gets that rect inset to 120×105, and the caption font is min(22, 21) = 21 px.
    const int captionHeight = qMax(24, size.height() / 6);
    const QRectF art(0, 0, size.width(), size.height() - captionHeight - 8);
    glyph(p, art.adjusted(size.width() * 0.1, size.height() * 0.08, -size.width() * 0.1, 0));
    p.setPen(Ink);
    p.setFont(pixelFont(qMin(22, captionHeight - 4)));
    p.drawText(QRectF(12, size.height() - captionHeight - 8, size.width() - 24, captionHeight),
               Qt::AlignLeft | Qt::AlignBottom, caption);
    return pm;
}

QList<QPixmap> TileArt::ProcessMap(QSize size) {
    QList<QPixmap> pictures;
    // The list index equals the step number.
    for (int step = 0; step < ProcessMapCount; ++step)
        pictures << ProcessMapPicture(size, step);
    return pictures;
}

QPixmap TileArt::ProcessMapPicture(QSize size, int step) {
    const qreal w = size.width(), h = size.height();
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    prepare(p);
    // The five steps as a path down the tile, the current one large and bright.
    const qreal top = h * 0.14, bottom = h * 0.56;
    const qreal x = w * 0.16;
    p.setPen(QPen(QColor(255, 255, 255, 120), 3));
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    for (int i = 0; i < ProcessMapCount; ++i) {
        const qreal y = top + (bottom - top) * i / (ProcessMapCount - 1);
        const bool current = i == step;
        // The current step's circle and title are larger and its number has its own colour on a
        // white fill. The others are smaller and fainter.
        const qreal radius = current ? w * 0.075 : w * 0.045;
        p.setPen(QPen(Ink, 2));
        p.setBrush(current ? QColor(Qt::white) : QColor(255, 255, 255, 50));
        p.drawEllipse(QPointF(x, y), radius, radius);
        p.setPen(current ? QColor(0x00, 0x6a, 0x6a) : Ink);
        p.setFont(pixelFont(int(radius * 1.1), true));
        p.drawText(QRectF(x - radius, y - radius, radius * 2, radius * 2), Qt::AlignCenter,
                   QString::number(i + 1));
        p.setPen(current ? Ink : QColor(255, 255, 255, 160));
        p.setFont(pixelFont(int(w * (current ? 0.085 : 0.06)), current));
        p.drawText(QRectF(x + w * 0.12, y - w * 0.06, w * 0.7, w * 0.12), Qt::AlignLeft | Qt::AlignVCenter,
                   StepTitles[i]);
    }
    p.setPen(Ink);
    p.setFont(pixelFont(int(w * 0.052)));
    // Only the current step's description is drawn, wrapped into the lower part from 64% of the
    // height; step must be 0..ProcessMapCount-1 to index StepTexts.
    p.drawText(QRectF(w * 0.08, h * 0.64, w * 0.86, h * 0.3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               StepTexts[step]);
    p.end();
    return pm;
}
