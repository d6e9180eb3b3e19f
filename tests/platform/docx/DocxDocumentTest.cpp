/*
 * Tests that the Word writer and the text-document converter produce a package a reader accepts
 * and that reads back as intended. Each test builds a DocxDocument directly or converts a
 * QTextDocument, then serializes it with toBytes() or save(). ZipEntries then unpacks the parts,
 * and Paragraphs turns word/document.xml or a footer into ParsedParagraph records. The checks
 * cover text, alignment, run fonts, sizes and colours, page margins, picture extents and their
 * relationship targets. Further tests cover XML escaping, footer page fields, header style
 * borders, and save failures that must throw DocxError and leave no file behind.
 */
#include "DocumentComparison.h"
#include "SampleDocument.h"
#include "ZipEntries.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/DocxError.h"
#include "platform/docx/TextDocumentToDocx.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One w:r as read back; empty strings, zero and false mean the property was not written, and
// halfPoints is the raw w:sz value (36 means 18 pt).
struct ParsedRun {
    QString text, ascii, eastAsia, color;
    int halfPoints = 0;
    bool bold = false, italic = false, underline = false;
};
// One w:p as read back: text joins every run's text plus a U+2028 for each w:br, spacing and ind
// keep every attribute under its prefixed name (such as "w:line"), and embeds and extents list the
// picture ids and EMU sizes in document order.
struct ParsedParagraph {
    QString text, jc, style;
    QMap<QString, QString> spacing, ind;
    std::vector<ParsedRun> runs;
    QStringList embeds;
    std::vector<QPair<qint64, qint64>> extents;
};

// Looks up by prefixed name such as "w:val"; an absent attribute gives an empty string, which the
// callers read as "not set".
QString attr(const QXmlStreamReader& x, const char* name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

// Paragraphs of a WordprocessingML part, as a reader sees them.
std::vector<ParsedParagraph> Paragraphs(const QByteArray& xml,
                                        QMap<QString, QString>* pageMargins = nullptr) {
    std::vector<ParsedParagraph> out;
    QXmlStreamReader x(xml);
    // inRun lets w:tab count only inside a run, since tab stops outside runs use the same name;
    // inRunProperties is set only for a w:rPr inside a run, so paragraph-mark properties under
    // w:pPr never land on a run.
    bool inRun = false, inRunProperties = false;
    while (!x.atEnd()) {
        x.readNext();
        // Matching uses the prefixed name, so it relies on the writer using exactly the w:, a:,
        // wp: and r: prefixes.
        const QString name = x.qualifiedName().toString();
        if (x.isStartElement()) {
            // Every later branch except w:pgMar writes through out.back(), so those elements must
            // sit inside a w:p that was already opened.
            if (name == QLatin1String("w:p"))
                out.emplace_back();
            else if (name == QLatin1String("w:r")) {
                inRun = true;
                // A fresh ParsedRun is added for each run, and the w:t, w:tab and run-property
                // branches below fill runs.back().
                out.back().runs.emplace_back();
            } else if (name == QLatin1String("w:rPr"))
                inRunProperties = inRun;
            else if (name == QLatin1String("w:t")) {
                // readElementText consumes through the closing w:t and returns the text already
                // unescaped, so entities in the part come back as plain characters.
                const QString t = x.readElementText();
                out.back().text += t;
                out.back().runs.back().text += t;
            } else if (name == QLatin1String("w:tab") && inRun) {
                out.back().text += QLatin1Char('\t');
                out.back().runs.back().text += QLatin1Char('\t');
            } else if (name == QLatin1String("w:br")) {
                // A line break goes into the paragraph text only, never into a run's text.
                out.back().text += QChar(QChar::LineSeparator);
            } else if (name == QLatin1String("w:jc"))
                out.back().jc = attr(x, "w:val");
            else if (name == QLatin1String("w:pStyle"))
                out.back().style = attr(x, "w:val");
            else if (name == QLatin1String("w:spacing") || name == QLatin1String("w:ind")) {
                // w:spacing and w:ind share one loop; the ternary picks which map receives the
                // attributes.
                auto& target = name == QLatin1String("w:ind") ? out.back().ind : out.back().spacing;
                for (const auto& a : x.attributes())
                    target[a.qualifiedName().toString()] = a.value().toString();
            } else if (inRunProperties) {
                ParsedRun& run = out.back().runs.back();
                if (name == QLatin1String("w:rFonts")) {
                    run.ascii = attr(x, "w:ascii");
                    run.eastAsia = attr(x, "w:eastAsia");
                } else if (name == QLatin1String("w:sz"))
                    run.halfPoints = attr(x, "w:val").toInt();
                else if (name == QLatin1String("w:b"))
                    run.bold = true;
                else if (name == QLatin1String("w:i"))
                    run.italic = true;
                else if (name == QLatin1String("w:u"))
                    run.underline = attr(x, "w:val") == QLatin1String("single");
                else if (name == QLatin1String("w:color"))
                    run.color = attr(x, "w:val");
            } else if (name == QLatin1String("a:blip"))
                out.back().embeds << attr(x, "r:embed");
            else if (name == QLatin1String("wp:extent"))
                out.back().extents.emplace_back(attr(x, "cx").toLongLong(), attr(x, "cy").toLongLong());
            else if (name == QLatin1String("w:pgMar") && pageMargins)
                for (const auto& a : x.attributes())
                    (*pageMargins)[a.qualifiedName().toString()] = a.value().toString();
        } else if (x.isEndElement()) {
            // Closing a run or its properties clears the flags, so later w:tab or w:b elements
            // outside a run are not attributed to the last run.
            if (name == QLatin1String("w:r"))
                inRun = false;
            else if (name == QLatin1String("w:rPr"))
                inRunProperties = false;
        }
    }
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value; a parse error fails the test and the paragraphs read so far are still returned.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return out;
}

// Relationship id → target of a .rels part.
QMap<QString, QString> Relationships(const QByteArray& xml) {
    // With a repeated Id, the last Relationship read wins.
    QMap<QString, QString> rels;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        // name() is the local name, so a prefixed Relationship element would match too.
        if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
            rels[attr(x, "Id")] = attr(x, "Target");
    }
    return rels;
}

