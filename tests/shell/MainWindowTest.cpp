// The main window as the pupil meets it: skin switch, details and Esc, the requests between modules,
// the frame around its dialogs, alerts and the key filter in front of the focused control.
#include "HotkeyLog.h"
#include "ReadyDatabase.h"
#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmSaveOptions.h"
#include "capture/TfrmSysParams.h"
#include "common/TestSupport.h"
#include "core/ColumnFilterProxy.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "export/TfraModuleExportLocal.h"
#include "export/TfrmExportOptions.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TfraModuleStat.h"
#include "library/TfraNav.h"
#include "library/TiMuListModel.h"
#include "ocr/TfraModuleOCR.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/AnswerOptions.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileControl.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include "export/TfraRTFDoc.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <cmath>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Closes and names every dialog that opens while it lives: a key that reached a command by
// mistake fails the test instead of leaving it waiting at that command's dialog.
class UnexpectedDialogs {
public:
    UnexpectedDialogs() : m_state(std::make_shared<State>()) { watch(m_state); }
    ~UnexpectedDialogs() { m_state->alive = false; }
    UnexpectedDialogs(const UnexpectedDialogs&) = delete;
    UnexpectedDialogs& operator=(const UnexpectedDialogs&) = delete;
    QStringList opened() const { return m_state->opened; }

private:
    struct State {
        bool alive = true;
        QStringList opened;
    };
    static void watch(const std::shared_ptr<State>& state) {
        WhenModalOpens(
            [state](QWidget* w) {
                if (!state->alive)
                    return; // another test's dialog: left to that test
                state->opened << QString::fromLatin1(w->metaObject()->className());
                watch(state);
                auto* box = qobject_cast<QMessageBox*>(w);
                QAbstractButton* button =
                    box ? (box->escapeButton() ? box->escapeButton() : box->buttons().value(0)) : nullptr;
                if (button)
                    button->click();
                else
                    w->close();
            },
            20000);
    }
    std::shared_ptr<State> m_state;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window.setHotkeyControl(&hotkeys); }
    void addQuestion(const QString& id) {
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID) values (?,?,?)", {id, "-1", id});
    }
    QString open() const { return window.tileCtrlMain->openDetailName(); }
    // Shows the window and gives the focus to a text box inside the module.
    QLineEdit* focusTextBoxIn(QWidget* module) {
        auto* box = new QLineEdit(module);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->show();
        box->setFocus();
        QApplication::processEvents();
        return box;
    }
    QAction* action(QWidget* module, const char* name) { return module->findChild<QAction*>(name); }
    // A stored question opened in the input module, the window shown and active.
    TfraCuoTi* questionOnScreen() {
        addQuestion("k1");
        window.BatchEdit({"k1"});
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window.fraModuleInput->CurItem();
    }
    // The same with a white question picture, the focus on it.
    TfraCuoTi* blankPictureOnScreen() {
        TfraCuoTi* item = questionOnScreen();
        if (!item)
            return nullptr;
        QImage paper(120, 80, QImage::Format_ARGB32_Premultiplied);
        paper.fill(Qt::white);
        item->imgTiMu->image().setImage(paper);
        item->pcCuoTiItems->setCurrentWidget(item->tsImgTiMu);
        item->imgTiMu->setFocus();
        QApplication::processEvents();
        return item;
    }
    // The action with what it normally runs taken off: these tests are about where keys go.
    QAction* quiet(QWidget* module, const char* name) {
        QAction* a = action(module, name);
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        return a;
    }

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    HotkeyLog hotkeys; // outlives the window, which releases the hotkeys when it goes
    TfrmQuireMain window;
};
} // namespace

TEST_F(MainWindowTest, ClosingWithAnUnsavedCaptureAsksFirst) {
    window.show();
    QImage capture(120, 60, QImage::Format_RGB32);
    capture.fill(Qt::darkBlue);
    window.fraModuleInput->CaptureBMP(capture, 0);
    QString asked;
    AnswerBox(QMessageBox::Cancel, &asked);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked, QStringLiteral("有题目还没有保存，是否保存？"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.fraModuleInput->pageCount(), 1);

    AnswerBox(QMessageBox::Discard);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, ClosingWithEverythingSavedAsksNothing) {
    window.show();
    bool asked = false;
    WhenModalOpens(
        [&asked](QWidget* w) {
            asked = true;
            w->close();
        },
        500);
    EXPECT_TRUE(window.close());
    QTest::qWait(600);
    EXPECT_FALSE(asked);
}

TEST_F(MainWindowTest, SkinSwitchCyclesThroughTheDarkAndLightSkins) {
    ASSERT_EQ(IniOptions().SystemSkin, "MetroWhite.skinres");
    EXPECT_EQ(window.tileActionItemBlackSkin->text(), "黑色皮肤");
    window.tileActionItemBlackSkin->click();
    EXPECT_EQ(IniOptions().SystemSkin, "MetropolisDark.skinres");
    EXPECT_EQ(window.tileActionItemBlackSkin->text(), "白色皮肤");
    QFile dark(folder.file("Custom/MetropolisDark.skinres"));
    ASSERT_TRUE(dark.open(QIODevice::ReadOnly));
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(dark.readAll()));
    window.tileActionItemBlackSkin->click();
    EXPECT_EQ(IniOptions().SystemSkin, "Metropolis.skinres");
    EXPECT_EQ(window.tileActionItemBlackSkin->text(), "黑色皮肤");
}

