/*
 * Tests the RTF writer and reader against each other, against fixed RTF text and against damaged
 * input. Round-trip tests write a document with RtfWriter::write and read the bytes into a fresh
 * document with RtfReader::read. They then compare visible content, paragraph formats or raw text.
 * Writer tests look for exact control words in the output. Reader tests feed RTF as other programs
 * write it, pictures of several kinds, and broken input; for these the reader must either throw
 * RichTextError and leave the document alone, or read what text it can.
 */
#include "DocumentComparison.h"
#include "SampleDocument.h"

#include "platform/richtext/DocumentFormats.h"
#include "platform/richtext/RichTextError.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <random>

namespace {

// There is no error handling; a throw from read fails the calling test.
std::unique_ptr<QTextDocument> RoundTrip(const QTextDocument& document) {
    auto loaded = std::make_unique<QTextDocument>();
    RtfReader::read(RtfWriter::write(document), loaded.get());
    return loaded;
}

std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
    auto document = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, document.get());
    return document;
}

// A single-family list lets later checks compare fontFamilies().toStringList() exactly.
QTextCharFormat Font(const QString& family, double size) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    return f;
}

TEST(RtfRoundTrip, KeepsTextFontsSizesBoldColoursAlignmentAndPictures) {
    auto original = SampleDocument::Full(false);
    auto loaded = RoundTrip(*original);
    DocumentComparison::ExpectSameVisible(*original, *loaded);
}

TEST(RtfRoundTrip, KeepsParagraphLayoutAndScriptPosition) {
    auto original = SampleDocument::Full(false);
    auto loaded = RoundTrip(*original);
    // The counts must match first, because the loop steps b alongside a without checking b.
    ASSERT_EQ(original->blockCount(), loaded->blockCount());
    for (QTextBlock a = original->begin(), b = loaded->begin(); a.isValid(); a = a.next(), b = b.next()) {
        SCOPED_TRACE(a.text().toStdString());
        const QTextBlockFormat fa = a.blockFormat();
        const QTextBlockFormat fb = b.blockFormat();
        EXPECT_DOUBLE_EQ(fa.leftMargin(), fb.leftMargin());
        EXPECT_DOUBLE_EQ(fa.rightMargin(), fb.rightMargin());
        EXPECT_DOUBLE_EQ(fa.textIndent(), fb.textIndent());
        EXPECT_DOUBLE_EQ(fa.topMargin(), fb.topMargin());
        EXPECT_DOUBLE_EQ(fa.bottomMargin(), fb.bottomMargin());
        EXPECT_EQ(fa.lineHeightType(), fb.lineHeightType());
        EXPECT_DOUBLE_EQ(fa.lineHeight(), fb.lineHeight());
        // The empty line keeps its height.
        EXPECT_DOUBLE_EQ(DocumentFormats::fontPointSize(a.charFormat(), *original),
                         DocumentFormats::fontPointSize(b.charFormat(), *loaded));
    }
    // Strike-out and super/subscript of the "Italic underlined struck 2n" line.
    const QTextBlock styled = loaded->findBlock(loaded->toPlainText().indexOf(QStringLiteral("struck")));
    QList<QTextCharFormat> formats;
    for (auto it = styled.begin(); !it.atEnd(); ++it)
        formats << it.fragment().charFormat();
    // Exactly four fragments are expected: fragment 1 is struck out, 2 is superscript and 3 is
    // subscript.
    ASSERT_EQ(formats.size(), 4);
    EXPECT_TRUE(formats[1].fontStrikeOut());
    EXPECT_EQ(formats[2].verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formats[3].verticalAlignment(), QTextCharFormat::AlignSubScript);
}

TEST(RtfRoundTrip, ListItemsKeepTheirMarkerAsText) {
    auto original = SampleDocument::Full(true);
    auto loaded = RoundTrip(*original);
    // toRawText keeps U+2029 between blocks, so the split gives one entry per block.
    const QStringList lines = loaded->toRawText().split(QChar(QChar::ParagraphSeparator));
    // The last item reads U+2022 and a tab before its text, so the marker comes back as ordinary
    // characters.
    EXPECT_EQ(lines.last(), QString(QChar(0x2022)) + QStringLiteral("\t第二项"));
}