// Reads to the end; hasError reports any malformed XML, including unbalanced tags and bad escapes.
bool WellFormed(const QByteArray& xml) {
    QXmlStreamReader x(xml);
    while (!x.atEnd())
        x.readNext();
    return !x.hasError();
}

// What the Word export builds: title, numbered lines with pictures, page numbers.
DocxDocument ExportLikeDocument(int pictures) {
    DocxDocument doc;
    // 40 pt on each side; the document test expects this as "800", which is 40 × 20 twentieths of
    // a point.
    doc.setPageMargins(40, 40, 40, 40);
    // The trailing \r closes the title, so the numbered lines start in paragraph 1.
    doc.insertAfter(QStringLiteral("思札题目2026-12-13\r"));
    // 18 pt is written as w:sz 36, in half-points.
    doc.setParagraphFont(0, QStringLiteral("黑体"), 18);
    doc.setParagraphAlignment(0, DocxAlignment::Center);
    // Each picture adds a three-run numbered line, a text line, the picture's own paragraph and a
    // break. With 2 pictures this gives 8 paragraphs, the last one empty.
    for (int i = 1; i <= pictures; ++i) {
        doc.insertAfter(QStringLiteral("%1.(编号：%2)").arg(i).arg(100 + i));
        DocxRunFormat red;
        red.font = QStringLiteral("黑体");
        red.color = Qt::red;
        red.bold = true;
        doc.insertAfter(QStringLiteral("层级："), red);
        doc.insertAfter(QStringLiteral("0；\r\n"));
        doc.insertAfter(QStringLiteral("第%1题的题目文字\r\n").arg(i));
        // The first picture is 1200 px wide, wider than the text area, so it must be scaled down;
        // the others are 200 px and keep their size.
        doc.addPicture(SampleDocument::Picture(i == 1 ? 1200 : 200, 100, Qt::white));
        doc.insertAfter(QStringLiteral("\r\n"));
    }
    doc.setFooterPageNumbers(true);
    doc.setHeaderStyleBorders(false);
    return doc;
}