TEST_F(MainWindowTest, AMissingSkinFileKeepsSkinAndCaption) {
    ASSERT_TRUE(QFile::remove(folder.file("Custom/MetropolisDark.skinres")));
    QString shown;
    WhenModalOpens([&](QWidget* w) {
        shown = w->windowTitle();
        w->close();
    });
    window.tileActionItemBlackSkin->click();
    EXPECT_EQ(shown, "错误");
    EXPECT_EQ(IniOptions().SystemSkin, "MetroWhite.skinres");
    EXPECT_EQ(window.tileActionItemBlackSkin->text(), "黑色皮肤");
}

TEST_F(MainWindowTest, EscGoesBackAsEachModuleWants) {
    window.tileCtrlMain->tile("tileItemInput")->click();
    EXPECT_EQ(open(), "tileItemInput");
    EXPECT_TRUE(window.HandleShortcut(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(window.tileCtrlMain->isDetailOpen());
    EXPECT_FALSE(window.HandleShortcut(Qt::Key_Escape, Qt::NoModifier)); // the tiles keep Esc

    window.fraModuleInput->OnOCR(); // assigned when the input tile opened
    EXPECT_EQ(open(), "tileItemOCR");
    window.HandleShortcut(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(open(), "tileItemInput");

    window.ExportData({}, 0);
    window.HandleShortcut(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(open(), "tileItemList");
}

TEST_F(MainWindowTest, StatisticsTakeTheLibraryListAndEscReturnsToTheLibrary) {
    addQuestion("s1");
    addQuestion("s2");
    window.tileCtrlMain->tile("tileItemList")->click();
    dm.qryModule.setSql("select * from TiMu where TiMuID like ? order by PosID", {"s%"});
    dm.qryModule.open();
    window.fraModuleList->OnStat();
    EXPECT_EQ(open(), "tileItemStat");
    EXPECT_EQ(window.tileCtrlMain->detailControl("tileItemStat"), (QWidget*)window.fraModuleStat);
    EXPECT_NE(window.fraModuleList->parentWidget(), window.tileCtrlMain->detailHost()); // out of sight
    EXPECT_TRUE(dm.qryStat.active());
    EXPECT_EQ(dm.qryStat.recordCount(), 2);
    window.HandleShortcut(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(open(), "tileItemList");
    EXPECT_FALSE(dm.qryStat.active()); // closed with its page
    EXPECT_EQ(window.fraModuleList->parentWidget(), window.tileCtrlMain->detailHost());
    EXPECT_TRUE(window.fraModuleList->isVisibleTo(window.tileCtrlMain));
}

TEST_F(MainWindowTest, EditCurTiMuOpensAQuestionOnceAndBringsItsPageBack) {
    window.EditCurTiMu({}); // no list yet: nothing
    EXPECT_FALSE(window.tileCtrlMain->isDetailOpen());
    addQuestion("e1");
    addQuestion("e2");
    window.tileCtrlMain->tile("tileItemList")->click();
    dm.qryModule.setSql("select * from TiMu where TiMuID like ? order by PosID", {"e%"});
    dm.qryModule.open();
    QAction* edit = window.fraModuleList->fraList->actEditCurTiMu;
    edit->trigger();
    EXPECT_EQ(open(), "tileItemInput");
    dm.qryModule.next();
    edit->trigger();
    QTabWidget* pages = window.fraModuleInput->pcInput;
    ASSERT_EQ(pages->count(), 2);
    dm.qryModule.first();
    edit->trigger(); // already open: its page comes to the front, no second page
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(window.fraModuleInput->CurItem()->TiMuID(), "e1");
}

// A question open in 录入错题 gets a higher level in the library; Ctrl+S on its page must not put
// the old level back, and writes what the pupil changed there.
TEST_F(MainWindowTest, CtrlSKeepsTheLevelTheLibraryRaisedWhileTheQuestionWasOpen) {
    ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo, TiXing) values (?,?,?,?,?)",
            {"lv", IniOptions().ConstCurMuLuID, "lv", 2, "选择题"});
    const auto stored = [](const char* column) {
        return OpenQuery("select * from TiMu where TiMuID = 'lv'")->field(QString::fromLatin1(column));
    };
    const auto tickInLibrary = [this] {
        auto& rows = window.fraModuleList->fraList->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.index(r, TiMuListModel::colTiMuID).data().toString() == "lv")
                rows.setData(rows.index(r, TiMuListModel::colSel), Qt::Checked, Qt::CheckStateRole);
        ASSERT_EQ(window.fraModuleList->fraList->CheckedIDs(false), QStringList({"lv"}));
    };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // In the library: tick it and 编辑 it, which opens its page in 录入错题.
    window.tileCtrlMain->tile("tileItemList")->click();
    tickInLibrary();
    window.fraModuleList->actBatch_Edit->trigger();
    ASSERT_EQ(open(), "tileItemInput");
    TfraCuoTi* item = window.fraModuleInput->CurItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->Level(), 2);
    item->setTiXing("填空题"); // the pupil's own change on the page

    // Back in the library: 提高层级.
    window.tileCtrlMain->closeDetail();
    window.tileCtrlMain->tile("tileItemList")->click();
    tickInLibrary();
    window.fraModuleList->actBatch_IncLvl->trigger();
    ASSERT_EQ(stored("ChuCuo").toInt(), 3);

    // Back on the page: Ctrl+S.
    window.tileCtrlMain->closeDetail();
    window.tileCtrlMain->tile("tileItemInput")->click();
    ASSERT_EQ(window.fraModuleInput->CurItem(), item);
    item->txtEdtDescription->setFocus();
    QApplication::processEvents();
    QString said;
    AnswerBox(QMessageBox::Ok, &said);
    QTest::keyClick(item->txtEdtDescription, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(said, QStringLiteral("保存成功！"));
    EXPECT_EQ(stored("ChuCuo").toInt(), 3);
    EXPECT_EQ(stored("TiXing").toString(), QStringLiteral("填空题"));
    EXPECT_EQ(item->Level(), 3); // the page shows the library's level now
    EXPECT_FALSE(item->isModified());
}

TEST_F(MainWindowTest, AFailingBatchStillShowsTheInputModuleAgain) {
    addQuestion("b1");
    addQuestion("b2");
    window.tileCtrlMain->tile("tileItemList")->click();
    window.fraModuleList->OnBatchProcess({"b1"});
    ASSERT_EQ(window.fraModuleInput->pageCount(), 1);
    dm.conMain.exec("alter table TiMu rename to TiMu_gone"); // the next question cannot be read
    EXPECT_ANY_THROW(window.fraModuleList->OnBatchProcess({"b1", "b2"}));
    EXPECT_EQ(open(), "tileItemInput");
    EXPECT_TRUE(window.fraModuleInput->isVisibleTo(window.tileCtrlMain));
    EXPECT_TRUE(window.fraModuleInput->FindTiMu("b1")); // the page before the failure stays
}

TEST_F(MainWindowTest, TheWorkspaceGetsTheJobAndFreesItsDocumentWhenLeft) {
    window.ExportData({"x1", "x2"}, 0x3);
    EXPECT_EQ(open(), "tileItemExport");
    TfraModuleExportLocal& ws = *window.fraModuleExportLocal;
    ASSERT_EQ(ws.docCount(), 1);
    ASSERT_TRUE(ws.CurrentDoc());
    // Unknown IDs still get their number lines, with row number 0.
    EXPECT_TRUE(ws.CurrentDoc()->CurRVEdit()->toPlainText().startsWith("1.(编号：0)"));
    EXPECT_TRUE(ws.pcExport->isVisibleTo(&ws));
    ASSERT_TRUE(ws.OnDocCleared);
    window.tileCtrlMain->closeDetail();
    EXPECT_EQ(ws.docCount(), 0);
}

TEST_F(MainWindowTest, ModuleEventsAreWiredWhenTheirTilesOpen) {
    window.tileCtrlMain->tile("tileItemInput")->click();
    TfraModuleInput& input = *window.fraModuleInput;
    EXPECT_TRUE(window.InputInitialized);
    input.OnSetParam();
    EXPECT_TRUE(window.SettingParam);
    input.OnExitSetParam();
    EXPECT_FALSE(window.SettingParam);
    {
        TfraModuleBase::PopupGuard popup(input);
        EXPECT_EQ(hotkeys.calls, QStringList({"unregister"}));
    }
    EXPECT_EQ(hotkeys.calls, QStringList({"unregister", "register"}));

    QList<int> tags;
    window.OnCapture = [&](int tag) { tags << tag; };
    for (QAction* a : {input.actCaptureTiMu, input.actCaptureCTiMu, input.actCaptureDaAn,
                       input.actCaptureCDaAn, input.actCaptureAnnex, input.actCaptureCAnnex})
        a->trigger();
    EXPECT_EQ(tags, QList<int>({0, 1, 2, 3, 4, 5}));
}

TEST_F(MainWindowTest, DialogsReleaseHotkeysAndHideTheTilesUntilTheyEndEvenOnError) {
    bool hiddenDuring = false;
    window.OnBackup = [&] {
        hiddenDuring = !window.tileCtrlMain->isVisibleTo(&window);
        throw AppError("备份失败");
    };
    // The error stays inside the tile's action and is shown there.
    QString shown;
    AnswerBox(QMessageBox::Ok, &shown);
    EXPECT_NO_THROW(window.tileCtrlMain->tile("tileItemBackup")->click());
    EXPECT_EQ(shown, "备份失败");
    EXPECT_TRUE(hiddenDuring);
    EXPECT_TRUE(window.tileCtrlMain->isVisibleTo(&window));
    EXPECT_EQ(hotkeys.calls, QStringList({"unregister", "register"}));

    int mergeTag = -1;
    window.OnMerge = [&](int tag) { mergeTag = tag; };
    window.tileCtrlMain->tile("tileItemHeBing")->click();
    EXPECT_EQ(mergeTag, 1);
}

TEST_F(MainWindowTest, TheConstantsTileOpensTheListsEditorInTheFrame) {
    QString caption;
    QStringList callsDuring;
    WhenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        callsDuring = hotkeys.calls;
        auto* editor = qobject_cast<TfrmSysParams*>(w);
        ASSERT_TRUE(editor);
        editor->mmoParams->appendPlainText("粗心大意");
        editor->btnOK->click();
    });
    window.tileCtrlMain->tile("tileItemConsts")->click();
    EXPECT_EQ(caption, "系统参数设置");
    EXPECT_EQ(callsDuring, QStringList({"unregister"}));
    EXPECT_EQ(hotkeys.calls, QStringList({"unregister", "register"}));
    EXPECT_EQ(dm.cbbItemYuanYin.stringList().last(), "粗心大意");
}

