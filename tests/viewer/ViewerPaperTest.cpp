// lumiscope with paper: PDF exam papers page by page, sharp at any zoom, and the two paper tools
// (拉直页面, 去除笔迹) saving their result beside the shown file.
#include "viewer/AutoHideDockSite.h"
#include "viewer/ImageView.h"
#include "viewer/TfrmImageViewer_Mindora_Main.h"
#include "viewer/ThumbnailModel.h"

#include "PdfFixture.h"
#include "ViewerFixtures.h"
#include "common/TestSupport.h"
#include "paper/PdfPaper.h"
#include "ui/ErrorDisplay.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
using A = ViewerAction;

// The toolbar's button for the action, shown or not.
QToolButton* buttonOf(TfrmImageViewer_Mindora_Main& window, ViewerAction action) {
    // Walks every QToolButton under the tool group, so a hidden button is still found; a button
    // matches when its default action is the window's action for that ViewerAction.
    for (QToolButton* button : window.toolGroup()->findChildren<QToolButton*>())
        if (button->defaultAction() == window.action(action))
            return button;
    // No button carries the action; callers ASSERT on the result before using it.
    return nullptr;
}

// Compares red, green and blue one by one and ignores alpha; a tolerance of 0 asks for an exact
// match, e.g. (250,0,0) against red fails at 0 but passes the default 30.
bool near(QColor a, QColor b, int tolerance = 30) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// SHA-256 of the file's bytes, taken before and after an action to show the file was left as it
// was.
QByteArray digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Names of the files only, hidden ones included and sub-folders left out, sorted by name so two
// listings compare equal as lists.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The share of the view's pixels over the page that differ from `page` (the whole page rendered at
// the view's scale, turned as shown) by more than a little anti-aliasing.
double differingShare(ImageView* view, const QImage& page) {
    // The widget as drawn, including whatever surrounds the page.
    const QImage shown = view->grab().toImage();
    const QRectF rect = view->imageRect();
    // The top left of imageRect, rounded to whole pixels, lines the reference page up with the
    // grab so pixel (x, y) of the grab meets page pixel (x - origin.x, y - origin.y).
    const QPoint origin(qRound(rect.x()), qRound(rect.y()));
    // Clipped to the grab, so only the page pixels actually in sight are compared; when zoomed in
    // this is just the visible part.
    const QRect area = QRect(origin, page.size()) & shown.rect();
    qint64 all = 0, differing = 0;
    // Samples every second pixel each way, a quarter of the area, e.g. a 400×300 area gives
    // 200×150 = 30000 samples.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            ++all;
            differing +=
                near(shown.pixelColor(x, y), page.pixelColor(x - origin.x(), y - origin.y()), 40) ? 0 : 1;
        }
    // With no overlap the share is 1.0, so an empty area fails the tests' "below 0.01" checks
    // instead of passing them.
    return all ? double(differing) / double(all) : 1.0;
}
} // namespace