TEST(RtfRoundTrip, KeepsEmptyParagraphsAtEitherEnd) {
    // QString() gives one empty block, "a\n" ends with an empty block, "\na" starts with one, and
    // "\n\n" is three empty blocks.
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("a\n"), QStringLiteral("\na"),
                                QStringLiteral("\n\n")}) {
        SCOPED_TRACE(text.toStdString());
        QTextDocument doc;
        doc.setPlainText(text);
        auto loaded = RoundTrip(doc);
        EXPECT_EQ(loaded->blockCount(), doc.blockCount());
        // toPlainText joins blocks with \n, so matching the input also checks where the empty
        // blocks are.
        EXPECT_EQ(loaded->toPlainText(), text);
    }
}

// Text that needs escaping comes back unchanged, in a Chinese and in a Latin font.
TEST(RtfEscaping, TrickyTextRoundTrips) {
    const QStringList texts = {
        QStringLiteral("\\"),
        QStringLiteral("{}"),
        QStringLiteral("}{\\par \\b bold?"),
        QStringLiteral("\\'41 \\u8364? \\*"),
        QStringLiteral("a\tb"),
        QStringLiteral("line") + QChar(QChar::LineSeparator) + QStringLiteral("break"),
        QStringLiteral("中文“引号”‘单’「」，。"),
        QStringLiteral("é à ü ß € ©"),
        QString::fromUtf8("😀 𠀀 丟 龘"),
        QStringLiteral("non") + QChar(0xA0) + QStringLiteral("breaking"),
        QStringLiteral(";semicolon; at the ends;"),
        QStringLiteral("   leading and trailing spaces   "),
        QStringLiteral("\\u-3913?"),
        QStringLiteral("x²³ ½ ∑ √"),
    };
    // A Chinese family and a Latin one are used because the writer chooses a charset per font, as
    // the next test shows with fcharset134 and fcharset0.
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("Arial")}) {
        for (const QString& text : texts) {
            SCOPED_TRACE((family + QLatin1String(": ") + text).toStdString());
            QTextDocument doc;
            QTextCursor(&doc).insertText(text, Font(family, 12));
            auto loaded = RoundTrip(doc);
            // toRawText is used because toPlainText turns U+00A0 into a space and U+2028 into a
            // newline, which would hide losses of those characters.
            EXPECT_EQ(loaded->toRawText(), doc.toRawText());
            EXPECT_EQ(loaded->begin().begin().fragment().charFormat().fontFamilies().toStringList(),
                      QStringList{family});
        }
    }
}

TEST(RtfEscaping, WritesCharsetsEscapesAndFallbacks) {
    QTextDocument doc;
    QTextCursor c(&doc);
    // The first run is in 宋体 at 12 pt and the second in Arial at 10.5 pt, so the output needs two
    // fonts and two escape styles.
    c.insertText(QStringLiteral("宋{\\}é丟"), Font(QStringLiteral("宋体"), 12));
    c.insertText(QStringLiteral("é😀"), Font(QStringLiteral("Arial"), 10.5));
    const QByteArray rtf = RtfWriter::write(doc);
    // The header names ANSI code page 936.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    EXPECT_TRUE(rtf.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;")) << "宋体 named in GB2312";
    EXPECT_TRUE(rtf.contains("\\fcharset0 Arial;"));
    EXPECT_TRUE(rtf.contains("\\uc2 \\u23435\\'cb\\'ce\\{\\\\\\}\\u233\\'a8\\'a6\\u19999??"))
        << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\fs21")) << "10.5 pt in half-points";
    EXPECT_TRUE(rtf.contains("\\uc1 \\u233?\\u-10179?\\u-8704?")) << "surrogates, signed";
    // Every byte must be below 0x80; anything else must have been escaped.
    for (const char c : rtf)
        EXPECT_LT(uchar(c), 0x80) << "RTF is 7-bit";
}