TEST_F(MainWindowTest, AlertsSayWarningWithOnlyACloseButtonAndGoAway) {
    window.ShowAlert("请先抓取题目！");
    const QList<AlertWindow*> alerts = window.alertWindowMgrMain.openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    QPointer<AlertWindow> alert = alerts.first();
    EXPECT_EQ(alert->caption(), "警告");
    EXPECT_EQ(alert->text(), "请先抓取题目！");
    EXPECT_EQ(alert->findChildren<QAbstractButton*>().size(), 1);
    EXPECT_TRUE(alert->windowFlags() & Qt::FramelessWindowHint);
    QTest::qWait(2000);
    EXPECT_FALSE(alert.isNull()); // still there after two seconds
    QTRY_VERIFY_WITH_TIMEOUT(alert.isNull(), 3000);
    // The close button closes one at once.
    window.ShowAlert("当前正处于截屏状态，请取消或完成采集动作才能继续！");
    alert = window.alertWindowMgrMain.openAlerts().first();
    alert->findChild<QAbstractButton*>()->click();
    QTRY_VERIFY_WITH_TIMEOUT(alert.isNull(), 1000);
}

TEST_F(MainWindowTest, ArrowsMoveTheLibraryListEvenInsideATextBox) {
    window.tileCtrlMain->tile("tileItemList")->click();
    QLineEdit* box = focusTextBoxIn(window.fraModuleList->contentArea());
    box->setText("abc");
    box->setCursorPosition(1);
    QSignalSpy next(action(window.fraModuleList, "actList_Next"), &QAction::triggered);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(box->cursorPosition(), 1);
    QTest::keyClick(box, Qt::Key_Right); // other keys still reach the text box
    EXPECT_EQ(box->cursorPosition(), 2);
}