// Each test starts with a folder holding a.png and a three-page exam.pdf, which the strip lists in
// name order as picture, then exam.
class ViewerPaper : public ::testing::Test {
protected:
    void SetUp() override {
        picture = WritePicture(folder.filePath("a.png"), {400, 300}, Qt::red);
        exam = PdfFixture::writeExamPaper(folder.filePath("exam.pdf"), 3);
        window.resize(1000, 700);
        QCursor::setPos(990, 690);
        window.show();
        // An ASSERT in SetUp keeps the test body from running on a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every file reaches the window through MyMessage, as a path handed to the viewer; it may
    // throw AppError, which some tests catch.
    void send(const QString& path) { window.MyMessage(ViewerMessage::ForPath(path)); }
    ImageView* view() const { return window.imageView(); }
    QImage shown() const { return view()->image().flattened(); }
    // Waits for the page rendered afresh after the last change of the view.
    bool sharpAfter(qint64 oldKey) const {
        // Succeeds only once the sharp part exists and carries a cache key other than oldKey, so a
        // render from before the change is not taken for the new one; passing 0 waits for the
        // first render, and the wait gives up after 5000 ms.
        return QTest::qWaitFor(
            [&] { return !view()->sharpPart().isNull() && view()->sharpPart().cacheKey() != oldKey; }, 5000);
    }

    // Declared before window, so the window is destroyed first and the folder is removed only
    // after it.
    QTemporaryDir folder;
    QString picture, exam;
    TfrmImageViewer_Mindora_Main window;
};

TEST_F(ViewerPaper, APdfShowsPageByPage) {
    send(exam);
    ASSERT_TRUE(window.pdf());
    EXPECT_EQ(window.options().ConstCurImageFile, exam);
    EXPECT_EQ(window.thumbnails().files(), (QStringList{picture, exam})); // listed among the pictures
    EXPECT_EQ(window.thumbnails().selectedFile(), exam);
    EXPECT_TRUE(view()->fitted());
    // The folder's strip shows the paper by its first page.
    EXPECT_TRUE(
        near(PdfFixture::barColour(ThumbnailModel::LoadThumbnail(exam, {150, 200})), PdfFixture::colour(0)));

    QAction* previous = window.action(A::PreviousPage);
    QAction* next = window.action(A::NextPage);
    for (ViewerAction act : {A::PreviousPage, A::NextPage}) {
        ASSERT_TRUE(buttonOf(window, act));
        EXPECT_FALSE(buttonOf(window, act)->isHidden());
    }
    EXPECT_TRUE(previous->isVisible() && next->isVisible());
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::Key_PageUp));
    // Three rows, one for each page written by writeExamPaper(..., 3).
    ASSERT_EQ(window.pageModel()->rowCount(), 3);
    EXPECT_FALSE(window.pageView()->parentWidget()->isHidden());
    // Tooltips count from one: row 1 is "第 2 页".
    EXPECT_EQ(window.pageModel()->index(1).data(Qt::ToolTipRole).toString(), QStringLiteral("第 2 页"));
    // Each page's thumbnail is that page, drawn once the strip shows it.
    window.dockSite()->showPanel();
    // Page thumbnails load only once the strip is shown, so the panel is opened before waiting up
    // to 5 s for row 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.pageModel()->isLoaded(1); }, 5000));
    const QImage secondThumb = window.pageModel()->index(1).data(Qt::DecorationRole).value<QImage>();
    EXPECT_TRUE(near(PdfFixture::barColour(secondThumb), PdfFixture::colour(1)))
        << qPrintable(PdfFixture::barColour(secondThumb).name());
    window.dockSite()->hidePanel();

    // Checks every sign of the current page together: the zero-based index, the bar colour, the
    // label with page + 1, the strip selection, and the ends, e.g. on page 2 next is disabled
    // while previous is not.
    const auto expectPage = [&](int page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(window.pdfPage(), page);
        EXPECT_TRUE(near(PdfFixture::barColour(shown()), PdfFixture::colour(page)))
            << qPrintable(PdfFixture::barColour(shown()).name());
        EXPECT_EQ(window.pageLabel()->text(), QStringLiteral("第 %1 / 3 页").arg(page + 1));
        EXPECT_EQ(window.pageView()->currentIndex().row(), page);
        EXPECT_EQ(previous->isEnabled(), page > 0);
        EXPECT_EQ(next->isEnabled(), page < 2);
        // On page 1 the state text must end with "\n2/3\n" followed by the exam's path.
        EXPECT_TRUE(window.StateText().endsWith(QStringLiteral("\n%1/3\n%2").arg(page + 1).arg(exam)));
    };
    expectPage(0);
    next->trigger();
    expectPage(1);
    // A page thumbnail chosen, then the keys.
    window.pageView()->setCurrentIndex(window.pageModel()->index(2));
    expectPage(2);
    // Already on the last page with next disabled, so PageDown leaves it at 2.
    QTest::keyClick(&window, Qt::Key_PageDown); // the last page: stays
    expectPage(2);
    QTest::keyClick(&window, Qt::Key_PageUp);
    expectPage(1);
    EXPECT_TRUE(view()->fitted()); // each page is fitted as the first was
    EXPECT_EQ(window.options().ConstCurImageFile, exam);

    // A picture again: no pages.
    send(picture);
    // A picture turns the PDF state off, and every page control goes with it.
    EXPECT_FALSE(window.pdf());
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(buttonOf(window, A::PreviousPage)->isHidden());
    EXPECT_TRUE(buttonOf(window, A::NextPage)->isHidden());
    EXPECT_TRUE(window.pageLabel()->isHidden());
    EXPECT_TRUE(window.pageView()->parentWidget()->isHidden());
    // Exact red at (200,150), the centre of the 400×300 picture.
    EXPECT_TRUE(near(shown().pixelColor(200, 150), Qt::red, 0));
    // Stepping through the folder's strip reaches the paper too.
    window.action(A::NextPicture)->trigger();
    ASSERT_TRUE(window.pdf());
    EXPECT_EQ(window.shownFile(), exam);
    EXPECT_EQ(window.pdfPage(), 0);
}

