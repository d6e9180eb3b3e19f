// Our Word document and our workspace RTF as LibreOffice reads them: every title, number line,
// property and text in order, and every picture we wrote.
#include "ExportFixture.h"
#include "OfficeConversion.h"

#include "core/CompactPng.h"
#include "core/WordDocument.h"
#include "export/TfraRTFDoc.h"
#include "platform/imaging/ImageProcessing.h"

#include <QTemporaryDir>

namespace {

// The fixture writes exports of questions A, B and C and has the office converter read them back
// twice: once as plain text, to check the order of the parts, and once as PDF, to count the
// embedded images.
class ExportInteropTest : public ExportFixture {
protected:
    void SetUp() override {
        // Without the conversion tools the tests skip instead of failing, and no questions are
        // added.
        if (!OfficeConversion::Available())
            GTEST_SKIP() << "soffice or pdfimages missing";
        // ids holds the three question ids in the order A, B, C, and every test here passes them
        // to the exporters in that order.
        ids = addABC();
    }
    // The texts every export of A, B, C with all blocks shows, in order.
    QStringList expectedInOrder() const {
        // Each property is a separate part, so the converter may put spaces or line breaks between
        // them. Only the listed parts are checked, in this order, and any text between them still
        // passes.
        return {QStringLiteral("1.(编号：%1)").arg(rowA),
                "层级：3；",
                "题型：选择；",
                "错误原因：计算错误；",
                "关键字：函数 定义域",
                "一级目录：第一章",
                "二级目录：1.1 函数",
                "甲题的题目",
                "答案：",
                "甲题的答案",
                "附加内容：",
                "甲题的附加",
                QStringLiteral("2.(编号：%1)").arg(rowB),
                "层级：0；",
                "题型：填空；",
                "关键字：值域",
                "一级目录：第一章",
                "乙题的题目",
                "乙题第二行",
                "附加内容：",
                "乙题的附加",
                QStringLiteral("3.(编号：%1)").arg(rowC),
                "层级：5；",
                "错误原因：审题不清；",
                "丙题的题目",
                "答案：",
                "丙题的答案"};
    }
    // Each part is searched for only from the end of the previous match, so order matters. For
    // parts "a" and "b" in the text "b a", "a" is found at 2, the search for "b" starts at 3 and
    // fails.
    static void expectInOrder(const QString& text, const QStringList& parts) {
        qsizetype from = 0;
        for (const QString& part : parts) {
            const qsizetype at = text.indexOf(part, from);
            EXPECT_GE(at, 0) << "missing after position " << from << ": " << part.toStdString() << "\n"
                             << text.toStdString();
            // After a missing part, every later search would start from the same position and
            // report more failures, so it stops at the first one.
            if (at < 0)
                return;
            // Moving past the whole match keeps a part from being found inside the text of the
            // previous one.
            from = at + part.size();
        }
    }
    // Because these are ASSERTs inside a void helper, a failed conversion returns from this helper
    // only, and the calling test goes on.
    void expectReadable(const QString& file, const QStringList& parts, int pictures) {
        QString log;
        const QString text = OfficeConversion::ToText(file, out.path(), &log);
        // An empty text means the conversion failed; the converter's log goes into the failure
        // message.
        ASSERT_FALSE(text.isEmpty()) << log.toStdString();
        expectInOrder(text, parts);
        const QString pdf = OfficeConversion::Convert(file, "pdf", out.path(), &log);
        ASSERT_FALSE(pdf.isEmpty()) << log.toStdString();
        // A picture that was written but that the converter cannot read gives a lower image count
        // here.
        EXPECT_EQ(OfficeConversion::PdfImageCount(pdf), pictures);
    }

    // ids is filled in SetUp. out is the folder for every written and converted file, and it is
    // removed together with the fixture.
    QStringList ids;
    QTemporaryDir out;
};

TEST_F(ExportInteropTest, TheWordDocumentHoldsTheTitleEveryBlockInOrderAndEveryPicture) {
    const QString file = out.path() + "/export.docx";
    // With the date fixed, the title line of the Word document is known in advance and can be
    // prepended to the expected parts.
    const DocxDocument doc = WordDocument::BuildDocument(ids, TExportOptions::all(), QDate(2026, 3, 7));
    doc.save(file);
    QStringList parts = expectedInOrder();
    parts.prepend("思札题目2026-03-07");
    // The PDF must show as many images as the document reports having written. The next line pins
    // that number to four for A, B and C with every block.
    expectReadable(file, parts, doc.pictureCount());
    EXPECT_EQ(doc.pictureCount(), 4);
}

TEST_F(ExportInteropTest, TheWorkspacesRtfHoldsEveryBlockInOrderAndEveryPicture) {
    TfraRTFDoc doc;
    // InitLayout comes before LoadTiMu here, as it does for every TfraRTFDoc in these tests.
    doc.InitLayout();
    doc.LoadTiMu(ids, TExportOptions::all());
    const QString file = out.path() + "/workspace.rtf";
    doc.WriteRTF(file);
    // The workspace document has no title line, so the expected parts are used as they are.
    expectReadable(file, expectedInOrder(), 4);
}

TEST_F(ExportInteropTest, TheWorkspacesWordDocumentHoldsEveryBlockInOrderAndEveryPicture) {
    TfraRTFDoc doc;
    doc.InitLayout();
    doc.LoadTiMu(ids, TExportOptions::all());
    const QString file = out.path() + "/workspace.docx";
    doc.WriteDocX(file);
    expectReadable(file, expectedInOrder(), 4);
}

TEST_F(ExportInteropTest, PicturesInTheirSmallestStoredFormsReachTheReader) {
    // The fields follow StoredQuestion's order: id, dir, level, the three properties, the three
    // texts, then the three pictures, which are set below.
    StoredQuestion q{"qSmall", "D1a", 1, "", "", "", "小图的题目", "小图的答案", "小图的附加", {}, {}, {}};
    q.picTiMu =
        ImageProcessing::Bleach(picture(600, 200, "漂白"), 30, 20).convertToFormat(QImage::Format_RGB32);
    q.picDaAn = picture(300, 100, "灰", QColor(200, 200, 200));
    q.picAnnex = picture(300, 100, "彩");
    add(q);
    // One bit a pixel, grey and palette as stored; the documents carry those bytes as they are.
    QList<int> types;
    // The picture columns are read straight from the database, so the check sees the bytes the
    // exporters will find.
    for (const char* column : {"Pic_TiMu", "Pic_DaAn", "Pic_Annex"})
        types << CompactPng::colourType(
            dmMain->conMain.scalar(QStringLiteral("select %1 from TiMu where TiMuID = 'qSmall'").arg(column))
                .toByteArray());
    // If the stored forms differ, the rest of the test would not exercise them, so it stops here.
    ASSERT_EQ(types, QList<int>({CompactPng::Palette, CompactPng::Grey, CompactPng::Palette}));
    const QStringList parts{"小图的题目", "小图的答案", "小图的附加"};

    const QString docx = out.path() + "/small.docx";
    WordDocument::BuildDocument({"qSmall"}, TExportOptions::all(), QDate(2026, 3, 7)).save(docx);
    // There are three pictures, one for each block. The Word file and the RTF file must each carry
    // all three.
    expectReadable(docx, parts, 3);
    TfraRTFDoc doc;
    doc.InitLayout();
    doc.LoadTiMu({"qSmall"}, TExportOptions::all());
    const QString rtf = out.path() + "/small.rtf";
    doc.WriteRTF(rtf);
    expectReadable(rtf, parts, 3);
}

} // namespace
