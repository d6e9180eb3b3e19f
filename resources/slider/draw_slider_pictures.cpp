// Draws the four pictures of the input module's picture show (slider1.png … slider4.png).
// Build and run once by hand when the pictures are to change:
//   g++ -std=c++20 -fPIC draw_slider_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_slider
//   QT_QPA_PLATFORM=offscreen /tmp/draw_slider resources/slider
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
struct Slide {
    QColor from, to;
    QString key, title, line1, line2;
};

// Saves the painter state on entry and restores it on exit, so the pen and brush it sets do not
// reach main's text. It draws a shadow offset by (8, 10), then the sheet. Next come seven grey
// lines; the right end of line i is pulled in by i*37 % 90, which gives 0, 37, 74 and 21 for the
// first four lines. Last is one dashed red mark.
void drawPaper(QPainter& p, const QRectF& r, int step) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(r.translated(8, 10), 10, 10);
    p.setBrush(QColor(252, 250, 244));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(QPen(QColor(120, 120, 130), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        // The lines lie 34 pixels apart, from 40 to 244 below the sheet's top.
        const qreal y = r.top() + 40 + i * 34;
        p.drawLine(QPointF(r.left() + 30, y), QPointF(r.right() - 30 - (i * 37 % 90), y));
    }
    p.setPen(QPen(QColor(220, 50, 40), 5, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Step 0 boxes the top lines, 1 underlines, 2 circles a middle area, and any other step boxes
    // the lower part.
    if (step == 0)
        p.drawRect(r.adjusted(18, 22, -40, -150));
    else if (step == 1)
        p.drawLine(QPointF(r.left() + 30, r.top() + 120), QPointF(r.right() - 30, r.top() + 120));
    else if (step == 2)
        p.drawEllipse(QRectF(r.left() + 40, r.top() + 150, 160, 70));
    else
        p.drawRect(r.adjusted(18, 160, -18, -18));
    p.restore();
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go into the current folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QList<Slide> slides = {
        {QColor(34, 96, 170), QColor(20, 50, 100), "F2", "截取题目", "在任何程序里按 F2",
         "拖出题目所在的区域，按“完成”"},
        {QColor(30, 140, 110), QColor(16, 80, 64), "Ctrl+F2", "拼接题目", "题目跨页时按 Ctrl+F2",
         "新截取的部分接在原图下方"},
        {QColor(200, 110, 30), QColor(120, 60, 16), "1", "漂白整理", "按 1 漂白全部图片",
         "橡皮、裁剪、挡板、直线和文字随手可用"},
        {QColor(130, 60, 160), QColor(70, 30, 96), "Ctrl+S", "保存入库", "选好题型和原因，按 Ctrl+S",
         "选择年级、学期、学科和目录即可保存"},
    };
    for (int i = 0; i < slides.size(); ++i) {
        const Slide& s = slides[i];
        QImage img(1200, 675, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The gradient runs diagonally from the top left corner (first colour) to the bottom right
        // (second colour).
        QLinearGradient g(0, 0, 1200, 675);
        g.setColorAt(0, s.from);
        g.setColorAt(1, s.to);
        p.fillRect(img.rect(), g);
        // The sheet spans x 700 to 1100 and y 150 to 530, to the right of the 600-wide text
        // column.
        drawPaper(p, QRectF(700, 150, 400, 380), i);
        p.setPen(Qt::white);
        QFont big(QStringLiteral("Noto Sans CJK SC"));
        big.setPixelSize(72);
        big.setBold(true);
        p.setFont(big);
        p.drawText(QRectF(90, 150, 600, 100), Qt::AlignLeft | Qt::AlignVCenter, s.title);
        QFont keyFont(QStringLiteral("Noto Sans CJK SC"));
        keyFont.setPixelSize(40);
        keyFont.setBold(true);
        p.setFont(keyFont);
        // The cap is 40 pixels plus 28 per character wide: "F2" gives 96, "Ctrl+F2" gives 236.
        const QRectF keyRect(90, 280, 40 + 28 * s.key.size(), 70);
        p.setBrush(QColor(255, 255, 255, 230));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(keyRect, 12, 12);
        p.setPen(s.to);
        p.drawText(keyRect, Qt::AlignCenter, s.key);
        QFont text(QStringLiteral("Noto Sans CJK SC"));
        text.setPixelSize(30);
        p.setFont(text);
        p.setPen(QColor(255, 255, 255, 235));
        p.drawText(QRectF(90, 390, 600, 50), Qt::AlignLeft | Qt::AlignVCenter, s.line1);
        p.drawText(QRectF(90, 440, 600, 50), Qt::AlignLeft | Qt::AlignVCenter, s.line2);
        QFont step(QStringLiteral("Noto Sans CJK SC"));
        step.setPixelSize(24);
        p.setFont(step);
        p.setPen(QColor(255, 255, 255, 160));
        // Steps count from 1, so the first slide reads step 1 of 4.
        p.drawText(QRectF(90, 560, 600, 40), Qt::AlignLeft, QStringLiteral("第 %1 步 / 共 4 步").arg(i + 1));
        // The painter is ended before saving, so the file holds the finished picture.
        p.end();
        img.save(QStringLiteral("%1/slider%2.png").arg(out).arg(i + 1));
    }
    return 0;
}
