// The input module over a real encrypted notebook, driven as the main window and a pupil drive it.
#include "capture/ImageSlider.h"
#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmSaveOptions.h"
#include "common/TestSupport.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "platform/desktop/ViewerSender.h"
#include "platform/imageview/ImageView.h"
#include "ui/TdmMain.h"
#include "ui/TfrmMyInputBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>

namespace {
// Builds a solid-colour premultiplied ARGB picture of the given size; most captures below use it.
QImage piece(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// A photographed page: grey paper with dark strokes, which bleaching turns black on white.
QImage greyPage(int w, int h) {
    // Fills the page with grey 170 and draws 3-pixel dark lines every 25 rows from y = 15, 10
    // pixels in from each side; a page 80 high gets lines at 15, 40 and 65. The grey and the line
    // edges hold in-between values, so blackAndWhite fails on the page until it is bleached.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(170, 170, 170));
    QPainter p(&img);
    p.setPen(QPen(QColor(30, 30, 30), 3));
    for (int y = 15; y < h; y += 25)
        p.drawLine(10, y, w - 10, y);
    return img;
}

// Accepts a picture only if the grey value of each pixel is exactly 0 or 255, and returns at the
// first pixel that is neither.
bool blackAndWhite(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(img.pixel(x, y));
            if (g != 0 && g != 255)
                return false;
        }
    return true;
}

// Chinese reaches a text box through the input method, as a committed string.
void typeChinese(QWidget* box, const QString& text) {
    // The event carries only a commit string, so the widget receives the text through its
    // input-method handling rather than as key presses.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

// Records each path it is handed and reports success, so the tests can check what would have been
// sent to the viewer.
class FakeViewer : public ViewerSender {
public:
    bool SendToViewer(const QString& path) override {
        paths << path;
        return true;
    }
    QStringList paths;
};

// Answers message boxes and records their texts; other modal windows are handed to the action.
struct Modals {
    QStringList texts;
    // Registers a one-shot handler for the next modal window. When count is above 1, the handler
    // for the following box is registered before this box is answered, so a box that the answer
    // itself opens is also caught.
    void answerBoxes(QMessageBox::StandardButton button, int count = 1) {
        WhenModalOpens([this, button, count](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                texts << box->text();
                if (count > 1)
                    answerBoxes(button, count - 1);
                // A box without the wanted button (or Ok) is closed, so a wrong question fails the
                // test instead of crashing it.
                if (QAbstractButton* b = box->button(box->button(button) ? button : QMessageBox::Ok))
                    b->click();
                else
                    box->reject();
            } else {
                // A modal window that is not a message box is recorded as its class name in angle
                // brackets, for example "<TfrmSaveOptions>", and closed, so an unexpected dialog
                // shows up in comparisons of texts.
                texts << QStringLiteral("<%1>").arg(QString::fromLatin1(w->metaObject()->className()));
                w->close();
            }
        });
    }
};

// Members are built in declaration order, so folder exists before dm is built from its path, and
// module comes after dm.
class ModuleTest : public ::testing::Test {
protected:
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfraModuleInput module;
    FakeViewer viewer;
    Modals modals;

    // The viewer sender is set before the layout is built, and the module is shown at a fixed
    // size, because the visibility checks and the widget grabs below need it on screen.
    void SetUp() override {
        module.setViewerSender(&viewer);
        module.InitModuleLayout();
        module.resize(1200, 800);
        module.show();
    }
    // Collects the tab captions in order; a caption ending in " *" marks a page with unsaved
    // changes.
    QStringList tabTexts() const {
        QStringList t;
        for (int i = 0; i < module.pcInput->count(); ++i)
            t << module.pcInput->tabText(i);
        return t;
    }
    // A stored question with an unsaved change; the popup events are counted from here on.
    void changeAStoredQuestion() {
        // Capturing with tag 0 opens a page, saving puts it in the database under "DIR-X", and
        // changing its question type afterwards leaves it modified. The popup counters are hooked
        // only after this, so that save is not counted.
        module.CaptureBMP(piece(40, 40, Qt::red), 0);
        module.CurItem()->Save(QStringLiteral("DIR-X"));
        module.CurItem()->setTiXing(QStringLiteral("改过"));
        module.OnPopupStart = [this] { ++popupStarts; };
        module.OnPopupEnd = [this] { ++popupEnds; };
    }
    int popupStarts = 0, popupEnds = 0;
    // Counts the records that the given query returns.
    int rows(const QString& sql, const QVariantList& params = {}) {
        return OpenQuery(sql, params)->recordCount();
    }
};
} // namespace

TEST_F(ModuleTest, CapturesOpenQuestionsAndDropOnlyTinyPieces) {
    EXPECT_TRUE(module.imgSliderInput->isVisible());
    EXPECT_FALSE(module.pcInput->isVisible());
    // An 8x8 capture is too small in both directions, so no page opens and the picture slider
    // stays visible.
    module.CaptureBMP(piece(8, 8, Qt::red), 0);
    EXPECT_EQ(module.pageCount(), 0);
    // An 8x300 capture is kept, because one side is long enough. The first page swaps the picture
    // slider for the tab widget.
    module.CaptureBMP(piece(8, 300, Qt::red), 0);
    ASSERT_EQ(module.pageCount(), 1);
    EXPECT_FALSE(module.imgSliderInput->isVisible());
    EXPECT_TRUE(module.pcInput->isVisible());
    // A freshly captured question is not yet stored: its directory ID is "-1" and it already has a
    // 30-character question ID.
    TfraCuoTi* item = module.CurItem();
    EXPECT_FALSE(item->Exist());
    EXPECT_EQ(item->MuLuID(), "-1");
    EXPECT_EQ(item->TiMuID().size(), 30);
    EXPECT_EQ(item->imgTiMu->image().flattenedCopy().size(), QSize(8, 300));
    EXPECT_EQ(item->imgTiMu->mouseMode(), ImageView::MouseMode::Layers);

    // Answer and annex go to the open question: even tags replace, odd tags join below.
    module.CaptureBMP(piece(100, 40, Qt::blue), 2);
    // Tag 2 replaced the answer picture with the 100x40 piece, and tag 3 joins 50x30 below it. The
    // two tag-4 captures both replace the annex, so only the later 200x20 piece remains.
    module.CaptureBMP(piece(50, 30, Qt::green), 3);
    module.CaptureBMP(piece(70, 20, Qt::yellow), 4);
    module.CaptureBMP(piece(200, 20, Qt::yellow), 4);
    EXPECT_EQ(module.pageCount(), 1);
    // The joined answer keeps the wider width of 100, and its height is 40 + 30 = 70.
    EXPECT_EQ(item->imgDaAn->image().flattenedCopy().size(), QSize(100, 70));
    EXPECT_EQ(item->imgAnnex->image().flattenedCopy().size(), QSize(200, 20));
    // Capturing does not arm any tool on the editor.
    EXPECT_EQ(item->State(), otNone);

    // Brightness and contrast are display settings of the current picture, followed by the sliders.
    module.barItemTrackBarBright->setValue(-30);
    // The sliders set display values of the current picture only, so the flattened pixels keep
    // their stored red.
    module.barItemtrackBarContrast->setValue(40);
    EXPECT_EQ(item->imgTiMu->brightness(), -30);
    EXPECT_EQ(item->imgTiMu->contrast(), 40);
    EXPECT_EQ(item->imgTiMu->image().flattenedCopy().pixelColor(0, 0), QColor(Qt::red));

    // A tag-0 capture opens a second page, and the sliders then show that page's own values; going
    // back to the first page restores its -30 and 40.
    module.CaptureBMP(piece(30, 30, Qt::red), 0);
    EXPECT_EQ(module.barItemTrackBarBright->value(), 0); // the new page's own settings
    module.pcInput->setCurrentIndex(0);
    EXPECT_EQ(module.barItemTrackBarBright->value(), -30);
    EXPECT_EQ(module.barItemtrackBarContrast->value(), 40);
    module.pcInput->setCurrentIndex(1);
    EXPECT_EQ(module.pageCount(), 2);
    EXPECT_EQ(module.CurItem()->imgDaAn->image().isEmpty(), true);
    // Both pages still carry the unsaved mark, since neither has been saved.
    EXPECT_EQ(tabTexts(), QStringList({"题目1 *", "题目2 *"})); // captured, not yet saved
}

