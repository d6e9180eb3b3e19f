/*
 * Writes RTF with RtfWriter and has LibreOffice read it, first as UTF-8 plain text and then as
 * PDF. Each test skips when soffice or pdfimages is missing. When a conversion yields no file,
 * LibreOffice's output log goes into the failure message.
 */
#include "OfficeConversion.h"
#include "SampleDocument.h"

#include "platform/richtext/RtfWriter.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// LibreOffice reads our RTF: the text in order, Chinese intact, every picture there.
TEST(RtfInterop, LibreOfficeReadsTextAndPictures) {
    if (!OfficeConversion::Available())
        GTEST_SKIP() << "soffice or pdfimages not installed";
    QTemporaryDir dir;
    auto doc = SampleDocument::TitleLinesAndPictures(3);
    // The Chinese file name puts a non-ASCII path through both the writer and the soffice command
    // line.
    const QString path = dir.filePath(QStringLiteral("题目.rtf"));
    RtfWriter::writeFile(path, *doc);

    QString log;
    const QString text = OfficeConversion::ToText(path, dir.path(), &log);
    ASSERT_FALSE(text.isEmpty()) << log.toStdString();
    // at moves past each match, so the strings must appear in this order. A missing string leaves
    // at unchanged, so the remaining strings can still be found.
    qsizetype at = 0;
    for (const QString& expected :
         {QStringLiteral("思札题目2026-12-13"), QStringLiteral("1.(编号：101)层级："),
          QStringLiteral("第1题的题目文字"), QStringLiteral("2.(编号：102)层级："),
          QStringLiteral("第2题的题目文字"), QStringLiteral("3.(编号：103)层级："),
          QStringLiteral("第3题的题目文字")}) {
        const qsizetype found = text.indexOf(expected, at);
        EXPECT_GE(found, 0) << expected.toStdString() << " in order in\n" << text.toStdString();
        if (found >= 0)
            at = found + expected.size();
    }

    const QString pdf = OfficeConversion::Convert(path, QStringLiteral("pdf"), dir.path(), &log);
    ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
    // The three pictures of TitleLinesAndPictures(3) must each appear in the PDF.
    EXPECT_EQ(OfficeConversion::PdfImageCount(pdf), 3);
}

// Escaped characters survive a reader that is not ours.
TEST(RtfInterop, LibreOfficeReadsEscapedCharacters) {
    if (!OfficeConversion::Available())
        GTEST_SKIP() << "soffice or pdfimages not installed";
    QTemporaryDir dir;
    auto doc = SampleDocument::Full(false);
    const QString path = dir.filePath(QStringLiteral("full.rtf"));
    RtfWriter::writeFile(path, *doc);
    QString log;
    const QString text = OfficeConversion::ToText(path, dir.path(), &log);
    ASSERT_FALSE(text.isEmpty()) << log.toStdString();
    // Braces, backslash, quotes and characters outside the Basic Multilingual Plane such as 😀 and
    // 𠀀 must come back through a reader that is not RtfReader.
    for (const QString& expected : {QStringLiteral("已知函数 f(x) = x² + 1，求 f(2) 的值。"),
                                    QStringLiteral("Braces {a} back\\slash \"quotes\" “中文引号” ‘单’"),
                                    QString::fromUtf8("é ü ß € 😀 𠀀 丟 <&>")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
}

} // namespace