TEST(RtfWriter, WritesPageSetupLineSpacingAndPictures) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat block;
    block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    block.setAlignment(Qt::AlignHCenter);
    block.setLeftMargin(20);
    block.setTextIndent(-10);
    c.setBlockFormat(block);
    c.insertText(QStringLiteral("x"), Font(QStringLiteral("宋体"), 12));
    SampleDocument::AppendPicture(doc, QStringLiteral("pic"), SampleDocument::Picture(120, 80, Qt::white));
    // The default PageSetup is 210×297 mm, with 15 mm left and top margins and 10 mm right and
    // bottom margins, as the layout tests check.
    const QByteArray rtf = RtfWriter::write(doc, PageSetup());
    // At 1440 twips an inch: 210 mm → 11905.5 → 11906, 297 mm → 16838, 15 mm → 850 and 10 mm →
    // 567.
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl850\\margr567\\margt850\\margb567"))
        << rtf.left(400).constData();
    // At 15 twips per pixel (96 px an inch), a left margin of 20 px gives \li300 and an indent of
    // −10 px gives \fi-150. 150 % proportional spacing becomes \sl360 (1.5 × 240) with \slmult1.
    EXPECT_TRUE(rtf.contains("\\qc\\li300\\fi-150\\sl360\\slmult1"));
    EXPECT_TRUE(rtf.contains("\\fs24\\uc2 x}"));
    // \picw and \pich hold the 120×80 pixel size; the goal sizes are ×15 twips, 1800×1200. The hex
    // data starts after a newline.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw120\\pich80\\picwgoal1800\\pichgoal1200\n89504e47"));
}

TEST(DocumentFormats, PicturesReachTheWritersAsPngWithTheirSize) {
    const QImage picture = SampleDocument::Picture(40, 30, Qt::red);
    const auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    QTextDocument doc;
    // The four resources are PNG bytes, BMP bytes, a QImage and bytes that decode to nothing.
    doc.addResource(QTextDocument::ImageResource, QUrl("png"), png);
    doc.addResource(QTextDocument::ImageResource, QUrl("bmp"), encoded("BMP"));
    doc.addResource(QTextDocument::ImageResource, QUrl("image"), picture);
    doc.addResource(QTextDocument::ImageResource, QUrl("broken"), QByteArray("not a picture"));

    // PNG bytes are taken as they are; any other picture is encoded as PNG.
    EXPECT_EQ(DocumentFormats::png(doc, "png").bytes, png);
    for (const char* name : {"png", "bmp", "image"}) {
        const DocumentFormats::Png result = DocumentFormats::png(doc, QString::fromLatin1(name));
        EXPECT_EQ(result.pixels, QSize(40, 30)) << name;
        EXPECT_TRUE(result.bytes.startsWith("\x89PNG")) << name;
        EXPECT_EQ(QImage::fromData(result.bytes).pixelColor(5, 5), QColor(Qt::red)) << name;
    }
    // "missing" has no resource at all, and it gives empty bytes just as undecodable data does.
    for (const char* name : {"broken", "missing"})
        EXPECT_TRUE(DocumentFormats::png(doc, QString::fromLatin1(name)).bytes.isEmpty()) << name;

    // A bleached picture kept at one bit a pixel goes in as it is too, and reads back the same.
    QImage mono(40, 30, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so fill(1) paints white and the loop draws a black diagonal
    // of 30 pixels.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    for (int i = 0; i < 30; ++i)
        mono.setPixel(i, i, 0);
    QByteArray monoPng;
    QBuffer monoBuffer(&monoPng);
    monoBuffer.open(QIODevice::WriteOnly);
    mono.save(&monoBuffer, "PNG", 100); // packed unlike Qt's default, so a re-encoding shows
    // The IHDR bit depth sits at byte 24: the 8-byte signature, 4-byte chunk length and 4-byte
    // type come first, then the 4-byte width and height.
    ASSERT_EQ(quint8(monoPng[24]), 1);  // bit depth in the header
    QTextDocument bleached;
    bleached.addResource(QTextDocument::ImageResource, QUrl("mono"), monoPng);
    EXPECT_EQ(DocumentFormats::png(bleached, "mono").bytes, monoPng);
    QTextCursor(&bleached).insertImage(QStringLiteral("mono"));
    // Newlines are removed because the writer breaks the hex data across lines.
    EXPECT_TRUE(RtfWriter::write(bleached).replace("\n", "").contains(monoPng.toHex()));
    DocumentComparison::ExpectSameVisible(bleached, *RoundTrip(bleached));
}

TEST(RtfWriter, UnwritablePathThrowsAndLeavesNothing) {
    QTemporaryDir dir;
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("x"));
    // The parent directories do not exist, so writeFile must throw RichTextError.
    EXPECT_THROW(RtfWriter::writeFile(dir.filePath(QStringLiteral("no/such/dir/a.rtf")), doc), RichTextError);
    const QString path = dir.filePath(QStringLiteral("题目.rtf"));
    RtfWriter::writeFile(path, doc);
    // entryList with QDir::Files lists only files, so the directory must hold the written file and
    // no other file from either call.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("题目.rtf")});
    QTextDocument loaded;
    RtfReader::readFile(path, &loaded);
    EXPECT_EQ(loaded.toPlainText(), QStringLiteral("x"));
}