TEST_F(ModuleTest, ClosingTheMiddleTabRenumbersAndTheLastShowsThePictureShow) {
    for (int i = 0; i < 3; ++i)
        module.CaptureBMP(piece(20, 20, Qt::red), 0);
    // The IDs are taken by position so that the renumbering after closing the middle page can be
    // checked; an index past the last page gives null.
    const QString first = module.GetItem(0)->TiMuID(), third = module.GetItem(2)->TiMuID();
    EXPECT_EQ(module.GetItem(3), nullptr);

    // The first close is answered with Cancel and keeps all three pages. The second is answered
    // with Discard and closes page index 1. Both times the same warning text is shown.
    modals.answerBoxes(QMessageBox::Cancel);
    module.pcInputCanClose(1);
    EXPECT_EQ(module.pageCount(), 3); // "取消" keeps it
    modals.answerBoxes(QMessageBox::Discard);
    module.pcInputCanClose(1);
    EXPECT_EQ(modals.texts,
              QStringList({"关闭本题？未保存的修改将丢失。", "关闭本题？未保存的修改将丢失。"}));
    // The remaining tabs are renumbered from 1, and the former third question now sits at index 1.
    EXPECT_EQ(tabTexts(), QStringList({"题目1 *", "题目2 *"}));
    EXPECT_EQ(module.GetItem(0)->TiMuID(), first);
    EXPECT_EQ(module.GetItem(1)->TiMuID(), third);

    // Dragging tabs renumbers them too.
    module.pcInput->tabBar()->moveTab(0, 1);
    // Moving a tab keeps the captions numbered by position while the question behind index 0
    // changes.
    EXPECT_EQ(tabTexts(), QStringList({"题目1 *", "题目2 *"}));
    EXPECT_EQ(module.GetItem(0)->TiMuID(), third);

    // FindTiMu makes the page holding that question ID current, and it returns false for an ID
    // that no page holds.
    EXPECT_TRUE(module.FindTiMu(first));
    EXPECT_EQ(module.CurItem()->TiMuID(), first);
    EXPECT_FALSE(module.FindTiMu(QStringLiteral("nope")));

    module.barItemTrackBarBright->setValue(40);
    modals.answerBoxes(QMessageBox::Yes);
    // The brightness was moved away from 0 first, so that the reset to 0 after clearing every page
    // can be seen. The clear asks first and is answered with Yes.
    module.actClearAll->trigger();
    EXPECT_EQ(module.pageCount(), 0);
    EXPECT_TRUE(module.imgSliderInput->isVisible());
    EXPECT_EQ(module.barItemTrackBarBright->value(), 0);
    EXPECT_EQ(module.CurItem(), nullptr);
}

TEST_F(ModuleTest, ToolsActOnTheCurrentPictureAndNeverOnATextPage) {
    module.CaptureBMP(greyPage(120, 80), 0);
    TfraCuoTi* item = module.CurItem();
    // Merging first leaves one layer, so the flattened copy taken next is a fixed point of
    // comparison.
    item->ImgMergeAll(item->imgTiMu);
    const QImage before = item->imgTiMu->image().flattenedCopy();

    item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu);
    using T = InputTool;
    for (InputTool tool : {T::BleachAll, T::DrawCoverBox, T::Eraser, T::BleachCurrentPicture, T::DrawText,
                           T::ResizeCurrentImages, T::MergeLayers, T::BoldFont})
        module.RunTool(tool);
    // With the typed-text page current, none of the listed tools changes the picture or arms the
    // editor.
    EXPECT_EQ(item->imgTiMu->image().flattenedCopy(), before);
    EXPECT_EQ(item->State(), otNone);

    item->pcCuoTiItems->setCurrentWidget(item->tsImgTiMu);
    // Choosing the eraser adds its brush as layer 1, as wide as the eraser-width field.
    module.toolAction(InputTool::Eraser)->trigger(); // eraser with the field's width
    EXPECT_EQ(item->State(), otEraser);
    EXPECT_EQ(item->imgTiMu->image().layer(1).bitmap.width(), module.barItemXiangPiWidth->value());
    // Changing the field resizes the armed brush at once and also stores the width in the options.
    module.barItemXiangPiWidth->setValue(33); // the brush follows the field
    EXPECT_EQ(item->imgTiMu->image().layer(1).bitmap.width(), 33);
    EXPECT_EQ(IniOptions().ParamWidthErazer, 33);
    // Arming the line tool removes the eraser's brush layer, which leaves only the picture.
    module.toolAction(InputTool::DrawLine)->trigger(); // another tool drops the brush first
    EXPECT_EQ(item->State(), otDraw_Line);
    EXPECT_EQ(item->imgTiMu->image().layerCount(), 1);
    // Pen colour index 1 sets the stored pen-colour flag, and the next object is drawn in red.
    module.barItemPenColor->setCurrentIndex(1);
    EXPECT_TRUE(IniOptions().ParamPenColor);
    // After the width changes, the line style of the next object uses the new width, and the width
    // is stored in the options.
    module.barItemLineWidth->setValue(7); // the line tool is re-armed with the new width
    EXPECT_EQ(item->imgTiMu->image().nextObjectStyle().penWidth, 7);
    EXPECT_EQ(item->imgTiMu->image().nextObjectStyle().penColor, QColor(Qt::red));
    EXPECT_EQ(IniOptions().ParamWidthLine, 7);
}

TEST_F(ModuleTest, BleachAllBleachesEveryPictureOfEveryQuestion) {
    module.CaptureBMP(greyPage(120, 80), 0);
    module.CaptureBMP(greyPage(60, 90), 2);
    module.CaptureBMP(greyPage(100, 50), 0);
    module.toolAction(InputTool::BleachAll)->trigger();
    // Tag 2 put the second grey page into the answer of question 0, so question 0 has two pictures
    // and question 1 has one. Every non-empty picture view of both questions must come out purely
    // black and white.
    for (int i = 0; i < 2; ++i)
        for (ImageView* v : module.GetItem(i)->imageViews())
            if (!v->image().isEmpty()) {
                EXPECT_TRUE(blackAndWhite(v->image().flattenedCopy())) << i << v->objectName().toStdString();
            }
    // Checks that the helper does reject an unbleached grey page, so the loop above proves
    // something.
    EXPECT_FALSE(blackAndWhite(greyPage(10, 10)));
}