TEST_F(MainWindowTest, TheKeyFilterComesBeforeTheModulesOwnShortcuts) {
    addQuestion("k1");
    window.BatchEdit({"k1"});
    QLineEdit* box = focusTextBoxIn(window.fraModuleInput->contentArea());
    QSignalSpy save(quiet(window.fraModuleInput, "actSaveAll"), &QAction::triggered);
    // A shortcut of the window itself for the same keys must not get them first.
    int competing = 0;
    auto* shortcut = new QShortcut(QKeySequence("Ctrl+S"), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++competing; });
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(competing, 0);

    // While a parameter is edited the window leaves Ctrl+S alone.
    window.fraModuleInput->OnSetParam();
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(save.count(), 1);
    EXPECT_EQ(competing, 1);
}

// What the pupil types into the question's text boxes stays there; the same keys on the picture
// still run the tools.
TEST_F(MainWindowTest, TypingGoesToTheFocusedTextBoxAndThePictureKeepsItsTools) {
    TfraCuoTi* item = questionOnScreen();
    ASSERT_TRUE(item);
    // Grey paper with strokes on every picture: a bleach would show.
    QImage paper(120, 80, QImage::Format_ARGB32_Premultiplied);
    paper.fill(QColor(170, 170, 170));
    QPainter(&paper).fillRect(20, 20, 60, 3, Qt::black);
    for (ImageView* v : item->imageViews())
        v->image().setImage(paper);
    auto pictures = [&] {
        QList<QImage> all;
        for (ImageView* v : item->imageViews())
            all.append(v->image().flattenedCopy());
        return all;
    };
    const QList<QImage> before = pictures();
    dm.cbbItemTiXing.setStringList({"选择题", "1aS粘贴题"});
    QApplication::clipboard()->setText("粘");
    int commands = 0;
    for (QAction* a : window.fraModuleInput->findChildren<QAction*>())
        QObject::connect(a, &QAction::triggered, [&] { ++commands; });

    const UnexpectedDialogs dialogs;
    // A list-only drop-down takes no capital letters (Shift+letter is a command there).
    auto typeInto = [&](QWidget* w, bool capitals = true) {
        w->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == w || w->isAncestorOf(focus));
        QTest::keyClick(w, Qt::Key_1);
        QTest::keyClick(w, Qt::Key_A);
        if (capitals)
            QTest::keyClick(w, 'S', Qt::ShiftModifier);
        else
            QTest::keyClick(w, Qt::Key_S);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    };
    item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu);
    typeInto(item->richEdtTiMu);
    EXPECT_EQ(item->Txt_TiMu(), "1aS粘");
    item->setDescription("");
    typeInto(item->txtEdtDescription);
    EXPECT_EQ(item->Description(), "1aS粘");
    typeInto(item->cbbTiXing, false);
    EXPECT_EQ(item->TiXing(), "1aS粘贴题"); // the typed beginning selects the listed type
    EXPECT_EQ(pictures(), before);
    EXPECT_EQ(commands, 0);

    // On the picture the digits and Ctrl+V are the tools again.
    item->pcCuoTiItems->setCurrentWidget(item->tsImgTiMu);
    item->imgTiMu->setFocus();
    QApplication::processEvents();
    QTest::keyClick(item->imgTiMu, Qt::Key_1);
    EXPECT_NE(pictures(), before); // every picture bleached
    EXPECT_NE(item->imgTiMu->image().flattenedCopy(), before[0]);
    QApplication::clipboard()->setImage(paper.copy(0, 0, 30, 30));
    QTest::keyClick(item->imgTiMu, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(item->imgTiMu->image().layerCount(), 2); // pasted as a movable layer
    EXPECT_EQ(dialogs.opened(), QStringList());
}