// Checks the zip with the external unzip -t, so the test needs unzip on the PATH; a nonzero exit
// prints unzip's output.
TEST(DocxDocument, WritesAValidPackageWithEveryPart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("思札题目.docx"));
    ExportLikeDocument(2).save(path);

    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entries = ZipEntries(file.readAll());
    // Twelve parts for a two-picture export: one media PNG per picture, plus one header and one
    // footer.
    const QStringList expected = {QStringLiteral("[Content_Types].xml"),
                                  QStringLiteral("_rels/.rels"),
                                  QStringLiteral("docProps/app.xml"),
                                  QStringLiteral("docProps/core.xml"),
                                  QStringLiteral("word/_rels/document.xml.rels"),
                                  QStringLiteral("word/document.xml"),
                                  QStringLiteral("word/footer1.xml"),
                                  QStringLiteral("word/header1.xml"),
                                  QStringLiteral("word/media/image1.png"),
                                  QStringLiteral("word/media/image2.png"),
                                  QStringLiteral("word/settings.xml"),
                                  QStringLiteral("word/styles.xml")};
    // Both lists are sorted, so the comparison does not depend on the order ZipEntries returns.
    QStringList names = entries.keys();
    names.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(names, sortedExpected);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key().endsWith(QLatin1String(".xml")) || it.key().endsWith(QLatin1String(".rels"))) {
            EXPECT_TRUE(WellFormed(it.value())) << it.key().toStdString();
        }
    }
    const QByteArray types = entries.value(QStringLiteral("[Content_Types].xml"));
    // Every XML part needs an Override entry naming it; PNG media are covered by a single Default
    // entry for the extension instead.
    for (const char* part :
         {"/word/document.xml", "/word/styles.xml", "/word/settings.xml", "/word/header1.xml",
          "/word/footer1.xml", "/docProps/core.xml", "/docProps/app.xml"})
        EXPECT_TRUE(types.contains(QByteArray("PartName=\"") + part + "\"")) << part;
    EXPECT_TRUE(types.contains("Extension=\"png\" ContentType=\"image/png\""));
    // Only the .docx may remain in the folder, so save must leave no temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("思札题目.docx")});
}