TEST_F(ModuleTest, ResizingFollowsTheZoomAndExactlyHundredChangesNothing) {
    module.CaptureBMP(piece(200, 100, Qt::red), 0);
    module.CaptureBMP(piece(81, 41, Qt::blue), 0);
    module.GetItem(0)->ImgMergeAll(module.GetItem(0)->imgTiMu);
    // At zoom 100 resizing every image changes no size; page 0 was merged, so it is compared by
    // its single-layer size.
    module.RunTool(InputTool::ResizeAllImages); // zoom 100: nothing
    EXPECT_EQ(module.GetItem(0)->imgTiMu->image().size(), QSize(200, 100));
    EXPECT_EQ(module.GetItem(1)->imgTiMu->image().flattenedCopy().size(), QSize(81, 41));

    // Moving the zoom bar also sets the zoom spin box and the zoom of the current picture.
    module.zoomBarTool->setValue(50);
    EXPECT_EQ(module.spinEdtZoom->value(), 50);
    EXPECT_EQ(module.CurItem()->imgTiMu->zoom(), 50.0);
    // At 50 % the 200x100 picture becomes 100x50. Afterwards both the spin box and the view's zoom
    // go back to 100, so a second run would not shrink the pictures again.
    module.RunTool(InputTool::ResizeAllImages); // every picture of every question by 50 %, halves to even
    EXPECT_EQ(module.GetItem(0)->imgTiMu->image().size(), QSize(100, 50));
    // Halves are rounded down: 81 / 2 = 40.5 gives 40, and 41 / 2 = 20.5 gives 20.
    EXPECT_EQ(module.GetItem(1)->imgTiMu->image().size(), QSize(40, 20)); // 40.5 → 40, 20.5 → 20
    EXPECT_EQ(module.spinEdtZoom->value(), 100);
    EXPECT_EQ(module.CurItem()->imgTiMu->zoom(), 100.0);

    // "更改图片尺寸": the current question's picture by its own zoom.
    module.spinEdtZoom->setValue(200);
    // Resizing the current images uses the spin box's 200 on page 1 only, so its 40x20 picture
    // becomes 80x40, and the zoom bar is reset to 100 afterwards.
    module.RunTool(InputTool::ResizeCurrentImages);
    EXPECT_EQ(module.CurItem()->imgTiMu->image().size(), QSize(80, 40));
    EXPECT_EQ(module.zoomBarTool->value(), 100);
}

TEST_F(ModuleTest, PastePrefersAPictureThenTextThenObjects) {
    module.CaptureBMP(piece(100, 100, Qt::white), 0);
    TfraCuoTi* item = module.CurItem();
    item->ImgMergeAll(item->imgTiMu);
    // With a picture on the clipboard, pasting adds it as a new layer on top of the merged
    // picture.
    QApplication::clipboard()->setImage(piece(30, 20, Qt::red));
    module.RunTool(InputTool::Paste);
    EXPECT_EQ(item->imgTiMu->image().layerCount(), 2);
    item->ImgMergeAll(item->imgTiMu);
    // Setting text replaces the clipboard's picture, and pasting then creates one text object with
    // that text.
    QApplication::clipboard()->setText(QStringLiteral("贴上的文字"));
    module.RunTool(InputTool::Paste);
    ASSERT_EQ(item->imgTiMu->image().objectCount(), 1);
    EXPECT_EQ(item->imgTiMu->image().objects()[0].text, "贴上的文字");
}

TEST_F(ModuleTest, APageSaysWhenItHasUnsavedChangesAndClosingItOffersToSave) {
    module.CaptureBMP(piece(40, 40, Qt::red), 0);
    TfraCuoTi* item = module.CurItem();
    EXPECT_TRUE(item->isModified());
    // After saving, the page no longer counts as modified.
    item->Save(IniOptions().ConstCurMuLuID);
    EXPECT_FALSE(item->isModified());
    // The tab caption is polled through the event loop until it loses its mark; it is not awaited
    // as a direct result of the save.
    EXPECT_TRUE(QTest::qWaitFor([this] { return tabTexts() == QStringList({"题目1"}); }));

    // Typing marks the page; typing the old text back leaves nothing to save.
    item->txtEdtDescription->setText(QStringLiteral("改过的描述"));
    EXPECT_TRUE(item->isModified());
    EXPECT_TRUE(QTest::qWaitFor([this] { return tabTexts() == QStringList({"题目1 *"}); }));
    // The stored description is read back so that it can be typed again.
    const QString before =
        OpenQuery("select Description from TiMu where TiMuID=?", {item->TiMuID()})->text("Description");
    item->txtEdtDescription->setText(before);
    // Typing the stored text back clears the modified state, which shows that the page is compared
    // with its stored values and not merely with whether anything was typed.
    EXPECT_FALSE(item->isModified());
    item->txtEdtDescription->setText(QStringLiteral("改过的描述"));

    // "保存" on closing writes the stored question in place, without asking where it goes.
    const QString id = item->TiMuID();
    // Answering the close question with Save writes the stored question in place. No save dialog
    // opens, or its class name would appear among the recorded texts.
    modals.answerBoxes(QMessageBox::Save);
    module.pcInputCanClose(0);
    EXPECT_EQ(modals.texts, QStringList({"关闭本题？未保存的修改将丢失。"}));
    EXPECT_EQ(module.pageCount(), 0);
    EXPECT_EQ(OpenQuery("select Description from TiMu where TiMuID=?", {id})->text("Description"),
              "改过的描述");

    // A page without changes asks only whether to close it.
    modals.texts.clear();
    // Reopening the stored question by its ID gives a page with no changes and no mark on its tab.
    module.CreateCuoTi(id);
    EXPECT_FALSE(module.CurItem()->isModified());
    EXPECT_EQ(tabTexts(), QStringList({"题目1"}));
    modals.answerBoxes(QMessageBox::No);
    module.pcInputCanClose(0);
    // The question asked for an unchanged page is the short one, without the warning, and the
    // answer No keeps the page open.
    EXPECT_EQ(modals.texts, QStringList({"关闭本题？"}));
    EXPECT_EQ(module.pageCount(), 1);
}

TEST_F(ModuleTest, SaveAllOfStoredQuestionsAsksNoDestination) {
    changeAStoredQuestion();
    // Only one modal window is answered. If the save dialog opened, it would be recorded as a
    // class name, and the success message would not be the only text.
    modals.answerBoxes(QMessageBox::Ok);
    module.actSaveAll->trigger();
    EXPECT_EQ(modals.texts, QStringList({"保存成功！"}));
    // The popup start and end events each fire once around the whole action.
    EXPECT_EQ(popupStarts, 1);
    EXPECT_EQ(popupEnds, 1);
    EXPECT_EQ(
        OpenQuery("select TiXing from TiMu where TiMuID=?", {module.CurItem()->TiMuID()})->text("TiXing"),
        "改过");
}

// A database error inside 保存全部 ends the action with its message in the error box; it does not
// leave the slot (with a trigger() the caller would get it) and the popup frame is closed.
// The pupil cancels at a question the library changed too: 保存全部 ends there, without its
// message, and the pages after it stay unsaved.
TEST_F(ModuleTest, CancellingAtAQuestionTheLibraryChangedTooEndsSaveAllThere) {
    changeAStoredQuestion();
    TfraCuoTi* first = module.CurItem();
    // The database row is changed behind the open page, so the page's change to the question type
    // and the stored one now differ.
    ExecSQL("update TiMu set TiXing = '题库改的' where TiMuID = ?", {first->TiMuID()});
    module.CaptureBMP(piece(30, 30, Qt::blue), 0);
    TfraCuoTi* second = module.CurItem();
    second->Save(QStringLiteral("DIR-X"));
    // The second question is saved and then changed, so save-all would have to write its new
    // level.
    second->setLevel(9);
    // Cancel answers the conflict question about the first question.
    modals.answerBoxes(QMessageBox::Cancel);
    module.actSaveAll->trigger();
    EXPECT_EQ(modals.texts,
              QStringList({"题目在题库中也被修改过（题型），与本页的修改不同。\n要保留哪一份？"}));
    // The first question keeps the value that was written to the database directly.
    EXPECT_EQ(OpenQuery("select TiXing from TiMu where TiMuID=?", {first->TiMuID()})->text("TiXing"),
              "题库改的");
    // Save-all stopped before the second question, so its new level never reached the database.
    EXPECT_NE(
        OpenQuery("select ChuCuo from TiMu where TiMuID=?", {second->TiMuID()})->field("ChuCuo").toInt(), 9);
    // Both pages keep their unsaved state.
    EXPECT_TRUE(first->isModified());
    EXPECT_TRUE(second->isModified());
}