// 漂白全部 bleaches every open page, so a page bleached and saved earlier is bleached again each time.
TEST_F(MainWindowTest, BleachingAllAgainKeepsTheMinusSignsAndLeavesABleachedPageUnmodified) {
    // The Song face of exam papers: at 14 px its minus signs are one pixel thin.
    const QFont font = AnswerOptions::Font(QStringLiteral("Noto Serif CJK SC"), 14);
    const QImage options = AnswerOptions::Picture(font);
    const std::vector<int> drawn =
        AnswerOptions::MinusRuns(ImageProcessing::LocalMeanThreshold(options, 30, 20), font);
    ASSERT_EQ(drawn.size(), 4u);
    for (const char* id : {"k1", "k2"})
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID) values (?,?,?)", {id, kStarterMuLuID, id});
    TfraModuleInput& input = *window.fraModuleInput;
    // A stored question page with the options on its picture; the key goes to the picture.
    auto openWithOptions = [&](const char* id) {
        window.BatchEdit({id});
        TfraCuoTi* item = input.CurItem();
        item->imgTiMu->image().setImage(options);
        item->pcCuoTiItems->setCurrentWidget(item->tsImgTiMu);
        item->imgTiMu->setFocus();
        QApplication::processEvents();
        return item;
    };
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    TfraCuoTi* first = openWithOptions("k1");
    QTest::keyClick(first->imgTiMu, Qt::Key_1);
    const QImage bleached = first->imgTiMu->image().flattenedCopy();
    EXPECT_EQ(AnswerOptions::MinusRuns(bleached, font), drawn);
    QString told;
    AnswerBox(QMessageBox::Ok, &told);
    QTest::keyClick(first->imgTiMu, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(told, QStringLiteral("保存成功！"));
    ASSERT_FALSE(first->isModified());

    const UnexpectedDialogs dialogs;
    TfraCuoTi* second = openWithOptions("k2");
    ASSERT_NE(second, first);
    QTest::keyClick(second->imgTiMu, Qt::Key_1);
    EXPECT_EQ(AnswerOptions::MinusRuns(second->imgTiMu->image().flattenedCopy(), font), drawn);
    // The first page was bleached again: the same pixels, nothing to save.
    EXPECT_EQ(AnswerOptions::MinusRuns(first->imgTiMu->image().flattenedCopy(), font), drawn);
    EXPECT_EQ(first->imgTiMu->image().flattenedCopy(), bleached);
    EXPECT_FALSE(first->isModified());
    ASSERT_TRUE(QTest::qWaitFor([&] { return input.pcInput->tabText(1) == QStringLiteral("题目2 *"); }));
    EXPECT_EQ(input.pcInput->tabText(0), QStringLiteral("题目1"));
    EXPECT_EQ(dialogs.opened(), QStringList());
}

