/*
 * Checks that .docx files this program writes can be read back by an external office converter.
 * Each test builds or converts a document, saves it into a temporary directory, and asks
 * OfficeConversion for plain text and for a PDF. It then checks that the expected paragraphs
 * appear in order and that the PDF holds the expected number of pictures. Both tests skip
 * themselves when OfficeConversion::Available reports the tools missing. ExpectInOrder is the
 * shared text check.
 */
#include "OfficeConversion.h"
#include "SampleDocument.h"

#include "platform/docx/DocxDocument.h"
#include "platform/docx/TextDocumentToDocx.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Searches each piece from the end of the previous match, so pieces present but out of order fail.
// For example "ab" then "cd" in "xxabyycd" match at 2 and then at 6. A missing piece is reported
// but does not move the start, so later pieces are still searched from the last good position.
void ExpectInOrder(const QString& text, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        EXPECT_GE(found, 0) << piece.toStdString() << " in order in\n" << text.toStdString();
        // On a miss found is -1, and adding the piece size to it would move the cursor backwards,
        // so only a hit advances it.
        if (found >= 0)
            at = found + piece.size();
    }
}

// LibreOffice opens what the Word export writes: text in order and every picture.
TEST(DocxInterop, LibreOfficeReadsTheExportDocument) {
    if (!OfficeConversion::Available())
        GTEST_SKIP() << "soffice or pdfimages not installed";
    QTemporaryDir dir;
    DocxDocument doc;
    doc.setPageMargins(40, 40, 40, 40);
    doc.insertAfter(QStringLiteral("思札题目2026-12-13\r"));
    doc.setParagraphFont(0, QStringLiteral("黑体"), 18);
    doc.setParagraphAlignment(0, DocxAlignment::Center);
    QStringList expected = {QStringLiteral("思札题目2026-12-13")};
    // Three numbered items, each with a heading line, item text, one picture and an answer label.
    // The second picture is 1600 wide against 300 for the others, so a picture far wider than the
    // page body is also counted.
    for (int i = 1; i <= 3; ++i) {
        // For i = 1 this gives "1.(编号：201)层级：1；". The i % 3 term makes the levels 1, 2 and 0.
        const QString line = QStringLiteral("%1.(编号：%2)层级：%3；").arg(i).arg(200 + i).arg(i % 3);
        doc.insertAfter(line + QStringLiteral("\r\n"));
        doc.insertAfter(QStringLiteral("题目文字“%1”\r\n").arg(i));
        doc.addPicture(SampleDocument::Picture(i == 2 ? 1600 : 300, 120, Qt::white));
        doc.insertAfter(QStringLiteral("\r\n答案：\r\n"));
        expected << line << QStringLiteral("题目文字“%1”").arg(i) << QStringLiteral("答案：");
    }
    doc.setFooterPageNumbers(true);
    doc.setHeaderStyleBorders(false);
    const QString path = dir.filePath(QStringLiteral("export.docx"));
    doc.save(path);

    QString log;
    const QString text = OfficeConversion::ToText(path, dir.path(), &log);
    // ASSERT stops the test when conversion produced no text, and the log carries the converter's
    // messages.
    ASSERT_FALSE(text.isEmpty()) << log.toStdString();
    ExpectInOrder(text, expected);

    const QString pdf = OfficeConversion::Convert(path, QStringLiteral("pdf"), dir.path(), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    // One embedded image is expected per addPicture call.
    EXPECT_EQ(OfficeConversion::PdfImageCount(pdf), 3);
}

TEST(DocxInterop, LibreOfficeReadsAConvertedWorkspaceDocument) {
    if (!OfficeConversion::Available())
        GTEST_SKIP() << "soffice or pdfimages not installed";
    QTemporaryDir dir;
    auto source = SampleDocument::Full();
    const QString path = dir.filePath(QStringLiteral("workspace.docx"));
    TextDocumentToDocx::save(*source, path);
    QString log;
    const QString text = OfficeConversion::ToText(path, dir.path(), &log);
    ASSERT_FALSE(text.isEmpty()) << log.toStdString();
    ExpectInOrder(text, {QStringLiteral("思札题目2026-12-13"),
                         QStringLiteral("1.(编号：127)层级：3；    题型：选择题；"),
                         QStringLiteral("已知函数 f(x) = x² + 1，求 f(2) 的值。"),
                         QStringLiteral("Braces {a} back\\slash \"quotes\" “中文引号”"),
                         QStringLiteral("答案："), QStringLiteral("第一项"), QStringLiteral("第二项")});
    const QString pdf = OfficeConversion::Convert(path, QStringLiteral("pdf"), dir.path(), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    // SampleDocument::Full is expected to carry two pictures through the conversion.
    EXPECT_EQ(OfficeConversion::PdfImageCount(pdf), 2);
}

} // namespace