TEST_F(ModuleTest, SaveAllThatFailsInTheDatabaseShowsTheErrorAndEndsTheAction) {
    changeAStoredQuestion();
    // Renaming the table makes every write to TiMu fail inside the save.
    dm.conMain.exec(QStringLiteral("alter table TiMu rename to TiMu_gone"));
    modals.answerBoxes(QMessageBox::Ok);
    // The failure must not escape the action's trigger.
    EXPECT_NO_THROW(module.actSaveAll->trigger());
    ASSERT_EQ(modals.texts.size(), 1);
    // The single message box carries the database error, whose text names the missing table.
    EXPECT_TRUE(modals.texts[0].contains(QStringLiteral("TiMu"))) << qPrintable(modals.texts[0]);
    EXPECT_EQ(popupStarts, 1);
    EXPECT_EQ(popupEnds, 1);
}

TEST_F(ModuleTest, SaveAllWithoutADestinationWritesNothing) {
    module.CaptureBMP(piece(40, 40, Qt::red), 0);
    const int before = rows("select * from TiMu");
    // A new question makes save-all open the save dialog. The handler registers an answer for the
    // message box that follows and then cancels the dialog.
    WhenModalOpens([this](QWidget* w) {
        ASSERT_NE(qobject_cast<TfrmSaveOptions*>(w), nullptr);
        modals.answerBoxes(QMessageBox::Ok);
        qobject_cast<TfrmSaveOptions*>(w)->btnCancel->click();
    });
    module.actSaveAll->trigger();
    // Cancelling the destination ends in the failure message that asks for a directory.
    EXPECT_EQ(modals.texts, QStringList({"保存没有成功！\n请指定要保存的目录！"}));
    // No row is added, and the question remains unstored.
    EXPECT_EQ(rows("select * from TiMu"), before);
    EXPECT_FALSE(module.CurItem()->Exist());
}

TEST_F(ModuleTest, SaveAsIntoTheQuestionsOwnDirectoryIsRefusedAndElsewhereCopies) {
    module.CaptureBMP(piece(40, 40, Qt::red), 0);
    const QString dir = IniOptions().ConstCurMuLuID; // the starter directory, focused on opening
    module.CurItem()->Save(dir);
    const int before = rows("select * from TiMu");
    // The handler registers an answer for the message box first and then confirms the save dialog
    // with the directory it has focused, which is the question's own directory.
    auto chooseFocused = [this] {
        WhenModalOpens([this](QWidget* w) {
            modals.answerBoxes(QMessageBox::Ok);
            qobject_cast<TfrmSaveOptions*>(w)->btnOK->click();
        });
    };
    chooseFocused();
    module.actSaveAsItem->trigger();
    // Saving a copy into the directory that already holds the question is refused with a message
    // and adds no row.
    EXPECT_EQ(modals.texts, QStringList({"当前题目在选取目录中已经存在，无法另存！"}));
    EXPECT_EQ(rows("select * from TiMu"), before);

    // Into another directory: a copy under a new ID, without a message.
    const QString other = NewID();
    // A second directory is created and made the current one in the options, so the save dialog
    // focuses it instead.
    ExecSQL("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?, '-1', ?, '另一个')",
            {other, IniOptions().ConstCurFenLeiID});
    IniOptions().ConstCurMuLuID = other;
    modals.texts.clear();
    // No message box is answered this time, because a copy into another directory shows none.
    WhenModalOpens([](QWidget* w) { qobject_cast<TfrmSaveOptions*>(w)->btnOK->click(); });
    module.actSaveAsItem->trigger();
    // The copy is a new row in the other directory, and the total grows by exactly one.
    EXPECT_EQ(rows("select * from TiMu where JieGouID=?", {other}), 1);
    EXPECT_EQ(rows("select * from TiMu"), before + 1);
}

TEST_F(ModuleTest, OpenImageHandsThePathToTheViewerBetweenThePopupEvents) {
    QStringList events;
    module.OnPopupStart = [&] { events << "start"; };
    module.OnPopupEnd = [&] { events << "end"; };
    // This hook stands in for the file dialog; recording its call shows that it runs between the
    // popup events.
    module.ChooseImageFile = [&] {
        events << "dialog";
        return QStringLiteral("/tmp/题目 1.png");
    };
    module.actOpenFile->trigger();
    // Start, dialog and end come in this order, exactly once each.
    EXPECT_EQ(events, QStringList({"start", "dialog", "end"}));
    EXPECT_EQ(viewer.paths, QStringList({"/tmp/题目 1.png"}));
    EXPECT_EQ(module.pageCount(), 0);                 // the picture is not loaded here
    // The directory of the chosen file is stored as the starting point for the next dialog.
    EXPECT_EQ(IniOptions().ConstCurImageDir, "/tmp"); // the next dialog starts there

    // An empty choice sends nothing to the viewer.
    module.ChooseImageFile = [] { return QString(); };
    module.actOpenFile->trigger();
    EXPECT_EQ(viewer.paths.size(), 1);
}

TEST_F(ModuleTest, TextRecognitionNeedsAQuestion) {
    int calls = 0;
    module.OnOCR = [&] { ++calls; };
    // Without a page there is no picture to recognise, so a message box appears and the
    // recognition hook is not called.
    modals.answerBoxes(QMessageBox::Ok);
    module.actOCR->trigger();
    EXPECT_EQ(modals.texts, QStringList({"没有可识别的图片！"}));
    module.CaptureBMP(piece(40, 40, Qt::red), 0);
    // With a question open, the recognition hook runs once.
    module.actOCR->trigger();
    EXPECT_EQ(calls, 1);
}