TEST_F(MainWindowTest, EscInAPictureCancelsFirstAndLeavesAfterwards) {
    TfraCuoTi* item = blankPictureOnScreen();
    ASSERT_TRUE(item);
    item->ops().Crop();
    item->imgTiMu->image().setSelection(QRect(10, 10, 30, 20));

    QTest::keyClick(item->imgTiMu, Qt::Key_Escape); // the selection goes, the crop tool stays
    EXPECT_FALSE(item->imgTiMu->image().hasSelection());
    EXPECT_EQ(item->State(), otSel_Crop);
    EXPECT_EQ(open(), "tileItemInput");
    QTest::keyClick(item->imgTiMu, Qt::Key_Escape); // the tool ends
    EXPECT_EQ(item->State(), otNone);
    EXPECT_EQ(open(), "tileItemInput");
    QTest::keyClick(item->imgTiMu, Qt::Key_Escape); // nothing left to cancel: back to the tiles
    EXPECT_FALSE(window.tileCtrlMain->isDetailOpen());
}

TEST_F(MainWindowTest, ShiftPTypesACapitalPInTheWorkspaceDocument) {
    window.ExportData({"x1"}, 0x1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy pageSetup(quiet(window.fraModuleExportLocal, "actPageSetup1"), &QAction::triggered);
    QTextEdit* editor = window.fraModuleExportLocal->CurrentDoc()->CurRVEdit();
    // The page editor sits in a graphics view, which holds the focus for it.
    auto* view = window.fraModuleExportLocal->CurrentDoc()->findChild<QGraphicsView*>();
    ASSERT_TRUE(view);
    view->setFocus();
    QApplication::processEvents();
    editor->moveCursor(QTextCursor::End);
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, 'P', Qt::ShiftModifier);
    EXPECT_TRUE(editor->toPlainText().endsWith("P")) << editor->toPlainText().toStdString();
    EXPECT_EQ(pageSetup.count(), 0);
}

TEST_F(MainWindowTest, AtPupilScreenSizeEveryToolOfThePanelIsInSight) {
    for (const char* skin : {"MetroWhite.skinres", "MetropolisDark.skinres"}) {
        SCOPED_TRACE(skin);
        dm.LoadSkin(QString::fromLatin1(skin));
        TfraCuoTi* item =
            window.fraModuleInput->CurItem() ? window.fraModuleInput->CurItem() : questionOnScreen();
        ASSERT_TRUE(item);
        window.showNormal();
        window.resize(1280, 800);
        QApplication::processEvents();
        QWidget* panel = window.fraModuleInput->pcTool;
        ASSERT_TRUE(panel->isVisible());
        const QRect inside = panel->rect();
        QList<QRect> taken;
        for (const InputToolInfo& tool : InputTools()) {
            SCOPED_TRACE(tool.caption);
            QAction* a = window.fraModuleInput->toolAction(tool.tool);
            QToolButton* button = nullptr;
            for (QToolButton* b : panel->findChildren<QToolButton*>())
                if (b->defaultAction() == a)
                    button = b;
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            const QRect r(button->mapTo(panel, QPoint(0, 0)), button->size());
            EXPECT_FALSE(r.isEmpty());
            EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            // Wide enough for its words: nothing cut off.
            EXPECT_GE(button->width(), button->sizeHint().width());
            for (const QRect& other : taken)
                EXPECT_FALSE(r.intersects(other));
            taken << r;
        }
        // Nothing of the panel waits behind an overflow button.
        for (QToolButton* b : panel->findChildren<QToolButton*>())
            EXPECT_FALSE(b->isVisible() && b->objectName() == "qt_toolbar_ext_button");
    }
    qApp->setStyleSheet(QString());
}

TEST_F(MainWindowTest, AToolChosenByItsKeyShowsPressedUntilAnotherTakesOver) {
    TfraCuoTi* item = blankPictureOnScreen();
    ASSERT_TRUE(item);
    TfraModuleInput* module = window.fraModuleInput;
    auto pressed = [module] {
        QStringList on;
        for (const InputToolInfo& tool : InputTools())
            if (module->toolAction(tool.tool)->isChecked())
                on << QString::fromUtf8(tool.caption);
        return on;
    };
    QTest::keyClick(item->imgTiMu, Qt::Key_5);
    EXPECT_EQ(pressed(), QStringList({"绘制直线"}));
    QTest::keyClick(item->imgTiMu, Qt::Key_3);
    EXPECT_EQ(pressed(), QStringList({"橡皮工具"}));
    QTest::keyClick(item->imgTiMu, Qt::Key_2);
    EXPECT_EQ(pressed(), QStringList({"绘制挡板"}));
    QTest::keyClick(item->imgTiMu, Qt::Key_Escape); // the picture cancels the tool first
    EXPECT_EQ(pressed(), QStringList());
    QTest::keyClick(item->imgTiMu, Qt::Key_4);
    EXPECT_EQ(pressed(), QStringList({"裁剪工具"}));
    QTest::keyClick(item->imgTiMu, Qt::Key_A, Qt::ControlModifier); // 选区域 ends it
    EXPECT_EQ(pressed(), QStringList());
}

