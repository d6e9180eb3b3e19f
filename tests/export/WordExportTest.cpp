// The Word export: the document it builds, and the export around it (warning, progress, the
// temporary file, opening it).
#include "ExportFixture.h"

#include "core/CompactPng.h"
#include "core/DataAccess.h"
#include "core/WordDocument.h"
#include "export/WordExport.h"
#include "platform/imaging/ImageProcessing.h"
#include "ui/ShellHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// What a reader sees of each paragraph: its text, pictures as "[图]".
QStringList Texts(const DocxDocument& doc) {
    // Runs are joined in order, every other item counts as a picture, and an empty paragraph gives
    // "".
    QStringList out;
    for (int i = 0; i < doc.paragraphCount(); ++i) {
        QString text;
        for (const auto& item : doc.paragraph(i).items) {
            if (const auto* run = std::get_if<DocxRun>(&item))
                text += run->text;
            else
                text += QStringLiteral("[图]");
        }
        out << text;
    }
    return out;
}

class WordExportTest : public ExportFixture {
protected:
    // A fixed date makes the title text "思札题目2026-03-07" known.
    const QDate day{2026, 3, 7};
};

TEST_F(WordExportTest, OneQuestionGivesTheTitleItsNumberLineBlocksAndCentredPageNumbers) {
    addABC();
    const DocxDocument doc = WordDocument::BuildDocument({"qA"}, TExportOptions::all(), day);
    const QString number = QStringLiteral("1.(编号：%1)").arg(rowA);
    // The chosen properties follow the number on the same line, each one after four spaces. Each
    // picture is a paragraph of its own after its text.
    EXPECT_EQ(Texts(doc),
              QStringList({"思札题目2026-03-07",
                           number + "层级：3；    题型：选择；    错误原因：计算错误；    关键字：函数 "
                                    "定义域    一级目录：第一章    二级目录：1.1 函数",
                           "甲题的题目", "[图]", "答案：", "甲题的答案", "[图]", "附加内容：", "甲题的附加",
                           "", ""}));
    // The title alone is 黑体 18 and centred; the questions keep the document's defaults.
    const DocxParagraph& title = doc.paragraph(0);
    EXPECT_EQ(title.format.alignment, DocxAlignment::Center);
    for (const auto& item : title.items) {
        EXPECT_EQ(std::get<DocxRun>(item).format.eastAsiaFont, "黑体");
        EXPECT_EQ(std::get<DocxRun>(item).format.sizePt, 18);
    }
    // A default-constructed DocxRunFormat on the first question line means that line carries no
    // formatting of its own.
    EXPECT_EQ(doc.paragraph(1).format.alignment, DocxAlignment::Left);
    EXPECT_EQ(std::get<DocxRun>(doc.paragraph(1).items.front()).format, DocxRunFormat());
    // Every margin is 40 pt, and page numbers sit in the footer.
    EXPECT_EQ(doc.topMarginPt(), 40);
    EXPECT_EQ(doc.bottomMarginPt(), 40);
    EXPECT_EQ(doc.leftMarginPt(), 40);
    EXPECT_EQ(doc.rightMarginPt(), 40);
    EXPECT_TRUE(doc.footerPageNumbers());
    EXPECT_FALSE(doc.headerStyleBorders());
    // qA carries two pictures, after its question text and after its answer text.
    EXPECT_EQ(doc.pictureCount(), 2);
}

TEST_F(WordExportTest, BlocksFollowTheOptionsAndEveryBlockEndsWithItsParagraphBreak) {
    addABC();
    const QString b = QStringLiteral("1.(编号：%1)").arg(rowB);
    const QString c = QStringLiteral("1.(编号：%1)").arg(rowC);
    // body lists the paragraphs after the title. The final open paragraph is appended for every
    // case.
    struct Case {
        const char* name;
        QString id;
        TExportOptions options;
        QStringList body; // after the title
    } cases[] = {
        {"level only still writes the number line", "qB", {oCengJi}, {b + "层级：0；", "", "", ""}},
        {"no option: the bare number line", "qB", {}, {b, "", "", ""}},
        {"empty values write no heading",
         "qC",
         {oTiXing, oKey, oYuanYin},
         {c + "    错误原因：审题不清；", "", "", ""}},
        {"answer picture chosen but absent, no answer text: no 答案 line, the empty paragraph stays",
         "qB",
         {oDaAn_Img, oTiMu_Txt},
         {b, "乙题的题目", "乙题第二行", "", "", ""}},
        {"annex picture only", "qB", {oAnnex_Img}, {b, "", "", "附加内容：", "[图]"}},
        {"answer text without its picture",
         "qC",
         {oDaAn_Txt, oDaAn_Img},
         {c, "", "答案：", "丙题的答案", "", ""}},
    };
    // Each case builds a document for one id only, so its number is always 1.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const DocxDocument doc = WordDocument::BuildDocument({k.id}, k.options, day);
        QStringList expected = k.body;
        expected.prepend("思札题目2026-03-07");
        expected << ""; // the last paragraph the blocks leave open
        EXPECT_EQ(Texts(doc), expected);
    }
}