TEST_F(ModuleTest, FieldsRaiseTheParameterEventsAndTheHandSwitchMovesThePanel) {
    int set = 0, exit = 0;
    module.OnSetParam = [&] { ++set; };
    module.OnExitSetParam = [&] { ++exit; };
    // The module is made the active window first, because focus changes between its fields are
    // checked next.
    QApplication::setActiveWindow(&module);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&module));
    // Focusing the line width raises the set event once. Moving to the font size raises the exit
    // event for the line width and the set event for the font size, which gives 2 and 1.
    module.barItemLineWidth->setFocus();
    module.barItemFontSize->setFocus();
    EXPECT_EQ(set, 2);
    EXPECT_EQ(exit, 1);

    // The hand switch moves the tool panel from the second position of the splitter to the first
    // and stores the choice.
    EXPECT_EQ(module.splitterInput->indexOf(module.pcTool), 1);
    module.barItemHand->setChecked(true);
    EXPECT_EQ(module.splitterInput->indexOf(module.pcTool), 0);
    EXPECT_TRUE(IniOptions().ParamLeftHand);
    // The first argument becomes the eraser width, and true selects pen colour index 1.
    module.applyToolSettings(12, 3, 20, true);
    EXPECT_EQ(module.barItemXiangPiWidth->value(), 12);
    EXPECT_EQ(module.barItemPenColor->currentIndex(), 1);

    // The actions the main window's keys reach by name, with their captions and tags.
    EXPECT_EQ(module.actionNamed("actTool_PiaoUnsel")->text(), "漂白未选区域");
    EXPECT_EQ(module.actionNamed("actTool_PiaoUnsel")->iconText(), "漂白未选");
    EXPECT_EQ(module.actionNamed("actTool_BoldFont")->data().toInt(), 22);
    EXPECT_EQ(module.actionNamed("actCaptureCAnnex")->data().toInt(), 5);
    EXPECT_EQ(module.actionNamed("actCaptureCAnnex")->text(), "拼接到附加内容（Ctrl+F5）");
    for (const char* name :
         {"actSaveAll", "actSaveAsItem", "actClearAll", "actOpenFile", "actImportFile", "actOCR",
          "actTool_SelRegion", "actTool_ObjPaste", "actTool_ObjCopy", "actTool_Undo", "actTool_Redo"})
        EXPECT_NE(module.actionNamed(name), nullptr) << name;
    // Minimising while capturing is on by default.
    EXPECT_TRUE(module.barItemCaptureMinimize->isChecked());
}

// Each tool's name stands for its own action, caption and tag, and runs its own tool: a renumbered
// or swapped name fails here.
TEST_F(ModuleTest, EachToolNameIsItsActionOnThePanel) {
    using T = InputTool;
    // One row per tool, giving its tag, action name, caption and button text, and the editor state
    // it arms where it arms one.
    struct Row {
        InputTool tool;
        int tag;
        const char* action;
        const char* caption;
        const char* button;                 // null: the button reads the caption
        std::optional<TOTState> armedState; // the editor's state once the tool runs on a fresh picture
    };
    const Row rows[] = {
        {T::BleachAll, 0, "actTool_PiaoBaiAll", "漂白全部", nullptr, {}},
        {T::DrawCoverBox, 1, "actTool_DangBan", "绘制挡板", nullptr, otDraw_Ractangle},
        {T::Eraser, 2, "actTool_XiangPi", "橡皮工具", nullptr, otEraser},
        {T::Crop, 3, "actTool_Crop", "裁剪工具", nullptr, otSel_Crop},
        {T::Undo, 4, "actTool_Undo", "撤消", nullptr, {}},
        {T::Redo, 5, "actTool_Redo", "重做", nullptr, {}},
        {T::BleachCurrentPicture, 6, "actTool_PiaoBaiCur", "漂白当前", nullptr, {}},
        {T::BleachSelection, 7, "actTool_PiaoBaiSel", "漂白选区", nullptr, otSel_PiaoBai},
        {T::BleachUnselected, 8, "actTool_PiaoUnsel", "漂白未选区域", "漂白未选", otSelInverse_PiaoBai},
        {T::SelectObjects, 9, "actTool_ObjSel", "选取物件", nullptr, {}},
        {T::DeleteSelectedObjects, 10, "actTool_ObjDel", "删除所选", nullptr, {}},
        {T::DrawLine, 11, "actTool_ObjLine", "绘制直线", nullptr, otDraw_Line},
        {T::DrawArrow, 12, "actTool_ObjArrow", "绘制箭头", nullptr, otDraw_Arrow},
        {T::DrawCurve, 13, "actTool_ObjPolyline", "绘制曲线", nullptr, otDraw_Polyline},
        {T::DrawText, 14, "actTool_ObjText", "绘制文字", nullptr, otText},
        {T::ResizeCurrentImages, 15, "actTool_ChangeSize", "更改图片尺寸", nullptr, {}},
        {T::ResizeAllImages, 16, "actTool_ChangeAllSize", "按此比例更改所有图片尺寸", nullptr, {}},
        {T::CopyObjects, 17, "actTool_ObjCopy", "拷贝", nullptr, {}},
        {T::Paste, 18, "actTool_ObjPaste", "粘贴", nullptr, {}},
        {T::SelectLayers, 19, "actTool_SelLayer", "选层", nullptr, {}},
        {T::SelectRegion, 20, "actTool_SelRegion", "选区域", "选择", {}},
        {T::MergeLayers, 21, "actTool_MergeLayers", "合并层", nullptr, {}},
        {T::BoldFont, 22, "actTool_BoldFont", "加粗字体", nullptr, {}},
        {T::StraightenPage, 23, "actTool_StraightenPage", "拉直页面", nullptr, {}},
        {T::RemoveInk, 24, "actTool_RemoveInk", "去除笔迹", nullptr, {}},
    };
    // The table must have one row per tool, so a tool added without a row fails here.
    ASSERT_EQ(std::size(rows), std::size_t(InputToolCount));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.action);
        // Each tool's enum value equals its action's tag.
        EXPECT_EQ(int(r.tool), r.tag);
        QAction* a = module.toolAction(r.tool);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, module.actionNamed(r.action));
        EXPECT_EQ(a->data().toInt(), r.tag);
        EXPECT_EQ(a->text(), r.caption);
        EXPECT_EQ(a->iconText(), r.button ? r.button : r.caption);
        // Only the arming tools capture a fresh question, so each starts from an editor with no
        // tool and the state seen is the one this tool set.
        if (r.armedState) {
            module.CaptureBMP(piece(120, 80, Qt::white), 0); // a fresh question, no tool chosen
            module.RunTool(r.tool);
            EXPECT_EQ(module.CurItem()->State(), *r.armedState);
        }
    }

    // The panel's bars hold the buttons of the tools they name, in order.
    const std::pair<const char*, QStringList> bars[] = {
        {"擦除工具", {"漂白全部", "绘制挡板", "橡皮工具", "裁剪工具", "绘制直线", "绘制文字"}},
        {"常规工具栏", {"选择", "拷贝", "粘贴", "撤消", "重做"}},
        {"纸张工具", {"拉直页面", "去除笔迹"}},
        {"漂白工具", {"漂白当前", "漂白选区", "漂白未选", "加粗字体"}},
        {"层工具", {"选层", "合并层"}},
        {"物体工具", {"选取物件", "删除所选", "绘制曲线", "绘制箭头"}},
    };
    // The first six tool bars are checked in order, by title and by the button texts of their
    // actions.
    ASSERT_GE(module.toolBars.size(), int(std::size(bars)));
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        EXPECT_EQ(module.toolBars[int(i)]->windowTitle(), bars[i].first);
        QStringList buttons;
        for (QAction* a : module.toolBars[int(i)]->actions())
            buttons << a->iconText();
        EXPECT_EQ(buttons, bars[i].second) << bars[i].first;
    }
    // These two buttons are checked by their full action captions.
    EXPECT_EQ(module.btnToolChangeSize->defaultAction()->text(), "更改图片尺寸");
    EXPECT_EQ(module.btnTool_ChangeAllSize->defaultAction()->text(), "按此比例更改所有图片尺寸");
}