TEST_F(MainWindowTest, TheLibrarysCategoryBoxesShowTheLongestNameWhole) {
    const QString name = "高二下学期数学（人教版必修二）";
    ExecSQL("insert into FenLei (FenLeiID, MingCheng) values (?,?)", {"F9", name});
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraNav* nav = window.fraModuleList->fraNav;
    nav->setLookupValue(nav->lookupFenLei, "F9");
    for (QComboBox* box : {nav->lookupFenLei, nav->lookupCbbRange}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QWidget* page = box;
        while (page && nav->pcNav->indexOf(page) < 0)
            page = page->parentWidget();
        ASSERT_TRUE(page);
        nav->pcNav->setCurrentWidget(page);
        QApplication::processEvents();
        ASSERT_EQ(box->currentText(), name);
        // Closed, the name fits beside the arrow.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_All;
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(name));
        EXPECT_TRUE(box->visibleRegion().boundingRect().contains(field)); // not cut off by its panel
        // Open, the popup lists it whole: its item drawn at the popup's width looks as drawn with
        // room to spare, where an elided name would differ.
        box->showPopup();
        QAbstractItemView* popup = box->view();
        ASSERT_TRUE(popup->isVisible());
        const QModelIndex item = popup->model()->index(box->findText(name), box->modelColumn());
        const int text = popup->fontMetrics().horizontalAdvance(name);
        EXPECT_GE(popup->viewport()->width(), text);
        const auto drawn = [&](int width) {
            QStyleOptionViewItem option;
            option.initFrom(popup->viewport());
            option.rect = QRect(0, 0, width, popup->visualRect(item).height());
            option.font = popup->font();
            option.fontMetrics = popup->fontMetrics();
            option.textElideMode = popup->textElideMode();
            option.decorationSize = box->iconSize();
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            popup->itemDelegate()->paint(&painter, option, item);
            return image.copy(0, 0, text, image.height());
        };
        EXPECT_EQ(drawn(popup->viewport()->width()), drawn(2 * text + 200));
        box->hidePopup();
    }
}

// In a drop-down that takes only its listed reasons a capital letter picks nothing, so Shift+S
// saves there as it does on the picture; the free-text keyword box still types it.
TEST_F(MainWindowTest, ShiftLettersInAListOnlyDropDownRunTheirCommands) {
    dm.cbbItemYuanYin.setStringList({"概念不清", "粗心大意"});
    window.tileCtrlMain->tile("tileItemInput")->click();
    QImage capture(120, 60, QImage::Format_RGB32);
    capture.fill(Qt::darkBlue);
    window.fraModuleInput->CaptureBMP(capture, 0);
    TfraCuoTi* item = window.fraModuleInput->CurItem();
    ASSERT_TRUE(item);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    item->cbbYuanYin->setFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == item->cbbYuanYin || item->cbbYuanYin->isAncestorOf(focus));
    item->setYuanYin("概念不清");
    ASSERT_EQ(item->YuanYin(), "概念不清");
    bool asked = false;
    WhenModalOpens([&asked](QWidget* w) {
        auto* destination = qobject_cast<TfrmSaveOptions*>(w);
        asked = destination != nullptr;
        if (destination)
            destination->btnOK->click(); // the directory focused on opening
        else
            w->close();
    });
    QTest::keyClick(item->cbbYuanYin, 'S', Qt::ShiftModifier);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(item->Exist());
    EXPECT_EQ(dm.conMain.scalar("select BeiZhu from TiMu where TiMuID=?", {item->TiMuID()}).toString(),
              "概念不清");
    EXPECT_EQ(item->cbbYuanYin->currentText(), "概念不清");

    const UnexpectedDialogs dialogs;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    item->setDescription("");
    item->txtEdtDescription->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), item->txtEdtDescription);
    QTest::keyClick(item->txtEdtDescription, 'S', Qt::ShiftModifier);
    EXPECT_EQ(item->Description(), "S");
    EXPECT_EQ(dialogs.opened(), QStringList());
}

// Esc in a cell of the library's grid drops what was typed there; only the next Esc leaves.
TEST_F(MainWindowTest, EscInALibraryCellCancelsTheEditAndTheNextOneLeaves) {
    addQuestion("g1");
    ExecSQL("update TiMu set Description=? where TiMuID=?", {"函数", "g1"});
    window.tileCtrlMain->tile("tileItemList")->click();
    dm.qryModule.setSql("select * from TiMu where TiMuID=?", {"g1"});
    dm.qryModule.open();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TfraList* list = window.fraModuleList->fraList;
    QTableView* grid = list->bandViewTiMuList;
    const QModelIndex cell = list->rows().index(0, TiMuListModel::colDescription);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    QApplication::processEvents();
    grid->edit(cell); // as the pupil's double click does
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, "typed by mistake");

    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(open(), "tileItemList");
    QApplication::processEvents(); // the closed editor goes
    EXPECT_EQ(grid->indexWidget(cell), nullptr);
    EXPECT_EQ(cell.data(Qt::EditRole).toString(), "函数");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(window.tileCtrlMain->isDetailOpen());
    EXPECT_EQ(dm.conMain.scalar("select Description from TiMu where TiMuID=?", {"g1"}).toString(), "函数");
}