TEST(DocxDocument, DocumentHoldsParagraphsRunsFontsMarginsAndPictures) {
    const DocxDocument doc = ExportLikeDocument(2);
    const auto entries = ZipEntries(doc.toBytes());
    QMap<QString, QString> margins;
    const auto paragraphs = Paragraphs(entries.value(QStringLiteral("word/document.xml")), &margins);

    for (const char* side : {"w:top", "w:bottom", "w:left", "w:right"})
        EXPECT_EQ(margins.value(QLatin1String(side)), QStringLiteral("800")) << side << ": 40 pt";

    QStringList texts;
    for (const auto& p : paragraphs)
        texts << p.text;
    // Eight paragraphs for two pictures: each picture sits in its own empty-text paragraph, and
    // the final \r\n leaves one empty paragraph at the end.
    const QStringList expected = {QStringLiteral("思札题目2026-12-13"),
                                  QStringLiteral("1.(编号：101)层级：0；"),
                                  QStringLiteral("第1题的题目文字"),
                                  QString(), // the picture's paragraph
                                  QStringLiteral("2.(编号：102)层级：0；"),
                                  QStringLiteral("第2题的题目文字"),
                                  QString(),
                                  QString()};
    EXPECT_EQ(texts, expected);

    const ParsedParagraph& title = paragraphs[0];
    EXPECT_EQ(title.jc, QStringLiteral("center"));
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_EQ(title.runs[0].ascii, QStringLiteral("黑体"));
    EXPECT_EQ(title.runs[0].eastAsia, QStringLiteral("黑体"));
    EXPECT_EQ(title.runs[0].halfPoints, 36);
    // setParagraphAlignment(0, …) touched only the title; paragraph 1 keeps the default left
    // alignment.
    EXPECT_EQ(paragraphs[1].jc, QStringLiteral("left")) << "the title's formatting stays on the title";
    // The red label splits the numbered line into three runs: plain, red bold, plain.
    ASSERT_EQ(paragraphs[1].runs.size(), 3u);
    EXPECT_EQ(paragraphs[1].runs[1].text, QStringLiteral("层级："));
    // Qt::red is written as the hex value FF0000, without a leading #.
    EXPECT_EQ(paragraphs[1].runs[1].color, QStringLiteral("FF0000"));
    EXPECT_TRUE(paragraphs[1].runs[1].bold);
    EXPECT_FALSE(paragraphs[1].runs[0].bold);

    // Pictures: the wide one fits the text width (595.3 - 80 pt), aspect kept; the small one
    // keeps its 96-dpi size.
    const auto rels = Relationships(entries.value(QStringLiteral("word/_rels/document.xml.rels")));
    std::vector<QPair<qint64, qint64>> extents;
    QStringList embeds;
    for (const auto& p : paragraphs) {
        embeds << p.embeds;
        extents.insert(extents.end(), p.extents.begin(), p.extents.end());
    }
    ASSERT_EQ(embeds.size(), 2);
    ASSERT_EQ(extents.size(), 2u);
    // 11906 twentieths is the A4 page width, 595.3 pt; minus 80 pt of margins this leaves 515.3 pt
    // × 12700 EMU/pt ≈ 6544310 EMU, and the height scales by 100/1200 to ≈ 545359.
    const double textWidthEmu = (11906 / 20.0 - 80) * 12700;
    EXPECT_NEAR(extents[0].first, textWidthEmu, 1);
    EXPECT_NEAR(extents[0].second, textWidthEmu * 100 / 1200, 1);
    // 200 px × 9525 EMU per 96-dpi pixel = 1905000 EMU; this picture is not scaled.
    EXPECT_EQ(extents[1].first, 200 * 9525);
    EXPECT_EQ(extents[1].second, 100 * 9525);
    // The ids in document order resolve to image1 and image2, and the stored PNGs keep their full
    // pixel size even when shown smaller.
    for (int i = 0; i < 2; ++i) {
        const QString target = rels.value(embeds[i]);
        EXPECT_EQ(target, QStringLiteral("media/image%1.png").arg(i + 1));
        const QImage image = QImage::fromData(entries.value(QStringLiteral("word/") + target), "PNG");
        EXPECT_EQ(image.size(), QSize(i == 0 ? 1200 : 200, 100));
    }
    EXPECT_EQ(doc.pictureCount(), 2);
}