TEST_F(ViewerPaper, APdfPageIsRenderedAfreshForTheZoomAndTheTurns) {
    send(exam);
    const PdfPaper paper(exam);
    // The reference is page 0 rendered at ScreenDpi × zoom / 100, e.g. three times the screen dpi
    // at 300 %, then turned by 90° per turn.
    const auto renderedAtTheZoom = [&](int turns) {
        const QImage page = paper.render(
            0, paper.pixelSize(0, TfrmImageViewer_Mindora_Main::ScreenDpi * view()->zoom() / 100));
        return page.transformed(QTransform().rotate(90 * turns));
    };
    // Old key 0: waits for the first sharp render after opening.
    ASSERT_TRUE(sharpAfter(0));
    EXPECT_LT(differingShare(view(), renderedAtTheZoom(0)), 0.01);

    // Zoomed in three times: the part in sight is drawn anew, pixel for pixel, not the fitted
    // page blown up.
    qint64 key = view()->sharpPart().cacheKey();
    window.zoomBar()->setValue(300);
    ASSERT_TRUE(sharpAfter(key));
    // visibleBaseRect is in unzoomed units, so multiplying by 3 gives the pixel size the sharp
    // part should have at 300 %, within 2 pixels.
    const QSizeF visible = view()->visibleBaseRect().size() * 3;
    EXPECT_NEAR(view()->sharpPart().width(), visible.width(), 2);
    EXPECT_NEAR(view()->sharpPart().height(), visible.height(), 2);
    EXPECT_LT(differingShare(view(), renderedAtTheZoom(0)), 0.01);

    // Turned a quarter: the turned page, sharp as well.
    key = view()->sharpPart().cacheKey();
    window.action(A::RotateClockwise)->trigger();
    ASSERT_TRUE(sharpAfter(key));
    EXPECT_LT(differingShare(view(), renderedAtTheZoom(1)), 0.01);
    window.action(A::RotateCounterClockwise)->trigger();
    window.action(A::RotateCounterClockwise)->trigger();
    // One clockwise and two counter-clockwise turns leave three clockwise quarter turns, hence
    // renderedAtTheZoom(3); the key is read after both triggers, so the wait is for a render newer
    // than any of them.
    key = view()->sharpPart().cacheKey();
    ASSERT_TRUE(sharpAfter(key));
    EXPECT_LT(differingShare(view(), renderedAtTheZoom(3)), 0.01);
}