// The pupil ticks questions, sends them to the workspace with Ctrl+E and comes back with Esc: the
// ticks and the focused question are where they were.
TEST_F(MainWindowTest, TheLibraryKeepsItsTicksAfterTheWorkspace) {
    for (const char* id : {"t1", "t2", "t3"})
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID) values (?,?,?)",
                {id, IniOptions().ConstCurMuLuID, id});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraList* list = window.fraModuleList->fraList;
    ASSERT_EQ(list->ShownIDs(), QStringList({"t1", "t2", "t3"}));
    for (int row : {0, 2})
        list->rows().setData(list->rows().index(row, TiMuListModel::colSel), Qt::Checked, Qt::CheckStateRole);
    list->setFocusedRow(1);
    list->bandViewTiMuList->setFocus();
    QApplication::processEvents();

    WhenModalOpens([](QWidget* w) {
        auto* options = qobject_cast<TfrmExportOptions*>(w);
        if (!options) {
            w->close();
            return;
        }
        options->radioTicked->click();
        options->btnExport_Preview->click();
    });
    QTest::keyClick(list->bandViewTiMuList, Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(open(), "tileItemExport");
    const QString document = window.fraModuleExportLocal->CurrentDoc()->CurRVEdit()->toPlainText();
    EXPECT_TRUE(document.contains("2.(编号：")) << document.toStdString(); // the two ticked
    EXPECT_FALSE(document.contains("3.(编号：")) << document.toStdString();

    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
    ASSERT_EQ(open(), "tileItemList");
    EXPECT_EQ(list->CheckedIDs(false), QStringList({"t1", "t3"}));
    EXPECT_EQ(dm.qryModule.text("TiMuID"), "t2");
}

namespace {
// The contrast ratio of two colours (1 to 21), as accessibility guidelines measure it.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The strongest contrast of any pixel of the picture against the colour.
double strongestAgainst(const QImage& picture, QColor ground) {
    double best = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = std::max(best, contrast(picture.pixelColor(x, y), ground));
    return best;
}
} // namespace

// In the dark skin a tick box shows its frame and its tick against the grid, the handle of a text
// page's scroll bar stands out from its groove, and the question previews and the workspace's
// pages (black text) are on white paper.
TEST_F(MainWindowTest, TickBoxesScrollBarsAndPreviewsAreLegibleInTheDarkSkin) {
    for (const char* id : {"t1", "t2", "t3"})
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, NeiRong_TiMu) values (?,?,?,?)",
                {id, IniOptions().ConstCurMuLuID, id, QStringLiteral("第一行\n").repeated(40)});
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraList* list = window.fraModuleList->fraList;
    list->rows().setData(list->rows().index(0, TiMuListModel::colSel), Qt::Checked, Qt::CheckStateRole);
    list->setFocusedRow(2); // the two rows looked at keep the grid's own background
    window.BatchEdit({"t1"});
    TfraCuoTi* item = window.fraModuleInput->CurItem();
    ASSERT_TRUE(item);
    item->pcCuoTiItems->setCurrentWidget(item->tsTxtTiMu);
    dm.LoadSkin(QStringLiteral("MetropolisDark.skinres"));

    window.OpenModule(ScreenModule::List);
    QApplication::processEvents();
    QTableView* grid = list->bandViewTiMuList;
    const QImage shot = grid->viewport()->grab().toImage();
    for (int row : {0, 1}) {
        const QImage cell = shot.copy(
            grid->visualRect(list->rows().index(row, TiMuListModel::colSel)).adjusted(1, 1, -1, -1));
        const double seen = strongestAgainst(cell, cell.pixelColor(1, 1));
        EXPECT_GE(seen, row == 0 ? 4.5 : 3.0) << "row " << row; // the tick, the empty box's frame
    }
    // The previews and the workspace's pages: black text on white paper.
    window.ExportData({"t1"}, 0x1);
    for (QTextEdit* paper : {list->richEdtSingleContent, item->richEdtPreview,
                             window.fraModuleExportLocal->CurrentDoc()->CurRVEdit()}) {
        SCOPED_TRACE(paper->objectName().toStdString());
        QWidget* page = paper->viewport();
        EXPECT_GE(contrast(page->palette().color(page->backgroundRole()), Qt::black), 12.0);
    }

    window.OpenModule(ScreenModule::Input);
    QApplication::processEvents();
    QScrollBar* bar = item->richEdtTiMu->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect handle =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    // A point of the groove beside the handle, on the side with more room.
    const bool roomBelow = groove.bottom() - handle.bottom() > handle.top() - groove.top();
    const QPoint beside(handle.center().x(), roomBelow ? handle.bottom() + 6 : handle.top() - 6);
    ASSERT_TRUE(groove.contains(beside) && !handle.contains(beside));
    const QImage drawn = bar->grab().toImage();
    EXPECT_GE(contrast(drawn.pixelColor(handle.center()), drawn.pixelColor(beside)), 3.0);
    qApp->setStyleSheet(QString());
}