// A pupil's session: two questions captured, one joined, bleached, typed, saved into a directory.
TEST_F(ModuleTest, APupilCapturesBleachesTypesAndSavesTwoQuestions) {
    module.CaptureBMP(greyPage(300, 120), 0);
    // Tag 1 joins this 300x60 page below the 300x120 question, which gives the stored 300x180
    // picture.
    module.CaptureBMP(greyPage(300, 60), 1); // the rest of the question, from the next page
    TfraCuoTi* first = module.CurItem();
    // Reason and question type are typed into the combo boxes as committed Chinese input.
    typeChinese(first->cbbYuanYin->lineEdit(), QStringLiteral("题义不清"));
    typeChinese(first->cbbTiXing->lineEdit(), QStringLiteral("计算"));
    // A second question opens, and tag 2 gives it a 150x40 answer picture.
    module.CaptureBMP(greyPage(200, 90), 0);
    module.CaptureBMP(greyPage(150, 40), 2);
    TfraCuoTi* second = module.CurItem();
    typeChinese(second->cbbTiXing->lineEdit(), QStringLiteral("填空"));
    // Bleaching every picture of every question before the save is what makes the stored pictures
    // pure black and white.
    module.toolAction(InputTool::BleachAll)->trigger();

    // Save all: a new directory in the starter category, then OK, then the success message.
    WhenModalOpens([this](QWidget* w) {
        // The save dialog opens first. Each nested handler is registered before the click that
        // opens the next modal window: the directory dialog, then the save dialog again, then the
        // success box.
        auto* dialog = qobject_cast<TfrmSaveOptions*>(w);
        ASSERT_NE(dialog, nullptr);
        WhenModalOpens([this](QWidget* input) {
            auto* box = qobject_cast<TfrmMyInputBox*>(input);
            ASSERT_NE(box, nullptr);
            box->txtEdtContent->setText(QStringLiteral("函数错题"));
            // After the name is confirmed the save dialog is expected again, with the new
            // directory focused, and is confirmed with OK.
            WhenModalOpens([this](QWidget* again) {
                // Back in the save dialog with the new directory focused: confirm.
                auto* d = qobject_cast<TfrmSaveOptions*>(again);
                ASSERT_NE(d, nullptr);
                modals.answerBoxes(QMessageBox::Ok);
                d->btnOK->click();
            });
            box->btnOK->click();
        });
        // Adding a directory opens the input box that the handler above fills.
        dialog->btnAddDir->click();
    });
    module.actSaveAll->trigger();
    EXPECT_EQ(modals.texts, QStringList({"保存成功！"}));

    auto dir = OpenQuery("select * from JieGou where JieGou=?", {QStringLiteral("函数错题")});
    ASSERT_EQ(dir->recordCount(), 1);
    const QString dirId = dir->text("JieGouID");
    // Ordering by PosID returns the two questions in the order they were captured.
    auto q = OpenQuery("select * from TiMu where JieGouID=? order by PosID", {dirId});
    ASSERT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->text("TiMuID"), first->TiMuID());
    EXPECT_EQ(q->text("BeiZhu"), "题义不清");
    EXPECT_EQ(q->text("TiXing"), "计算");
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(q->field("Pic_TiMu").toByteArray()));
    // The stored question picture is the joined one, and bleaching left it purely black and white.
    EXPECT_EQ(stored.size(), QSize(300, 180)); // the joined picture
    EXPECT_TRUE(blackAndWhite(stored));
    // The first question got no answer capture, so nothing is stored for its answer picture.
    EXPECT_TRUE(q->field("Pic_DaAn").isNull());
    q->next();
    EXPECT_EQ(q->text("TiXing"), "填空");
    ASSERT_TRUE(stored.loadFromData(q->field("Pic_DaAn").toByteArray()));
    EXPECT_EQ(stored.size(), QSize(150, 40));
    // Both pages now exist in the database and remain open.
    EXPECT_TRUE(first->Exist() && second->Exist());
    EXPECT_EQ(module.pageCount(), 2); // the tabs stay open
}