TEST_F(ViewerPaper, APdfItCannotShowIsReportedAndTheViewerGoesOn) {
    // A picture is shown first, so each failure can be checked to leave it in place.
    send(picture);
    // A fixture path that comes back empty is caught by the assert below, whose message names
    // qpdf.
    const QString locked = PdfFixture::writeLocked(exam, folder.filePath("locked.pdf"));
    const struct {
        const char* name;
        QString file;
        const char* reason;
    } cases[] = {
        {"cut short", PdfFixture::writeCut(exam, folder.filePath("cut.pdf"), QFile(exam).size() / 3),
         "已损坏"},
        {"garbage", PdfFixture::writeGarbage(folder.filePath("garbage.pdf"), false), "已损坏"},
        {"no page", PdfFixture::writeWithoutPages(folder.filePath("empty.pdf")), "没有页面"},
        {"a password", locked, "密码保护"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.isEmpty()) << "qpdf is missing (scripts/deps.sh --test installs it)";
        // Hashed before opening, to show that a failed open does not alter the file.
        const QByteArray before = digest(c.file);
        try {
            send(c.file);
            // send must throw AppError; reaching this line means the broken file was shown.
            ADD_FAILURE() << "shown";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << error.what();
        }
        // The picture shown before stays; the file is not touched.
        EXPECT_FALSE(window.pdf());
        EXPECT_EQ(window.options().ConstCurImageFile, picture);
        EXPECT_TRUE(near(shown().pixelColor(200, 150), Qt::red, 0));
        EXPECT_EQ(digest(c.file), before);
        // The exam still opens after the failure; the picture is shown again so that each case
        // starts from the same state.
        send(exam);
        EXPECT_TRUE(window.pdf());
        send(picture);
    }
}

TEST_F(ViewerPaper, ThePaperToolsSaveTheirResultBesideTheOriginal) {
    const QByteArray original = digest(picture);
    const struct {
        const char* name;
        QString file;
        int page;
        ViewerAction tool;
        bool cancel;
        const char* saved; // nullptr: nothing saved
    } cases[] = {
        {"straighten a picture", picture, -1, A::StraightenPage, false, "a-拉直.png"},
        {"straighten it again", picture, -1, A::StraightenPage, false, "a-拉直(2).png"},
        {"corners cancelled", picture, -1, A::StraightenPage, true, nullptr},
        {"remove ink", picture, -1, A::RemoveInk, false, "a-去除笔迹.png"},
        {"remove ink from a PDF page", exam, 2, A::RemoveInk, false, "exam-第3页-去除笔迹.png"},
        {"straighten a PDF page", exam, 0, A::StraightenPage, false, "exam-第1页-拉直.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        send(c.file);
        // Triggers NextPage c.page times to reach the page; for pictures c.page is -1 and the loop
        // does not run.
        for (int page = 0; page < c.page; ++page)
            window.action(A::NextPage)->trigger();
        const QStringList before = filesIn(folder.path());
        QImage asked;
        // Only the straighten tool opens its dialog, so only then is a handler set, before the
        // trigger, to accept or cancel it.
        if (c.tool == A::StraightenPage)
            WhenModalOpens([&](QWidget* modal) {
                auto* dialog = qobject_cast<QDialog*>(modal);
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("拉直页面"));
                c.cancel ? dialog->reject() : dialog->accept();
            });
        ASSERT_TRUE(window.action(c.tool)->isEnabled());
        window.action(c.tool)->trigger();
        const QStringList after = filesIn(folder.path());
        if (!c.saved) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(window.shownFile(), c.file);
            continue;
        }
        const QString saved = folder.filePath(QString::fromUtf8(c.saved));
        // Exactly one new file per saving case, e.g. a second straightening of a.png adds
        // "a-拉直(2).png" because "a-拉直.png" already exists.
        ASSERT_EQ(after.size(), before.size() + 1) << qPrintable(after.join(u' '));
        EXPECT_TRUE(QFile::exists(saved));
        // The new file is shown and listed, as the current one.
        EXPECT_EQ(window.shownFile(), saved);
        EXPECT_EQ(window.options().ConstCurImageFile, saved);
        EXPECT_EQ(window.thumbnails().selectedFile(), saved);
        const QImage result(saved);
        // Only the PDF cases have a page of 0 or more.
        if (c.page >= 0) {
            // The page was worked on at a scanner's resolution: A4 at 300 dpi.
            EXPECT_NEAR(result.width(), 2480, 30);
            EXPECT_NEAR(result.height(), 3508, 30);
        } else {
            // The whole picture, its corners untouched: the same picture, give or take the edge.
            EXPECT_NEAR(result.width(), 400, 8);
            EXPECT_NEAR(result.height(), 300, 6);
        }
    }
    // None of the tools changed the original picture's bytes.
    EXPECT_EQ(digest(picture), original);
    // The two starting files plus the five saved results; the cancelled case saved none.
    EXPECT_EQ(window.thumbnails().files().size(), 2 + 5);
}