TEST_F(WordExportTest, QuestionsComeInListOrderNumberedFromOne) {
    addABC();
    int steps = 0;
    // The callback is called once per question, so three ids give three steps.
    const DocxDocument doc =
        WordDocument::BuildDocument({"qC", "qA", "qB"}, {oCengJi}, day, [&steps] { ++steps; });
    EXPECT_EQ(steps, 3);
    const QStringList texts = Texts(doc);
    QStringList numberLines;
    for (const QString& t : texts)
        if (t.contains("(编号："))
            numberLines << t;
    // Numbers follow the order of the list, not the row ids: C comes first as 1.
    EXPECT_EQ(numberLines, QStringList({QStringLiteral("1.(编号：%1)层级：5；").arg(rowC),
                                        QStringLiteral("2.(编号：%1)层级：3；").arg(rowA),
                                        QStringLiteral("3.(编号：%1)层级：0；").arg(rowB)}));
}

// The document's pictures in order.
std::vector<DocxPicture> Pictures(const DocxDocument& doc) {
    // Pictures are collected in document order, so index 0 belongs to the first id given to
    // BuildDocument.
    std::vector<DocxPicture> pictures;
    for (int i = 0; i < doc.paragraphCount(); ++i)
        for (const auto& item : doc.paragraph(i).items)
            if (const auto* p = std::get_if<DocxPicture>(&item))
                pictures.push_back(*p);
    return pictures;
}

TEST_F(WordExportTest, PicturesFitTheTextWidthWithTheirAspect) {
    addABC();
    const DocxDocument doc = WordDocument::BuildDocument({"qC", "qA"}, {oTiMu_Img}, day);
    const std::vector<DocxPicture> pictures = Pictures(doc);
    ASSERT_EQ(pictures.size(), 2u);
    // The text width is converted to EMU, the unit that the picture sizes use.
    const qint64 textWidth = qint64(doc.textWidthPt() * DocxDocument::EmuPerPoint);
    // 900 × 300 at 96 dpi is 675 pt: down to the text width, a third as high.
    EXPECT_NEAR(double(pictures[0].widthEmu), double(textWidth), 2);
    EXPECT_NEAR(double(pictures[0].heightEmu), double(textWidth) / 3, 2);
    EXPECT_EQ(pictures[0].pixels, QSize(900, 300));
    // 300 × 120 fits: its own size.
    EXPECT_EQ(pictures[1].widthEmu, 225 * DocxDocument::EmuPerPoint);
    EXPECT_EQ(pictures[1].heightEmu, 90 * DocxDocument::EmuPerPoint);
}

TEST_F(WordExportTest, StoredPngGoesInAsItIsAndOtherFormatsAsPng) {
    // A PNG at 144 dpi: its stored bytes, shown at its own resolution.
    QImage sharp = picture(288, 96, "清晰");
    // 5669 dots per metre is about 144 dpi, so 288 × 96 pixels is shown as 144 × 48 pt.
    sharp.setDotsPerMeterX(5669);
    sharp.setDotsPerMeterY(5669);
    add({"qPng", "D1a", 1, "", "", "", "", "", "", sharp, {}, {}});
    // A picture kept as BMP, as older notebooks may hold.
    add({"qBmp", "D1a", 1, "", "", "", "", "", "", {}, {}, {}});
    // The column gets BMP bytes written directly.
    ExecSQL("update TiMu set Pic_TiMu = ? where TiMuID = 'qBmp'",
            {BitmapToStream(picture(200, 50, "旧图"), ImageFormat::Bmp)});

    const DocxDocument doc = WordDocument::BuildDocument({"qPng", "qBmp"}, {oTiMu_Img}, day);
    const std::vector<DocxPicture> pictures = Pictures(doc);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].png,
              dmMain->conMain.scalar("select Pic_TiMu from TiMu where TiMuID = 'qPng'").toByteArray());
    EXPECT_EQ(pictures[0].widthEmu, 144 * DocxDocument::EmuPerPoint);
    EXPECT_EQ(pictures[0].heightEmu, 48 * DocxDocument::EmuPerPoint);
    // The BMP is converted to PNG, checked by the PNG signature and by its decoded size. At 96 dpi
    // its 200 pixels give 150 pt.
    EXPECT_TRUE(pictures[1].png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(pictures[1].png).size(), QSize(200, 50));
    EXPECT_EQ(pictures[1].widthEmu, 150 * DocxDocument::EmuPerPoint);
}