TEST_F(ModuleTest, UndoAndRedoAreEnabledAsTheHistoryAllows) {
    QAction* undo = module.toolAction(InputTool::Undo);
    QAction* redo = module.toolAction(InputTool::Redo);
    // With no page open, undo is disabled.
    EXPECT_FALSE(undo->isEnabled());
    module.CaptureBMP(greyPage(200, 100), 0);
    TfraCuoTi* item = module.CurItem();
    // The captured picture has the keyboard, so that key 1 bleaches it rather than typing somewhere.
    EXPECT_EQ(module.window()->focusWidget(), item->imgTiMu);
    // The flattened picture is kept so that an undo can be compared against it pixel for pixel.
    const QImage captured = item->imgTiMu->image().flattenedCopy();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Bleaching the current picture enables both the module's undo and the page's own undo.
    module.RunTool(InputTool::BleachCurrentPicture);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(item->actUndo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // A single undo restores the captured pixels, so the whole bleach was recorded as one step.
    undo->trigger(); // one press takes the whole bleach back
    EXPECT_EQ(item->imgTiMu->image().flattenedCopy(), captured);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_TRUE(item->actRedo->isEnabled());

    // The answer picture has no history of its own yet; a text page has none at all.
    item->pcCuoTiItems->setCurrentWidget(item->tsImgDaAn);
    // The module's undo and redo follow whichever picture is current: the answer has no history,
    // the question has its redo, and a text page has neither.
    EXPECT_FALSE(redo->isEnabled());
    item->pcCuoTiItems->setCurrentWidget(item->tsImgTiMu);
    EXPECT_TRUE(redo->isEnabled());
    item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu);
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(ModuleTest, DeletingObjectsAsksFirst) {
    module.CaptureBMP(piece(200, 100, Qt::white), 0);
    TfraCuoTi* item = module.CurItem();
    LayeredImage& img = item->imgTiMu->image();
    // Flattening first leaves the cover box drawn next as the only object.
    img.flatten();
    module.RunTool(InputTool::DrawCoverBox);
    // The cover box is placed from (10, 10) to (60, 60) and then selected by its handle.
    item->imgTiMu->placeObject(QPointF(10, 10), QPointF(60, 60));
    ASSERT_EQ(img.objectCount(), 1);
    img.selectObject(img.objects().first().handle);

    // Answering No to the delete question keeps the object; answering Yes removes it.
    modals.answerBoxes(QMessageBox::No);
    module.RunTool(InputTool::DeleteSelectedObjects);
    EXPECT_EQ(modals.texts, QStringList({"确定要删除当前所选吗？"}));
    EXPECT_EQ(img.objectCount(), 1);
    modals.answerBoxes(QMessageBox::Yes);
    module.RunTool(InputTool::DeleteSelectedObjects);
    EXPECT_EQ(img.objectCount(), 0);
}

// A text box on the picture still being typed keeps its text through whatever comes next.
TEST_F(ModuleTest, AnOpenTextBoxIsCommittedFirst) {
    // A directory row is created so that the save case has a destination.
    const QString dir = NewID();
    ExecSQL("insert into JieGou (JieGouID, JieGou, PID, FenLeiID) values (?,?,?,?)", {dir, "d", "-1", "f"});
    struct Case {
        const char* what;
        std::function<void(TfraCuoTi*)> next;
        // True when the typed text must survive as a text object; false when it must end up drawn
        // into the pixels.
        bool staysAnObject; // else the text is drawn into the picture
    };
    const Case cases[] = {
        {"save", [&dir](TfraCuoTi* item) { item->Save(dir); }, false},
        {"bleach", [this](TfraCuoTi*) { module.RunTool(InputTool::BleachCurrentPicture); }, false},
        {"page change", [](TfraCuoTi* item) { item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu); }, true},
        {"tool change", [this](TfraCuoTi*) { module.RunTool(InputTool::DrawLine); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on a freshly captured white question whose layers are flattened.
        module.CaptureBMP(piece(300, 150, Qt::white), 0);
        TfraCuoTi* item = module.CurItem();
        ImageView* view = item->imgTiMu;
        view->image().flatten();
        module.RunTool(InputTool::DrawText);
        // Placing the text tool's object opens an editor: a QPlainTextEdit inside the view's
        // viewport, which receives "ab".
        const int handle = view->placeObject(QPointF(20, 20), QPointF(220, 80));
        ASSERT_TRUE(view->isEditingText());
        auto* box = view->viewport()->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(box);
        box->setFocus();
        QTest::keyClicks(box, "ab");
        const QImage blank = piece(300, 150, Qt::white);

        // Whatever comes next, no text editor may remain open.
        c.next(item);
        EXPECT_FALSE(view->isEditingText()); // no box left open to type into nowhere
        if (c.staysAnObject) {
            ASSERT_TRUE(view->image().object(handle));
            EXPECT_EQ(view->image().object(handle)->text, "ab");
        } else {
            EXPECT_EQ(view->image().objectCount(), 0);
            // Both pictures are converted to one format first, because QImage equality also
            // compares formats. The picture must then differ from blank white, which shows that
            // the text was drawn into the pixels.
            EXPECT_NE(view->image().flattenedCopy().convertToFormat(QImage::Format_RGB32),
                      blank.convertToFormat(QImage::Format_RGB32));
        }
    }
}

// The reason box takes only listed reasons: typed text becomes the listed reason it begins, or
// nothing; a stored question's reason that the list no longer holds stays until it is changed.
TEST_F(ModuleTest, AReasonIsStoredAsAListedOneAndAStoredUnlistedOneStays) {
    module.CaptureBMP(piece(40, 40, Qt::red), 0);
    TfraCuoTi* item = module.CurItem();
    QLineEdit* reason = item->cbbYuanYin->lineEdit();
    // A typed beginning of a listed reason becomes that reason in full.
    typeChinese(reason, QStringLiteral("概念"));
    EXPECT_EQ(item->YuanYin(), "概念不清");
    reason->clear();
    // Text that begins no listed reason leaves the reason empty.
    typeChinese(reason, QStringLiteral("粗心大意"));
    EXPECT_EQ(item->YuanYin(), "");

    // A reason set in code is kept even though it is not listed, and saving stores it in the
    // BeiZhu column.
    item->setYuanYin(QStringLiteral("旧原因"));
    EXPECT_EQ(item->YuanYin(), "旧原因");
    item->Save(IniOptions().ConstCurMuLuID);
    EXPECT_EQ(OpenQuery("select BeiZhu from TiMu where TiMuID=?", {item->TiMuID()})->text("BeiZhu"),
              "旧原因");
}

namespace {
// The panel's button of a tool's action.
QToolButton* buttonOf(const TfraModuleInput& module, QAction* action) {
    // Searches the normal tool page for the button whose default action is the given one, and
    // returns null if none is there.
    for (QToolButton* b : module.tsToolNormal->findChildren<QToolButton*>())
        if (b->defaultAction() == action)
            return b;
    return nullptr;
}
} // namespace

TEST_F(ModuleTest, EachToolButtonNamesItsKeyInItsTooltipAndHasAnIcon) {
    using T = InputTool;
    // The tooltip is the caption followed by the key in full-width brackets; a tool without a key
    // shows only its caption.
    const std::pair<InputTool, const char*> rows[] = {
        {T::BleachCurrentPicture, "漂白当前（`）"},
        {T::BleachAll, "漂白全部（1）"},
        {T::DrawCoverBox, "绘制挡板（2）"},
        {T::Eraser, "橡皮工具（3）"},
        {T::Crop, "裁剪工具（4）"},
        {T::DrawLine, "绘制直线（5）"},
        {T::DrawText, "绘制文字（6）"},
        {T::Undo, "撤消（Ctrl+Z）"},
        {T::Redo, "重做（Shift+Z）"},
        {T::CopyObjects, "拷贝（Ctrl+C）"},
        {T::Paste, "粘贴（Ctrl+V）"},
        {T::SelectRegion, "选区域（Ctrl+A）"},
        {T::BleachUnselected, "漂白未选区域"}, // no key: the caption alone
        {T::DrawArrow, "绘制箭头"},
        {T::MergeLayers, "合并层"},
    };
    for (const auto& [tool, tip] : rows) {
        QToolButton* button = buttonOf(module, module.toolAction(tool));
        ASSERT_NE(button, nullptr) << tip;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip));
    }
    // Every tool's icon must draw a shape. At 24x24 it needs more than 12 pixels with alpha above
    // 128, and fewer than three quarters of the 576 pixels, which is 432.
    for (const InputToolInfo& tool : InputTools()) {
        SCOPED_TRACE(tool.action);
        const QImage icon = module.toolAction(tool.tool)->icon().pixmap(24, 24).toImage();
        ASSERT_FALSE(icon.isNull());
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                drawn += qAlpha(icon.pixel(x, y)) > 128;
        EXPECT_GT(drawn, 12); // a shape, not an empty square
        EXPECT_LT(drawn, 24 * 24 * 3 / 4);
    }
}

TEST_F(ModuleTest, TheArmedToolStaysPressedUntilTheToolChangesOrEnds) {
    using T = InputTool;
    // These nine tools arm an editor state, so their buttons are checkable.
    const InputTool modes[] = {T::DrawCoverBox,    T::Eraser,           T::Crop,
                               T::BleachSelection, T::BleachUnselected, T::DrawLine,
                               T::DrawArrow,       T::DrawCurve,        T::DrawText};
    // Lists the tools whose actions are currently checked.
    auto checked = [this] {
        QList<InputTool> on;
        for (const InputToolInfo& tool : InputTools())
            if (module.toolAction(tool.tool)->isChecked())
                on << tool.tool;
        return on;
    };
    // Without a question no tool arms, so none stays pressed after a click.
    QTest::mouseClick(buttonOf(module, module.toolAction(T::DrawLine)), Qt::LeftButton);
    // With no question open, clicking leaves no tool checked.
    EXPECT_EQ(checked(), QList<InputTool>());

    module.CaptureBMP(piece(200, 120, Qt::white), 0);
    TfraCuoTi* item = module.CurItem();
    for (InputTool tool : modes) {
        QToolButton* button = buttonOf(module, module.toolAction(tool));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isCheckable());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(checked(), QList<InputTool>({tool})) << InfoOf(tool).caption;
        EXPECT_TRUE(button->isChecked());
        // The loop requires exactly one checked tool after each click, and the tool stays checked
        // after a second click.
        QTest::mouseClick(button, Qt::LeftButton); // a second click keeps the tool armed
        EXPECT_EQ(checked(), QList<InputTool>({tool})) << InfoOf(tool).caption;
    }
    // Moving layers or objects ends the drawing tool for the pupil, though the editor keeps its state.
    module.toolAction(T::SelectLayers)->trigger();
    // Selecting layers releases the checked button, while the editor keeps the text state armed
    // last in the loop.
    EXPECT_EQ(item->State(), otText);
    EXPECT_EQ(checked(), QList<InputTool>());
    module.toolAction(T::DrawLine)->trigger();
    EXPECT_EQ(checked(), QList<InputTool>({T::DrawLine}));
    module.toolAction(T::SelectObjects)->trigger();
    EXPECT_EQ(checked(), QList<InputTool>());
    module.toolAction(T::DrawCoverBox)->trigger();
    module.toolAction(T::Undo)->trigger(); // a step back keeps the tool
    // An undo leaves the armed tool checked, while selecting objects clears it.
    EXPECT_EQ(checked(), QList<InputTool>({T::DrawCoverBox}));
    // Bleaching everything is a one-shot action, so its action is not checkable.
    EXPECT_FALSE(module.toolAction(T::BleachAll)->isCheckable());

    // The editor leaving the mode by itself (Esc on the picture) releases the button.
    module.toolAction(T::DrawArrow)->trigger();
    EXPECT_EQ(checked(), QList<InputTool>({T::DrawArrow}));
    // When the editor clears its state directly, the checked button is released.
    item->ops().ClearAll();
    EXPECT_EQ(checked(), QList<InputTool>());

    // Each page shows its own tool.
    module.toolAction(T::Eraser)->trigger();
    // A new page shows no armed tool, and going back to page 0 shows its eraser again.
    module.CaptureBMP(piece(200, 120, Qt::white), 0);
    EXPECT_EQ(checked(), QList<InputTool>());
    module.pcInput->setCurrentIndex(0);
    EXPECT_EQ(checked(), QList<InputTool>({T::Eraser}));
    // Clearing every page leaves no tool checked.
    module.ClearAll();
    EXPECT_EQ(checked(), QList<InputTool>());
}