// RTF as other programs write it.
TEST(RtfReader, ReadsCommonRtf) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fprq2\\fcharset0 Arial{\\*\\falt Helvetica};}{\\f2\\fnil\\fcharset0 Times New "
        "Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}{\\info{\\title Secret title}{\\author me}}"
        "{\\stylesheet{\\s0 Normal;}}{\\header header text}{\\*\\unknowndestination hidden}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\f0\\fs36\\b \\'d6\\'d0\\'ce\\'c4\\b0\\par\r\n"
        "\\pard\\qr\\f1\\fs20\\cf1 red\\cf0  plain\\line next\\tab x\\par\r\n"
        "\\pard\\f2\\fs24\\i\\ul it\\ulnone\\i0  \\'e9\\'80 \\u8364? "
        "{\\uc2\\u20013\\'d6\\'d0}{\\uc0\\u25991}\\par\r\n"
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}\\~\\emdash\\par\r\n"
        "\\pard\\f1\\cf2 last}";
    auto doc = Read(rtf);
    const QStringList lines = doc->toRawText().split(QChar(QChar::ParagraphSeparator));
    // Five \par-separated paragraphs are expected. The info, stylesheet, header and unknown \*
    // destinations add no text, as the exact first line shows.
    ASSERT_EQ(lines.size(), 5) << doc->toRawText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("中文"));
    EXPECT_EQ(lines[1],
              QStringLiteral("red plain") + QChar(QChar::LineSeparator) + QStringLiteral("next\tx"));
    EXPECT_EQ(lines[2], QStringLiteral("it é€ € 中文"));
    // The \fldinst part is skipped and the \fldrslt text "link" is kept. \~ becomes U+00A0 and
    // \emdash becomes U+2014.
    EXPECT_EQ(lines[3], QStringLiteral("link") + QChar(0xA0) + QChar(0x2014));
    EXPECT_EQ(lines[4], QStringLiteral("last"));

    const QTextBlock first = doc->begin();
    // The mask drops any vertical flags the alignment may carry.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat title = first.begin().fragment().charFormat();
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    // \fs36 is 36 half-points, which is 18 pt.
    EXPECT_EQ(title.fontPointSize(), 18);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);

    const QTextBlock second = first.next();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    const QTextCharFormat red = second.begin().fragment().charFormat();
    // The {\*\falt} alternate is not part of the family name.
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(red.fontPointSize(), 10);
    // \cf1 is the first colour after the empty automatic entry that the leading ';' of the colour
    // table creates.
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(second.begin().fragment().text(), QStringLiteral("red"));
    auto it = second.begin();
    ++it;
    EXPECT_EQ(it.fragment().charFormat().foreground().style(), Qt::NoBrush)
        << "\\cf0 is the automatic colour";

    const QTextCharFormat italic = second.next().begin().fragment().charFormat();
    EXPECT_TRUE(italic.fontItalic());
    EXPECT_TRUE(italic.fontUnderline());
    EXPECT_EQ(doc->lastBlock().begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
}

TEST(RtfReader, ReadsPngPicturesOnceAndSkipsOtherKinds) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const QImage image = SampleDocument::Picture(30, 20, Qt::yellow);
    image.save(&buffer, "PNG");
    // In order: a PNG in \shppict with goal sizes, a metafile in \nonshppict, an EMF, a PNG scaled
    // to 50 %, and PNG-marked bytes that are not a PNG.
    const QByteArray rtf =
        "{\\rtf1\\ansi a{\\*\\shppict{\\pict\\pngblip\\picw30\\pich20\\picwgoal900\\pichgoal600 " +
        png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8\\picw30\\pich20 0102030405}}" +
        "{\\pict\\emfblip 0102}{\\pict\\pngblip\\picscalex50\\picscaley50 " + png.toHex() +
        "}{\\pict\\pngblip 00112233}b}";
    auto doc = Read(rtf);
    // Only the \shppict PNG and the scaled PNG become pictures; the other three leave nothing in
    // the text.
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("a") + QChar(QChar::ObjectReplacementCharacter) +
                                      QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("b"));
    auto visible = DocumentComparison::Visible(*doc);
    ASSERT_EQ(visible.size(), 1u);
    // The four runs are "a", the two pictures and "b".
    ASSERT_EQ(visible[0].runs.size(), 4u);
    // Normalised lets the comparison ignore pixel format and look only at pixels.
    EXPECT_EQ(DocumentComparison::Normalised(visible[0].runs[1].picture),
              DocumentComparison::Normalised(image));
    EXPECT_EQ(visible[0].runs[1].pictureSize, QSizeF(60, 40)) << "900 twips are 60 pixels";
    EXPECT_EQ(visible[0].runs[2].pictureSize, QSizeF(15, 10)) << "natural size scaled to 50 %";
}