// The resolution decides a picture's size when none is given: one that says nothing, or nothing
// sensible, counts as 96 dpi; a real one is kept.
TEST(DocxDocument, PictureSizeFollowsASaneResolutionOnly) {
    // The PNG bytes are passed to addPng together with a resolution given separately, so each case
    // sets the resolution explicitly.
    const QImage image = SampleDocument::Picture(192, 96, Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    struct Case {
        QSize dotsPerMeter;
        qint64 widthEmu, heightEmu;
    } cases[] = {
        {{3780, 3780}, 192 * 9525, 96 * 9525},   // 96 dpi
        {{7559, 7559}, 96 * 9525, 48 * 9525},    // 192 dpi: half the size
        {{0, 0}, 192 * 9525, 96 * 9525},         // not said
        {{1, 1}, 192 * 9525, 96 * 9525},         // under a dot per inch
        {{19, 19}, 192 * 9525, 96 * 9525},       // the last value still refused
        {{3780, 5}, 192 * 9525, 96 * 9525},      // one side nonsense
        {{-3780, -3780}, 192 * 9525, 96 * 9525}, // from an unsigned field read as signed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dotsPerMeter.width() << "x" << k.dotsPerMeter.height());
        DocxDocument doc;
        doc.addPng(png, image.size(), k.dotsPerMeter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.docx"));
        doc.save(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto paragraphs =
            Paragraphs(ZipEntries(file.readAll()).value(QStringLiteral("word/document.xml")));
        std::vector<QPair<qint64, qint64>> extents;
        for (const auto& p : paragraphs)
            extents.insert(extents.end(), p.extents.begin(), p.extents.end());
        ASSERT_EQ(extents.size(), 1u);
        // The tolerance of 9525 allows one pixel of rounding.
        EXPECT_NEAR(extents[0].first, k.widthEmu, 9525);
        EXPECT_NEAR(extents[0].second, k.heightEmu, 9525);
    }
}

TEST(DocxDocument, FooterHasACentredPageFieldAndHeaderStyleHasNoBorders) {
    // Not const, because the document is toggled and serialized again below.
    DocxDocument doc = ExportLikeDocument(1);
    auto entries = ZipEntries(doc.toBytes());
    const QByteArray footer = entries.value(QStringLiteral("word/footer1.xml"));
    const auto paragraphs = Paragraphs(footer);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].jc, QStringLiteral("center"));
    EXPECT_EQ(paragraphs[0].style, QStringLiteral("Footer"));
    // A complex field: fldChar begin, the PAGE instruction, then fldChar end.
    EXPECT_TRUE(footer.contains("w:fldCharType=\"begin\""));
    EXPECT_TRUE(footer.contains("> PAGE </w:instrText>"));
    EXPECT_TRUE(footer.contains("w:fldCharType=\"end\""));
    const QByteArray document = entries.value(QStringLiteral("word/document.xml"));
    // The footer must be referenced as the default footer under the relationship id rId4.
    EXPECT_TRUE(document.contains("<w:footerReference w:type=\"default\" r:id=\"rId4\"/>"));
    // Without w:titlePg, the first page uses the default footer and so also shows a number.
    EXPECT_FALSE(document.contains("w:titlePg")) << "numbers on the first page too";

    const QByteArray styles = entries.value(QStringLiteral("word/styles.xml"));
    const qsizetype header = styles.indexOf("w:styleId=\"Header\"");
    ASSERT_GE(header, 0);
    // Slices the Header style from its styleId up to the next </w:style>, so only the border
    // values inside that style are checked.
    const QByteArray headerStyle = styles.mid(header, styles.indexOf("</w:style>", header) - header);
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_TRUE(headerStyle.contains(QByteArray("<w:") + side + " w:val=\"none\"")) << side;

    // toBytes reflects the current settings, so the same object can be serialized again after
    // toggling.
    doc.setHeaderStyleBorders(true);
    doc.setFooterPageNumbers(false);
    entries = ZipEntries(doc.toBytes());
    EXPECT_TRUE(entries.value(QStringLiteral("word/styles.xml")).contains("<w:bottom w:val=\"single\""));
    EXPECT_FALSE(entries.value(QStringLiteral("word/footer1.xml")).contains("PAGE"));
}

TEST(DocxDocument, InsertAfterSplitsParagraphsLikeWord) {
    DocxDocument doc;
    DocxParagraphFormat centred;
    centred.alignment = DocxAlignment::Center;
    doc.addParagraph(centred);
    // \r\n counts as one break, just as \r and \n do alone, giving a, b, c and d; the following
    // "e" joins the still-open last paragraph as "de".
    doc.insertAfter(QStringLiteral("a\r\nb\rc\nd"));
    doc.insertAfter(QStringLiteral("e"));
    ASSERT_EQ(doc.paragraphCount(), 4);
    const QStringList texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("de")};
    const auto paragraphs = Paragraphs(ZipEntries(doc.toBytes()).value(QStringLiteral("word/document.xml")));
    ASSERT_EQ(paragraphs.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(paragraphs[size_t(i)].text, texts[i]);
        // Paragraphs created by splitting inherit the centred format of the paragraph they split
        // from.
        EXPECT_EQ(paragraphs[size_t(i)].jc, QStringLiteral("center")) << "the new paragraph keeps the format";
    }
    // Even an empty document writes one paragraph.
    DocxDocument empty;
    EXPECT_EQ(Paragraphs(ZipEntries(empty.toBytes()).value(QStringLiteral("word/document.xml"))).size(), 1u)
        << "a document always has a paragraph";
}