TEST_F(WordExportTest, ABleachedPictureGoesInAtOneBitAPixel) {
    const QImage bleached =
        ImageProcessing::Bleach(picture(600, 200, "漂白"), 30, 20).convertToFormat(QImage::Format_RGB32);
    add({"qBw", "D1a", 1, "", "", "", "", "", "", bleached, {}, {}});
    const QByteArray stored =
        dmMain->conMain.scalar("select Pic_TiMu from TiMu where TiMuID = 'qBw'").toByteArray();
    // Bleached pixels are stored at one bit per pixel. The export must carry exactly these bytes
    // and still report the full pixel size.
    ASSERT_EQ(CompactPng::bitDepth(stored), 1);
    const std::vector<DocxPicture> pictures =
        Pictures(WordDocument::BuildDocument({"qBw"}, {oTiMu_Img}, day));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].png, stored);
    EXPECT_EQ(pictures[0].pixels, QSize(600, 200));

    // Packed unlike Qt's default, so that a re-encoding on the way would show.
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    // Saving with quality 100 gives bytes that differ from the stored ones, and ASSERT_NE makes
    // sure they do. An export that decoded and re-encoded the picture would then fail the equality
    // below.
    ASSERT_TRUE(QImage::fromData(stored).save(&buffer, "PNG", 100));
    ASSERT_NE(packed, stored);
    ExecSQL("update TiMu set Pic_TiMu = ? where TiMuID = 'qBw'", {packed});
    const std::vector<DocxPicture> again = Pictures(WordDocument::BuildDocument({"qBw"}, {oTiMu_Img}, day));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].png, packed);
}

TEST_F(WordExportTest, AnUnknownIdGivesAnEmptyNumberLine) {
    // An id with no row still gets a numbered line, with number 0, level 0 and empty blocks.
    const DocxDocument doc = WordDocument::BuildDocument({"nope"}, TExportOptions::all(), day);
    EXPECT_EQ(Texts(doc), QStringList({"思札题目2026-03-07", "1.(编号：0)层级：0；", "", "", "", ""}));
}

TEST_F(WordExportTest, ExportWritesADatedFileIntoTheDocumentsFolderOpensItAndLeavesNoPictureFiles) {
    addABC();
    QDir(folder.path()).mkpath("import");
    // The job is moved into Export2Word. The returned path is empty when nothing was written.
    auto job = std::make_unique<TExportContent>();
    job->Items = {"qA", "qB", "qC"};
    job->Options = TExportOptions::all();
    const QString file = WordExport::Export2Word(std::move(job));
    ASSERT_FALSE(file.isEmpty());
    // opened catches the request to open the file, so the test sees it without an application
    // starting.
    EXPECT_EQ(opened.files, QStringList({file}));
    const QFileInfo info(file);
    EXPECT_TRUE(info.isFile());
    // The name starts with today's date, because Export2Word dates the file from the current
    // clock.
    EXPECT_TRUE(info.fileName().startsWith("思札题目" + QDate::currentDate().toString("yyyy-MM-dd")));
    EXPECT_EQ(info.suffix(), "docx");
    EXPECT_EQ(info.absolutePath(), home.documents() + "/思札题目");
    EXPECT_TRUE(QDir(folder.path() + "import").isEmpty());
    EXPECT_TRUE(QDir(info.absolutePath()).entryList({"*.png"}, QDir::Files).isEmpty());
    // A second export the same second does not overwrite the first (it may still be open).
    auto again = std::make_unique<TExportContent>();
    again->Items = {"qA"};
    const QString second = WordExport::Export2Word(std::move(again));
    // A second export in the same second gets a different name, and the first file stays in place.
    EXPECT_NE(second, file);
    EXPECT_TRUE(QFileInfo::exists(file)); // both kept: the pupil's documents
}

TEST_F(WordExportTest, WithoutAnApplicationForWordDocumentsOnlyTheWarningAppears) {
    addABC();
    // Once no application for Word documents counts as registered, the export only shows the
    // prompt. It returns an empty path, and nothing is opened.
    setWordRegistered(false);
    QString text, title;
    WhenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        text = box->text();
        title = box->windowTitle();
        box->accept();
    });
    auto job = std::make_unique<TExportContent>();
    job->Items = {"qA"};
    EXPECT_TRUE(WordExport::Export2Word(std::move(job)).isEmpty());
    EXPECT_EQ(text, WordExport::NoWordProcessorMessage);
    EXPECT_EQ(title, "提示");
    EXPECT_TRUE(opened.files.isEmpty());
}

TEST_F(WordExportTest, FileNamesAreDatedAndDistinct) {
    // From 09:05:01 on 2026-03-07 the name part becomes 2026-03-07_090501.
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 1));
    EXPECT_EQ(WordDocument::exportFolder(), home.documents() + "/思札题目");
    const QString name = WordDocument::exportFileName(now);
    EXPECT_EQ(name, home.documents() + "/思札题目/思札题目2026-03-07_090501.docx");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // When that file exists, the next name gets "-2" before the suffix instead of replacing it.
    EXPECT_TRUE(WordDocument::exportFileName(now).endsWith("/思札题目2026-03-07_090501-2.docx"));
}

} // namespace
