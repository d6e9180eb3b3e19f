// PDF exam papers read page by page with Qt's PDF module: pages on white at a DPI, parts of a page
// at a zoom, and a clear word for every file that cannot be shown.
#include "paper/PdfPaper.h"

#include "PdfFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Whether two colours are alike within `tolerance` on each channel.
bool near(QColor a, QColor b, int tolerance = 12) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class PdfPaperTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exam = PdfFixture::writeExamPaper(folder.filePath("exam.pdf"), 3);
};

TEST_F(PdfPaperTest, PagesRenderOnWhiteAtTheirDpi) {
    const PdfPaper paper(exam);
    ASSERT_EQ(paper.pageCount(), 3);
    EXPECT_TRUE(PdfPaper::isPdfFile(exam));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QImage image = paper.render(page, 100.0);
        // A4 is 8.27 × 11.69 inches.
        EXPECT_NEAR(image.width(), 827, 2);
        EXPECT_NEAR(image.height(), 1169, 2);
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)); // paper, not a transparent hole
        EXPECT_TRUE(near(PdfFixture::barColour(image), PdfFixture::colour(page)))
            << qPrintable(PdfFixture::barColour(image).name());
    }
    // The same page at twice the DPI has twice the sides.
    EXPECT_NEAR(paper.render(1, 200.0).width(), 2 * 827, 3);
    // Outside the pages: nothing, no crash.
    EXPECT_TRUE(paper.render(3, 100.0).isNull());
    EXPECT_TRUE(paper.render(-1, 100.0).isNull());
}

TEST_F(PdfPaperTest, APartOfAZoomedPageIsThatPartOfTheWholeRender) {
    const PdfPaper paper(exam);
    const QSize size = paper.pixelSize(0, 120);
    const QImage whole = paper.render(0, size);
    ASSERT_EQ(whole.size(), size);
    const QRect clip(size.width() / 3, size.height() / 10, 300, 400);
    const QImage part = paper.render(0, size, clip);
    ASSERT_EQ(part.size(), clip.size());
    // Anti-aliased edges may differ by a little; the content is the same.
    qint64 different = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            different +=
                near(part.pixelColor(x, y), whole.pixelColor(clip.x() + x, clip.y() + y), 40) ? 0 : 1;
    EXPECT_LT(different, part.width() * part.height() / 100) << different;
    EXPECT_TRUE(near(part.pixelColor(150, 200), PdfFixture::colour(0)));
    // A clip outside the page gives nothing.
    EXPECT_TRUE(paper.render(0, size, QRect(size.width() + 5, 0, 10, 10)).isNull());
}

TEST_F(PdfPaperTest, AHugeDpiIsMadeSmallerInsteadOfTakingAllTheMemory) {
    const PdfPaper paper(exam);
    const QImage image = paper.render(0, 2400.0); // about 560 million pixels asked for
    ASSERT_FALSE(image.isNull());
    EXPECT_LE(qint64(image.width()) * image.height(), PdfPaper::MaximumPixels);
    EXPECT_NEAR(double(image.width()) / image.height(), 210.0 / 297.0, 0.01);
}

TEST_F(PdfPaperTest, ThumbnailIsTheFirstPageInItsBox) {
    const QImage thumb = PdfPaper::thumbnail(exam, QSize(150, 200));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_LE(thumb.width(), 150);
    EXPECT_LE(thumb.height(), 200);
    EXPECT_GE(thumb.height(), 199);
    EXPECT_TRUE(near(PdfFixture::barColour(thumb), PdfFixture::colour(0), 30));
    EXPECT_TRUE(
        PdfPaper::thumbnail(PdfFixture::writeGarbage(folder.filePath("g.pdf"), true), {150, 200}).isNull());
}

TEST_F(PdfPaperTest, FilesThatCannotBeShownAreRefusedWithTheReason) {
    QFile whole(exam);
    const qint64 size = whole.size();
    const QString locked = PdfFixture::writeLocked(exam, folder.filePath("locked.pdf"));
    const struct {
        const char* name;
        QString file;
        const char* reason;
    } cases[] = {
        {"cut in half", PdfFixture::writeCut(exam, folder.filePath("half.pdf"), size / 2), "已损坏"},
        {"only its first bytes", PdfFixture::writeCut(exam, folder.filePath("head.pdf"), 200), "已损坏"},
        {"garbage", PdfFixture::writeGarbage(folder.filePath("garbage.pdf"), false), "已损坏"},
        {"garbage after a PDF header", PdfFixture::writeGarbage(folder.filePath("header.pdf"), true),
         "已损坏"},
        {"no page", PdfFixture::writeWithoutPages(folder.filePath("empty.pdf")), "没有页面"},
        {"missing", folder.filePath("missing.pdf"), "不存在"},
        {"a password", locked, "PDF 文件有密码保护"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file.isEmpty()) {
            ADD_FAILURE()
                << "qpdf is missing (scripts/deps.sh --test installs it): no password-protected PDF";
            continue;
        }
        try {
            const PdfPaper paper(c.file);
            ADD_FAILURE() << "opened, with " << paper.pageCount() << " pages";
        } catch (const PdfPaper::Refused& refused) {
            const QString message = QString::fromStdString(refused.what());
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << refused.what();
            EXPECT_TRUE(message.contains(QFileInfo(c.file).fileName())) << refused.what();
        }
    }
    // The PDF with the password opens for no one here, yet it is a PDF: the reason is the password.
    if (!locked.isEmpty()) {
        EXPECT_TRUE(PdfPaper::isPdfFile(locked));
    }
}