TEST(DocxDocument, EscapesTextForXml) {
    // Markup characters, "]]>", edge spaces, tabs, line separators and surrogate pairs must
    // round-trip. U+0001, U+001F and U+0008 are dropped because XML 1.0 cannot hold them.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("<&>\"'"), QStringLiteral("<&>\"'")},
        {QStringLiteral("]]>"), QStringLiteral("]]>")},
        {QStringLiteral("  spaces  "), QStringLiteral("  spaces  ")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b")},
        {QStringLiteral("ctl\x01\x1f\x08x"), QStringLiteral("ctlx")},
        {QString::fromUtf8("中文😀𠀀"), QString::fromUtf8("中文😀𠀀")},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        DocxDocument doc;
        DocxRunFormat odd;
        // A font name with & and < checks escaping in attribute values, not just in text.
        odd.font = QStringLiteral("A&B <Font>");
        doc.insertAfter(text, odd);
        const auto paragraphs =
            Paragraphs(ZipEntries(doc.toBytes()).value(QStringLiteral("word/document.xml")));
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_EQ(paragraphs[0].text, expected);
        EXPECT_EQ(paragraphs[0].runs[0].ascii, QStringLiteral("A&B <Font>"));
    }
}

TEST(DocxDocument, SaveFailureThrowsAndLeavesNoFile) {
    QTemporaryDir dir;
    const DocxDocument doc = ExportLikeDocument(1);
    try {
        // The folder "missing" does not exist, so save must throw a DocxError whose message names
        // the file.
        doc.save(dir.filePath(QStringLiteral("missing/out.docx")));
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const DocxError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("out.docx")));
    }
    QFile readOnly(dir.path());
    // Makes the folder read-and-enter only for its owner, so a second save into it should fail.
    ASSERT_TRUE(readOnly.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A read-only folder (root may write there anyway, then there is nothing to check).
    if (QFile probe(dir.filePath(QStringLiteral("probe"))); !probe.open(QIODevice::WriteOnly)) {
        EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("out.docx"))), DocxError);
    }
    // Restores write permission so the probe can be deleted and QTemporaryDir can remove the
    // folder.
    readOnly.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(dir.path()).remove(QStringLiteral("probe"));
    // Hidden files are listed too, so no leftover temporary file from the failed saves can pass.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(TextDocumentToDocx, ConvertsParagraphsRunsAndPictures) {
    auto source = SampleDocument::Full();
    const DocxDocument docx = TextDocumentToDocx::convert(*source, PageSetup());
    EXPECT_FALSE(docx.headerStyleBorders()); // no rule under the header
    const auto entries = ZipEntries(docx.toBytes());
    QMap<QString, QString> margins;
    const auto paragraphs = Paragraphs(entries.value(QStringLiteral("word/document.xml")), &margins);
    // 850 twentieths is 42.5 pt (about 1.5 cm) and 567 is 28.35 pt (1 cm).
    EXPECT_EQ(margins.value(QStringLiteral("w:left")), QStringLiteral("850"));
    EXPECT_EQ(margins.value(QStringLiteral("w:right")), QStringLiteral("567"));

    // The converter must write exactly one paragraph per visible block of the source.
    const auto visible = DocumentComparison::Visible(*source);
    ASSERT_EQ(paragraphs.size(), visible.size());
    QStringList lines = source->toRawText().split(QChar(QChar::ParagraphSeparator));
    // The last two paragraphs are expected with a U+2022 bullet and a tab in front.
    lines[lines.size() - 2].prepend(QString(QChar(0x2022)) + QLatin1Char('\t'));
    lines[lines.size() - 1].prepend(QString(QChar(0x2022)) + QLatin1Char('\t'));
    for (size_t i = 0; i < paragraphs.size(); ++i)
        EXPECT_EQ(paragraphs[i].text,
                  QString(lines[qsizetype(i)]).remove(QChar(QChar::ObjectReplacementCharacter)));

    EXPECT_EQ(paragraphs[0].jc, QStringLiteral("center"));
    EXPECT_EQ(paragraphs[0].runs[0].eastAsia, QStringLiteral("黑体"));
    EXPECT_EQ(paragraphs[0].runs[0].halfPoints, 36);
    EXPECT_TRUE(paragraphs[0].runs[0].bold);
    EXPECT_EQ(paragraphs[1].runs[1].color, QStringLiteral("FF0000"));
    // With lineRule auto, w:line counts 240ths of a line, so 360 is 1.5-line spacing.
    EXPECT_EQ(paragraphs[1].spacing.value(QStringLiteral("w:line")), QStringLiteral("360"));
    EXPECT_EQ(paragraphs[1].spacing.value(QStringLiteral("w:lineRule")), QStringLiteral("auto"));
    const ParsedParagraph& right = paragraphs[3];
    EXPECT_EQ(right.jc, QStringLiteral("right"));
    EXPECT_EQ(right.ind.value(QStringLiteral("w:left")), QStringLiteral("450")) << "30 px";
    EXPECT_EQ(right.ind.value(QStringLiteral("w:firstLine")), QStringLiteral("300"));
    EXPECT_EQ(right.runs[0].ascii, QStringLiteral("Arial"));
    // 21 half-points is 10.5 pt.
    EXPECT_EQ(right.runs[0].halfPoints, 21);
    EXPECT_EQ(right.runs[0].color, QStringLiteral("0000C8"));
    const ParsedParagraph& styled = paragraphs[4];
    EXPECT_TRUE(styled.runs[0].italic);
    EXPECT_TRUE(styled.runs[0].underline);
    // "both" is WordprocessingML's value for justified text.
    EXPECT_EQ(styled.jc, QStringLiteral("both"));
    EXPECT_EQ(styled.spacing.value(QStringLiteral("w:lineRule")), QStringLiteral("exact"));

    // Pictures at their shown size: 120×80 natural, 300×100 shown at 150×50 pixels.
    std::vector<QPair<qint64, qint64>> extents;
    for (const auto& p : paragraphs)
        extents.insert(extents.end(), p.extents.begin(), p.extents.end());
    ASSERT_EQ(extents.size(), 2u);
    // The first picture has no display size of its own and keeps 120 × 80 px at 9525 EMU each.
    EXPECT_EQ(extents[0], qMakePair(qint64(120 * 9525), qint64(80 * 9525)));
    EXPECT_EQ(extents[1], qMakePair(qint64(150 * 9525), qint64(50 * 9525)));
    // The stored PNG keeps all 300 × 100 pixels, while the extent uses the 150 × 50 display size.
    EXPECT_EQ(QImage::fromData(entries.value(QStringLiteral("word/media/image2.png"))).size(),
              QSize(300, 100));
}

TEST(TextDocumentToDocx, SavesAFile) {
    QTemporaryDir dir;
    auto source = SampleDocument::TitleLinesAndPictures(2);
    const QString path = dir.filePath(QStringLiteral("a.docx"));
    TextDocumentToDocx::save(*source, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Twelve parts, matching the two-picture package listed in WritesAValidPackageWithEveryPart.
    EXPECT_EQ(ZipEntries(file.readAll()).count(), 12);
    // The folder x does not exist, so the convenience save must throw a DocxError, just as
    // DocxDocument::save does.
    EXPECT_THROW(TextDocumentToDocx::save(*source, dir.filePath(QStringLiteral("x/a.docx"))), DocxError);
}

} // namespace