TEST_F(ViewerPaper, PicturesTheToolsCannotWorkOnGetAMessageAndNothingIsWritten) {
    QFile corrupt(folder.filePath("corrupt.jpg"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Four leading bytes and 300 copies of one byte: a .jpg file that cannot be decoded as a
    // picture.
    corrupt.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(300, '\x17'));
    corrupt.close();
    const struct {
        const char* name;
        QString file;
        const char* told;
    } cases[] = {
        {"one pixel", WritePicture(folder.filePath("dot.png"), {1, 1}, Qt::gray), "太小"},
        {"30,000 pixels wide", WritePicture(folder.filePath("wide.png"), {30000, 40}, Qt::gray), "太大"},
        {"a corrupt JPEG", corrupt.fileName(), "无法读取图片"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = digest(c.file);
        const QStringList files = filesIn(folder.path());
        // Both tools are tried on every file, each ending in a message and no new file.
        for (ViewerAction tool : {A::StraightenPage, A::RemoveInk}) {
            QString told;
            try {
                // If opening throws, told comes from the exception and the tool is never
                // triggered.
                send(c.file);
                // Set before the trigger: the next message box is answered with OK and its text is
                // stored in told.
                AnswerBox(QMessageBox::Ok, &told);
                window.action(tool)->trigger();
            } catch (const AppError& error) {
                told = error.message(); // not shown at all, so nothing to work on
                // A file that could not be opened must not leave the tool enabled on that file.
                EXPECT_FALSE(window.action(tool)->isEnabled() && window.shownFile() == c.file);
            }
            QTest::qWait(50);
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << qPrintable(told);
        }
        // The same listing as before the tools ran: nothing was written.
        EXPECT_EQ(filesIn(folder.path()), files);
        EXPECT_EQ(digest(c.file), before);
    }
}

TEST_F(ViewerPaper, AFolderThatTakesNoFileIsReportedAndNothingIsWritten) {
    // The picture is shown from a sub-folder, which is then renamed, so the folder beside the
    // shown file no longer exists when the tool saves.
    QDir(folder.path()).mkdir("stick");
    const QString photo = WritePicture(folder.filePath("stick/photo.png"), {300, 200}, Qt::green);
    send(photo);
    // The stick is pulled out while the picture is shown.
    ASSERT_TRUE(QDir(folder.path()).rename("stick", "elsewhere"));
    QString told;
    AnswerBox(QMessageBox::Ok, &told);
    window.action(A::RemoveInk)->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(told.contains(QStringLiteral("无法保存"))) << qPrintable(told);
    // The renamed folder still holds only photo.png, and no "stick" folder is created by the
    // failed save.
    EXPECT_EQ(filesIn(folder.filePath("elsewhere")), QStringList{"photo.png"});
    EXPECT_FALSE(QDir(folder.filePath("stick")).exists());
}

TEST_F(ViewerPaper, TheOpenDialogOffersPdfsAndOpensOne) {
    send(picture);
    QStringList filters;
    // The name edit is found by its object name "fileNameEdit", which only Qt's own widget-based
    // file dialog has; the exam's path is typed there and the dialog is accepted.
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(exam);
        static_cast<QDialog*>(dialog)->accept();
    });
    window.action(A::Open)->trigger();
    ASSERT_FALSE(filters.isEmpty());
    // The first filter offered must include *.pdf.
    EXPECT_TRUE(filters.first().contains(QStringLiteral("*.pdf"))) << qPrintable(filters.join(u'|'));
    ASSERT_TRUE(window.pdf());
    EXPECT_EQ(window.options().ConstCurImageFile, exam);
    EXPECT_TRUE(near(PdfFixture::barColour(shown()), PdfFixture::colour(0)));
}