namespace {
// Whether a combo box shows its current text whole: drawn the same as by a copy wide enough.
bool showsItsTextWhole(QComboBox* box) {
    // Builds a copy of the combo box, 200 pixels wider, with the same icons, texts and current
    // index, so that its text cannot be cut.
    QComboBox wide(box->parentWidget());
    for (int i = 0; i < box->count(); ++i)
        wide.addItem(box->itemIcon(i), box->itemText(i));
    wide.setCurrentIndex(box->currentIndex());
    wide.resize(box->width() + 200, box->height());
    const QImage whole = wide.grab().toImage(), shown = box->grab().toImage();
    // The text ends where the ink of the wide copy ends, well before its drop-down button.
    const QRgb background = whole.pixel(whole.width() / 2, whole.height() / 2);
    int end = 0;
    for (int y = 3; y < whole.height() - 3; ++y)
        for (int x = 0; x < whole.width() / 2; ++x)
            if (whole.pixel(x, y) != background)
                end = std::max(end, x);
    // Text that ends at or past the real box's width cannot be shown whole.
    if (end >= shown.width())
        return false;
    // Up to that column, the real box must draw every pixel the same as the wide copy.
    for (int y = 3; y < whole.height() - 3; ++y)
        for (int x = 0; x <= end; ++x)
            if (whole.pixel(x, y) != shown.pixel(x, y))
                return false;
    return true;
}
} // namespace

TEST_F(ModuleTest, ThePenColourBoxShowsItsColourNamesWholeOnEachSkin) {
    // The style sheet is reset when the test leaves, even after a failed assertion, so later tests
    // run without a skin.
    const auto noSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    for (const char* skin : {"MetroWhite.skinres", "Metropolis.skinres", "MetropolisDark.skinres"}) {
        // Events are processed after each skin loads, before the box is grabbed.
        dm.LoadSkin(QString::fromLatin1(skin));
        QApplication::processEvents();
        for (int i : {0, 1}) {
            module.barItemPenColor->setCurrentIndex(i);
            EXPECT_TRUE(showsItsTextWhole(module.barItemPenColor)) << skin << " " << i;
        }
    }
}

namespace {
// Per row of a part of a widget, how many of its pixels stand out from the widget's background
// (its corner).
QList<int> standingOut(QWidget* widget, const QRect& part) {
    const QImage shot = widget->grab().toImage();
    // The widget's pixel at (1, 1) serves as its background, and a pixel stands out when its grey
    // differs from it by more than 90.
    const int background = qGray(shot.pixel(1, 1));
    QList<int> rows;
    // Rows with no standing-out pixel are left out, and pixels outside the grab are skipped. An up
    // arrow might give counts such as 1, 3, 5.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        int count = 0;
        for (int x = part.left(); x <= part.right(); ++x)
            if (shot.rect().contains(x, y))
                count += std::abs(qGray(shot.pixel(x, y)) - background) > 90;
        if (count > 0)
            rows << count;
    }
    return rows;
}
// Adds up the per-row counts from standingOut.
int sum(const QList<int>& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0);
}
} // namespace

TEST_F(ModuleTest, OnTheDarkSkinEveryControlOfThePanelStaysLegible) {
    dm.LoadSkin(QStringLiteral("MetropolisDark.skinres"));
    // Resets the style sheet when the test leaves, so the dark skin does not reach later tests.
    const auto lightAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QApplication::processEvents();

    // The icons take the skin's light text colour.
    const QImage icon = module.toolAction(InputTool::DrawCoverBox)->icon().pixmap(24, 24).toImage();
    // On the dark skin the centre pixel of the icon is light and almost opaque.
    EXPECT_GT(qGray(icon.pixel(12, 12)), 200);
    EXPECT_GT(qAlpha(icon.pixel(12, 12)), 200);

    // The spin boxes' arrows.
    QSpinBox* spin = module.barItemLineWidth;
    // The option is filled by hand so the style can report where the up and down arrows are drawn.
    QStyleOptionSpinBox spinOption;
    spinOption.initFrom(spin);
    spinOption.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    spinOption.frame = true;
    for (auto part : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect r = spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, part, spin);
        // An arrow: rows that widen towards its base, not a bar.
        const QList<int> rows = standingOut(spin, r.adjusted(2, 2, -2, -2));
        // The area of each arrow, inset by 2 pixels, needs at least three rows that stand out. The
        // up arrow must widen downwards by more than 2 pixels and the down arrow the other way.
        ASSERT_GE(rows.size(), 3) << part;
        if (part == QStyle::SC_SpinBoxUp)
            EXPECT_LT(rows.first() + 2, rows.last());
        else
            EXPECT_GT(rows.first(), rows.last() + 2);
    }
    // The sliders' handles.
    for (QSlider* slider :
         {module.barItemTrackBarBright, module.barItemtrackBarContrast, module.zoomBarTool}) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        // The handle's rectangle is worked out for the slider's current value.
        option.sliderPosition = option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        // At least a third of the handle's pixels must stand out from the slider's background.
        EXPECT_GE(sum(standingOut(slider, handle)), handle.width() * handle.height() / 3)
            << slider->objectName().toStdString();
    }
    // The black swatch of the pen colour has an outline.
    const QImage swatch = module.barItemPenColor->itemIcon(0).pixmap(14, 14).toImage();
    // On the 14x14 black swatch, the left edge is light enough to form an outline while the centre
    // stays black.
    EXPECT_GT(qGray(swatch.pixel(0, 7)), 100);
    EXPECT_EQ(qGray(swatch.pixel(7, 7)), 0);

    // The armed tool's button differs from the others.
    module.CaptureBMP(piece(200, 120, Qt::white), 0);
    // The line tool is armed on a fresh question; the text tool's button serves as the unarmed one
    // to compare with.
    module.toolAction(InputTool::DrawLine)->trigger();
    QToolButton* armed = buttonOf(module, module.toolAction(InputTool::DrawLine));
    QToolButton* idle = buttonOf(module, module.toolAction(InputTool::DrawText));
    const QImage a = armed->grab().toImage(), b = idle->grab().toImage();
    // At x = 2 on the middle row, the armed and idle buttons must differ in grey by more than 40.
    EXPECT_GT(std::abs(qGray(a.pixel(2, a.height() / 2)) - qGray(b.pixel(2, b.height() / 2))), 40);
}
