#include "SampleDocument.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace SampleDocument {

QImage Picture(int width, int height, QColor base) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(base);
    QPainter p(&image);
    p.setPen(Qt::black);
    for (int x = 0; x < width; x += 7)
        p.drawLine(x, 0, width - x, height);
    p.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), QColor(20, 200, 90, 160));
    p.end();
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    return image;
}

namespace {
QTextCharFormat font(const QString& family, double size, QColor color = Qt::black) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    f.setForeground(color);
    return f;
}
} // namespace

void AppendPicture(QTextDocument& document, const QString& name, const QImage& image, double width,
                   double height) {
    document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    if (width > 0)
        format.setWidth(width);
    if (height > 0)
        format.setHeight(height);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(format);
}

std::unique_ptr<QTextDocument> Full(bool withList) {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextBlockFormat title;
    title.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(title);
    QTextCharFormat titleFont = font(QStringLiteral("黑体"), 18);
    titleFont.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("思札题目2026-12-13"), titleFont);

    QTextBlockFormat body;
    body.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(body, font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("1.(编号：127)"), font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("层级："), font(QStringLiteral("黑体"), 12, Qt::red));
    c.insertText(QStringLiteral("3；"), font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("    题型："), font(QStringLiteral("黑体"), 12, Qt::red));
    c.insertText(QStringLiteral("选择题；"), font(QStringLiteral("宋体"), 12));

    c.insertBlock(body, font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("已知函数 f(x) = x² + 1，求 f(2) 的值。"), font(QStringLiteral("宋体"), 12));

    // Characters that need escaping in RTF and XML.
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(30);
    right.setRightMargin(15);
    right.setTextIndent(20);
    right.setTopMargin(6);
    right.setBottomMargin(4);
    right.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(right, font(QStringLiteral("Arial"), 10.5));
    c.insertText(QString::fromUtf8("Braces {a} back\\slash \"quotes\" “中文引号” ‘单’ tab\there line") +
                     QChar(QChar::LineSeparator) + QString::fromUtf8("break é ü ß € 😀 𠀀 丟 <&>"),
                 font(QStringLiteral("Arial"), 10.5, QColor(0, 0, 200)));

    QTextCharFormat styled = font(QStringLiteral("Times New Roman"), 14, QColor(10, 120, 30));
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    QTextBlockFormat justify;
    justify.setAlignment(Qt::AlignJustify);
    justify.setLineHeight(20, QTextBlockFormat::FixedHeight);
    c.insertBlock(justify, styled);
    c.insertText(QStringLiteral("Italic underlined "), styled);
    QTextCharFormat strike = font(QStringLiteral("Times New Roman"), 14);
    strike.setFontStrikeOut(true);
    c.insertText(QStringLiteral("struck "), strike);
    QTextCharFormat sup = font(QStringLiteral("Times New Roman"), 14);
    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), sup);
    QTextCharFormat sub = font(QStringLiteral("Times New Roman"), 14);
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("n"), sub);

    // An empty paragraph whose height comes from its own character format.
    c.insertBlock(QTextBlockFormat(), font(QStringLiteral("宋体"), 20));

    c.insertBlock(body, font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("答案："), font(QStringLiteral("宋体"), 12));
    AppendPicture(*doc, QStringLiteral("T1@0"), Picture(120, 80, QColor(250, 240, 200)));
    c.movePosition(QTextCursor::End);
    c.insertBlock(body, font(QStringLiteral("宋体"), 12));
    AppendPicture(*doc, QStringLiteral("T1@1"), Picture(300, 100, QColor(200, 220, 255)), 150, 50);

    if (!withList)
        return doc;
    c.movePosition(QTextCursor::End);
    c.insertBlock(QTextBlockFormat(), font(QStringLiteral("宋体"), 12));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertText(QStringLiteral("第一项"), font(QStringLiteral("宋体"), 12));
    c.insertBlock();
    c.insertText(QStringLiteral("第二项"), font(QStringLiteral("宋体"), 12));
    return doc;
}

std::unique_ptr<QTextDocument> TitleLinesAndPictures(int pictures) {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("思札题目2026-12-13"), font(QStringLiteral("黑体"), 18));
    for (int i = 1; i <= pictures; ++i) {
        c.insertBlock(QTextBlockFormat(), font(QStringLiteral("宋体"), 12));
        c.insertText(QStringLiteral("%1.(编号：%2)").arg(i).arg(100 + i), font(QStringLiteral("宋体"), 12));
        c.insertText(QStringLiteral("层级："), font(QStringLiteral("黑体"), 12, Qt::red));
        c.insertBlock();
        c.insertText(QStringLiteral("第%1题的题目文字").arg(i), font(QStringLiteral("宋体"), 12));
        c.insertBlock();
        AppendPicture(*doc, QStringLiteral("P%1@0").arg(i),
                      Picture(200 + 40 * i, 90, QColor(255, 255, 255 - 30 * i)));
        c.movePosition(QTextCursor::End);
    }
    return doc;
}

QByteArray SvgPullingIn(const QString& pictureFile) {
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
                          "<image width='8' height='8' xlink:href='%1'/></svg>")
        .arg(pictureFile)
        .toUtf8();
}

} // namespace SampleDocument
