// Which page of a PDF becomes the question: the pupil sees the pages and picks one with the mouse.
#include "ui/PdfPageDialog.h"

#include "PdfFixture.h"
#include "common/TestSupport.h"
#include "paper/PdfPaper.h"

#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Returns the first push button in the dialog whose text matches exactly, or null; tests use it to
// find the two dialog buttons.
QPushButton* buttonCaptioned(QWidget* dialog, const QString& caption) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}
} // namespace

// `folder` is declared before `paper`, so the folder exists when the three-page exam is written
// and opened for each test.
class PdfPageDialogTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    PdfPaper paper{PdfFixture::writeExamPaper(folder.filePath("exam.pdf"), 3)};
};

TEST_F(PdfPageDialogTest, ShowsThePagesWithTheFirstChosen) {
    PdfPageDialog dialog(paper);
    // The dialog is shown and not run modally, so its model can be inspected once the window is
    // exposed.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择页面"));
    QAbstractItemModel* pages = dialog.pageList()->model();
    ASSERT_EQ(pages->rowCount(), 3);
    EXPECT_EQ(dialog.page(), 0);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pages->index(page, 0).data().toString(), QStringLiteral("第 %1 页").arg(page + 1));
        const QImage thumb = pages->index(page, 0).data(Qt::DecorationRole).value<QImage>();
        ASSERT_FALSE(thumb.isNull());
        EXPECT_LE(thumb.height(), 200);
        // 18 % of the height is the middle of the bar, as in PdfFixture::barColour. Only red and
        // blue are compared, because together they tell the three page colours apart.
        const QColor bar = thumb.pixelColor(thumb.width() / 2, int(thumb.height() * 0.18));
        const QColor expected = PdfFixture::colour(page);
        EXPECT_LT(qAbs(bar.red() - expected.red()) + qAbs(bar.blue() - expected.blue()), 60)
            << qPrintable(bar.name());
    }
    EXPECT_TRUE(buttonCaptioned(&dialog, QStringLiteral("确定")));
    EXPECT_TRUE(buttonCaptioned(&dialog, QStringLiteral("取消")));
}

// Each case drives the dialog one way and states what ask() must return: a page index, or nothing
// when it is cancelled.
TEST_F(PdfPageDialogTest, ThePageClickedIsTheAnswer) {
    const struct {
        const char* name;
        int click; // the page clicked, -1 for none
        bool doubleClick;
        const char* button; // then pressed, or none
        std::optional<int> answer;
    } cases[] = {
        {"确定 at once", -1, false, "确定", 0},
        {"a page, then 确定", 1, false, "确定", 1},
        {"a double click", 2, true, nullptr, 2},
        {"a page, then 取消", 2, false, "取消", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback is set before ask() is called and receives the modal dialog that ask()
        // opens, so the clicks happen while ask() is waiting.
        WhenModalOpens([&c](QWidget* modal) {
            auto* dialog = qobject_cast<PdfPageDialog*>(modal);
            ASSERT_TRUE(dialog);
            QListView* list = dialog->pageList();
            if (c.click >= 0) {
                const QModelIndex index = list->model()->index(c.click, 0);
                // Scrolling first makes the item's rectangle visible, so the click lands on it.
                list->scrollTo(index);
                const QPoint at = list->visualRect(index).center();
                if (c.doubleClick) {
                    // The plain click comes first, so the double click lands on a page that is
                    // already selected.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                } else {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                }
            }
            if (c.button) {
                QPushButton* button = buttonCaptioned(dialog, QString::fromUtf8(c.button));
                ASSERT_TRUE(button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // Rejecting makes ask() return nothing, so the case fails on its answer and does not
            // hang.
            if (dialog->isVisible()) // a failed step above must not leave the test waiting
                dialog->reject();
        });
        EXPECT_EQ(PdfPageDialog::ask(nullptr, paper), c.answer);
    }
}

// With a single page there is nothing to choose, so ask() must return page 0 without opening a
// dialog.
TEST_F(PdfPageDialogTest, AOnePagePdfAsksNothing) {
    const PdfPaper single(PdfFixture::writeExamPaper(folder.filePath("one.pdf"), 1));
    bool asked = false;
    WhenModalOpens(
        [&asked](QWidget* modal) {
            asked = true;
            modal->close();
        },
        300);
    EXPECT_EQ(PdfPageDialog::ask(nullptr, single), 0);
    // The wait gives the watcher time to fire. If a dialog had opened, `asked` would be set and
    // the dialog closed.
    QTest::qWait(400);
    EXPECT_FALSE(asked);
}