// A picture marked PNG or JPEG is read only as that kind of file: an SVG inside would otherwise be
// rendered, and its <image> loads a local file into the document.
TEST(RtfReader, APictureIsReadOnlyAsThePngOrJpegItClaimsToBe) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    // A real picture file on disk for the SVG to refer to.
    ASSERT_TRUE(SampleDocument::Picture(8, 8, Qt::red).save(secret));
    const QByteArray svg = SampleDocument::SvgPullingIn(secret);
    for (const char* kind : {"pngblip", "jpegblip"}) {
        SCOPED_TRACE(kind);
        // The SVG bytes are hex-encoded under a PNG or JPEG marker.
        auto doc = Read(QByteArray("{\\rtf1\\ansi a{\\pict\\") + kind + " " + svg.toHex() + "}b}");
        // No object replacement character appears, so the picture is dropped entirely.
        EXPECT_EQ(doc->toPlainText(), QStringLiteral("ab"));
    }
}

TEST(RtfReader, RefusesWhatIsNotRtfAndSurvivesBrokenRtf) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("keep"));
    // Plain text and empty input are refused.
    EXPECT_THROW(RtfReader::read(QByteArray("plain text"), &doc), RichTextError);
    EXPECT_THROW(RtfReader::read(QByteArray(), &doc), RichTextError);
    // 5000 nested open braces are refused as well.
    EXPECT_THROW(RtfReader::read("{\\rtf1" + QByteArray(5000, '{') + "x", &doc), RichTextError);
    // None of the three failures touched the existing text.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));

    // Damaged but readable: whatever text is there is shown.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"{\\rtf1 unclosed \\b bold", QStringLiteral("unclosed bold")},
        {"{\\rtf1 extra}} closing}", QStringLiteral("extra")},
        {"{\\rtf1 cut \\'4", QStringLiteral("cut ")},
        {"{\\rtf1 bad \\'zz hex}", QStringLiteral("bad  hex")},
        {"{\\rtf1 \\u", QString()},
        {"{\\rtf1 \\u99999999999 x}", QStringLiteral("x")},
        {"{\\rtf1 {\\pict\\pngblip zz}y}", QStringLiteral("y")},
        {"{\\rtf1 \\bin99999 z}", QString()},
        {"{\\rtf1\\fs-5 small\\fs999999 big}", QStringLiteral("smallbig")},
    };
    for (const auto& [rtf, text] : cases) {
        SCOPED_TRACE(rtf.constData());
        QTextDocument broken;
        EXPECT_NO_THROW(RtfReader::read(rtf, &broken));
        EXPECT_EQ(broken.toPlainText(), text);
    }
}

} // namespace

namespace {

// Cut or damaged RTF never crashes the reader; it reads what it can.
TEST(RtfReader, SurvivesEveryCutAndRandomDamage) {
    // The sample is written once, and every damaged input is derived from these bytes.
    const QByteArray good = RtfWriter::write(*SampleDocument::Full());
    // Prefixes are taken every 97 bytes from length 5 on, not at every possible length.
    for (qsizetype cut = 5; cut < good.size(); cut += 97) {
        QTextDocument doc;
        EXPECT_NO_THROW(RtfReader::read(good.left(cut), &doc)) << cut;
    }
    // The fixed seed 7 repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = good;
        for (int k = 0; k < 20; ++k)
            damaged[qsizetype(5 + random() % quint32(damaged.size() - 5))] = char(random() % 256);
        QTextDocument doc;
        EXPECT_NO_THROW(RtfReader::read(damaged, &doc)) << round;
    }
}

} // namespace
