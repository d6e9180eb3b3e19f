// The capture commands' guards and the hotkey editor, without a real screen.
#include "shell/CaptureCommands.h"
#include "capture/TfrmCapture.h"
#include "common/TestSupport.h"
#include "core/TIniOptions.h"
#include "shell/CaptureNotice.h"
#include "shell/TfrmCustomHotKey.h"
#include "shell/WindowGone.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeySequenceEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
struct Host {
    explicit Host(CaptureCommands& c) {
        c.alert = [this](const QString& t) { alerts << t; };
        c.capturing = [this] { return capturing; };
        c.setCapturing = [this](bool on) {
            capturing = on;
            modes << on;
        };
        c.pageCount = [this] { return pages; };
        c.minimizeBeforeCapture = [] { return true; };
        c.minimizeMainWindow = [this] { ++minimized; };
        c.captureBMP = [this](const QImage& image, int tag) { handed.append({image.size(), tag}); };
        c.runCaptureWindow = [this](QWidget*, int tag) {
            tags << tag;
            ++windows;
            if (failWindow)
                throw std::runtime_error("grab failed");
            return picture;
        };
    }
    QStringList alerts;
    bool capturing = false;
    QList<bool> modes;
    int pages = 0;
    int minimized = 0;
    int windows = 0;
    bool failWindow = false;
    QImage picture = QImage(40, 30, QImage::Format_RGB32);
    QList<QPair<QSize, int>> handed;
    QList<int> tags; // of the capture windows shown
};
} // namespace

TEST(CaptureCommands, GuardsRefuseWithTheirAlerts) {
    struct Case {
        int tag, pages;
        bool busy;
        QString alert; // empty: the capture runs
    };
    const std::vector<Case> cases = {
        {0, 0, true, "当前正处于截屏状态，请取消或完成采集动作才能继续！"},
        {0, 30, false, "请将现有题目处理完毕后再继续采集！\r一次性采集过多，容易导致系统不稳定..."},
        {0, 29, false, ""},
        {2, 0, false, "请先抓取题目！"},
        {1, 0, false, "请先抓取题目！"},
        {0, 0, false, ""},
        {5, 3, false, ""},
    };
    for (const Case& c : cases) {
        CaptureCommands commands;
        Host host(commands);
        host.pages = c.pages;
        host.capturing = c.busy;
        commands.CaptureExecute(c.tag);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(host.alerts.isEmpty());
            EXPECT_EQ(host.windows, 1);
            EXPECT_EQ(host.minimized, 1);
            ASSERT_EQ(host.handed.size(), 1);
            EXPECT_EQ(host.handed.first().second, c.tag);
            EXPECT_EQ(host.modes, QList<bool>({true, false}));
        } else {
            EXPECT_EQ(host.alerts, QStringList{c.alert});
            EXPECT_EQ(host.windows, 0);
            EXPECT_TRUE(host.handed.isEmpty());
        }
    }
}

// A capture asked for while a dialog of ours is open (quiredesk --capture from a desktop shortcut)
// is refused like one during a capture: an alert, no capture window, nothing handed on.
TEST(CaptureCommands, ADialogOpenRefusesTheCapture) {
    CaptureCommands commands;
    Host host(commands);
    QDialog dialog;
    WhenModalOpens([&](QWidget*) {
        commands.CaptureExecute(0);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(host.alerts, QStringList{CaptureCommands::DialogOpenText()});
    EXPECT_EQ(host.windows, 0);
    EXPECT_EQ(host.minimized, 0);
    EXPECT_TRUE(host.handed.isEmpty());
    EXPECT_TRUE(host.modes.isEmpty());
    // Once it is closed the capture runs.
    commands.CaptureExecute(0);
    EXPECT_EQ(host.windows, 1);
}

// A slip of the mouse is not a question's picture: the pupil is told why nothing came in.
TEST(CaptureCommands, ACaptureTooSmallSaysWhyItWasDropped) {
    struct Case {
        QSize size;
        bool dropped;
    };
    const std::vector<Case> cases = {{{8, 8}, true},   {{9, 9}, true},   {{1, 1}, true},
                                     {{10, 9}, false}, {{9, 40}, false}, {{40, 30}, false}};
    for (const Case& c : cases) {
        CaptureCommands commands;
        Host host(commands);
        host.picture = QImage(c.size, QImage::Format_RGB32);
        commands.CaptureExecute(0);
        EXPECT_EQ(host.alerts, c.dropped ? QStringList{CaptureCommands::TooSmallText()} : QStringList())
            << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(host.handed.size(), c.dropped ? 0 : 1);
    }
    EXPECT_TRUE(CaptureCommands::TooSmallText().contains("10")) << "does not say how small";
}

// The capture window's hint names what the capture is for.
TEST(CaptureCommands, TheCaptureWindowNamesWhatToSelect) {
    QImage screen(320, 200, QImage::Format_RGB32);
    screen.fill(Qt::gray);
    for (const auto& [tag, word] : std::vector<std::pair<int, QString>>{
             {0, "框选题目"}, {1, "框选题目"}, {2, "框选答案"}, {3, "框选答案"}, {4, "框选附加内容"}}) {
        QString hint;
        WhenModalOpens([&](QWidget* modal) {
            if (auto* capture = qobject_cast<TfrmCapture*>(modal))
                hint = capture->hintText();
            modal->close();
        });
        EXPECT_TRUE(CaptureCommands::RunCaptureWindow(nullptr, tag, screen).isNull());
        EXPECT_TRUE(hint.contains(word)) << tag << " " << hint.toStdString();
    }
    // The commands pass their tag on.
    CaptureCommands commands;
    Host host(commands);
    host.pages = 1;
    for (int tag : {0, 2, 4, 5})
        commands.CaptureExecute(tag);
    EXPECT_EQ(host.tags, QList<int>({0, 2, 4, 5}));
}

TEST(CaptureCommands, CancelHandsNothingOnAndAnErrorStillLeavesCaptureMode) {
    CaptureCommands commands;
    Host host(commands);
    host.picture = QImage();
    commands.CaptureExecute(0);
    EXPECT_TRUE(host.handed.isEmpty());
    EXPECT_FALSE(host.capturing);

    host.failWindow = true;
    EXPECT_THROW(commands.CaptureExecute(0), std::runtime_error);
    EXPECT_FALSE(host.capturing);
}

TEST(CaptureCommands, NoticeNamesThePageThePictureAndTheRestoreKey) {
    struct Case {
        int tag;
        QString key, expected;
    };
    const std::vector<Case> cases = {
        {0, "F4", "已截取到 错题1 的题目图片，按 F4 查看"},
        {1, "F4", "已截取到 错题1 的题目图片，按 F4 查看"},
        {2, "Ctrl+R", "已截取到 错题1 的答案图片，按 Ctrl+R 查看"},
        {3, "F4", "已截取到 错题1 的答案图片，按 F4 查看"},
        {4, "F4", "已截取到 错题1 的补充图片，按 F4 查看"},
        {5, "F4", "已截取到 错题1 的补充图片，按 F4 查看"},
        {0, "", "已截取到 错题1 的题目图片"}, // no key to name
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureCommands::NoticeText(1, c.tag, c.key), c.expected) << c.tag;
}

// After a capture the notice names the page; a cancelled or too small capture says nothing.
TEST(CaptureCommands, NoticeAfterAPictureWentIn) {
    CaptureCommands commands;
    Host host(commands);
    commands.currentPageNumber = [] { return 3; };
    const QString restoreKey = IniOptions().ConstCapture_Restore;
    IniOptions().ConstCapture_Restore = "F4";
    host.picture = QImage();
    commands.CaptureExecute(0);
    EXPECT_EQ(commands.notice(), nullptr) << "cancelled";
    host.picture = QImage(8, 8, QImage::Format_RGB32);
    commands.CaptureExecute(0);
    EXPECT_EQ(commands.notice(), nullptr) << "too small for the input module";
    host.picture = QImage(40, 30, QImage::Format_RGB32);
    host.pages = 3;
    commands.CaptureExecute(2);
    ASSERT_NE(commands.notice(), nullptr);
    EXPECT_EQ(commands.notice()->text(), "已截取到 错题3 的答案图片，按 F4 查看");
    IniOptions().ConstCapture_Restore = restoreKey;
    EXPECT_TRUE(commands.notice()->isVisible());
    EXPECT_TRUE(commands.notice()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(commands.notice()->testAttribute(Qt::WA_ShowWithoutActivating));
    // It closes by itself.
    QPointer<CaptureNotice> notice = commands.notice();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, CaptureNotice::DisplayTime + 2000));
    // Bringing the main window back closes it at once.
    commands.CaptureExecute(0);
    notice = commands.notice();
    ASSERT_FALSE(notice.isNull());
    commands.RestoreExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 500));
}

// The wait for the minimised window: none for a window off the screen, until it is hidden, and
// no longer than its bound.
TEST(CaptureCommands, WaitForTheWindowToLeaveTheScreen) {
    QWidget window;
    window.winId();
    EXPECT_TRUE(WindowGone::wait(window.windowHandle(), 60000)) << "a hidden window costs no wait";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(WindowGone::wait(window.windowHandle(), 50)) << "still shown after the bound";
    QTimer::singleShot(10, &window, &QWidget::hide);
    EXPECT_TRUE(WindowGone::wait(window.windowHandle(), 60000));
}

TEST(CaptureCommands, EachCommandHasItsTag) {
    const int expected[] = {0, 2, 4, 1, 3, 5};
    for (int c = 0; c < CaptureCommands::Restore_Window; ++c)
        EXPECT_EQ(CaptureCommands::TagOf(CaptureCommands::Command(c)), expected[c]);
}

TEST(CaptureCommands, WithoutX11TheUserIsToldOnce) {
    CaptureCommands commands;
    Host host(commands);
    if (commands.hotkeysAvailable())
        GTEST_SKIP() << "an X server is present";
    commands.MyHotKeysRegister();
    commands.MyHotKeysUnRegister();
    commands.MyHotKeysRegister();
    EXPECT_EQ(host.alerts.size(), 1);
    EXPECT_EQ(commands.hotkeyId(CaptureCommands::C_TiMu), 0);
}

TEST(HotkeyEditor, ShortcutTexts) {
    struct Case {
        QKeySequence sequence;
        QString text;
    };
    const std::vector<Case> cases = {
        {QKeySequence(Qt::Key_F2), "F2"},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "Ctrl+Q"},
        {QKeySequence(Qt::SHIFT | Qt::Key_F7), "F7"}, // Shift alone is dropped
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_A), "Shift+Ctrl+Alt+A"},
        {QKeySequence(Qt::ALT | Qt::Key_PageDown), "Alt+PgDn"},
        {QKeySequence(Qt::Key_Print), "Print"},
        {QKeySequence(Qt::Key_Pause), "Pause"},
        {QKeySequence(Qt::Key_F13), "F13"},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_5), "Num 5"}, // not the 5 above the letters
        {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
         "Ctrl+Num Enter"},
        {QKeySequence(Qt::CTRL | Qt::Key_Semicolon), "Ctrl+;"},
        {QKeySequence(Qt::Key_BracketLeft), "["},
        {QKeySequence(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmCustomHotKey::ShortcutText(c.sequence), c.text) << c.text.toStdString();
}

TEST(HotkeyEditor, OkStoresCancelDoesNotAndRestoreDefaultBringsF2Back) {
    IniOptions().resetToDefaults();
    {
        TfrmCustomHotKey editor;
        EXPECT_EQ(editor.windowTitle(), "自定义快捷键");
        EXPECT_EQ(editor.hotKeyTiMu->keySequence(), QKeySequence(Qt::Key_F2));
        editor.hotKeyTiMu->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_Q));
        editor.btnCancel->click();
    }
    EXPECT_EQ(IniOptions().ConstCapture_TiMu, "F2");
    {
        TfrmCustomHotKey editor;
        editor.hotKeyTiMu->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_Q));
        editor.btnOK->click();
    }
    EXPECT_EQ(IniOptions().ConstCapture_TiMu, "Ctrl+Q");
    {
        TfrmCustomHotKey editor;
        EXPECT_EQ(editor.hotKeyTiMu->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        editor.btnRestoreDefault->click();
        EXPECT_EQ(IniOptions().ConstCapture_TiMu, "Ctrl+Q"); // nothing stored yet
        editor.btnOK->click();
    }
    const TIniOptions& o = IniOptions();
    EXPECT_EQ(
        QStringList({o.ConstCapture_TiMu, o.ConstCapture_DaAn, o.ConstCapture_Annex, o.ConstCapture_Restore,
                     o.ConstCapture_CTiMu, o.ConstCapture_CDaAn, o.ConstCapture_CAnnex}),
        QStringList({"F2", "F3", "F5", "F4", "Ctrl+F2", "Ctrl+F3", "Ctrl+F5"}));
}

// Two commands cannot share a key: the entry is refused with a message naming the other command.
TEST(HotkeyEditor, AKeyAnotherCommandHasIsRefusedNamingThatCommand) {
    IniOptions().resetToDefaults();
    TfrmCustomHotKey editor;
    editor.show();
    QString said;
    AnswerBox(QMessageBox::Ok, &said);
    editor.hkDaAn->setKeySequence(QKeySequence(Qt::Key_F2));
    Q_EMIT editor.hkDaAn->editingFinished();
    EXPECT_TRUE(said.contains("截取题目")) << said.toStdString();
    EXPECT_EQ(editor.hkDaAn->keySequence(), QKeySequence(Qt::Key_F3)); // back to its own key

    // A free key is taken.
    said.clear();
    editor.hkDaAn->setKeySequence(QKeySequence(Qt::Key_Print));
    Q_EMIT editor.hkDaAn->editingFinished();
    EXPECT_EQ(editor.hkDaAn->keySequence(), QKeySequence(Qt::Key_Print));

    // Confirming with a shared key (Shift alone counts as no modifier) stores nothing.
    editor.hkCAnnex->setKeySequence(QKeySequence(Qt::SHIFT | Qt::Key_Print));
    AnswerBox(QMessageBox::Ok, &said);
    editor.btnOK->click();
    EXPECT_TRUE(said.contains("截取附加到附加内容")) << said.toStdString(); // the other one
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(IniOptions().ConstCapture_DaAn, "F3");
}

// A key typed just before the dialog is cancelled is not checked any more: no warning about a
// shared key appears once the dialog is gone.
TEST(HotkeyEditor, AKeyTypedJustBeforeCancelAsksNothingAfterwards) {
    IniOptions().resetToDefaults();
    bool asked = false;
    {
        TfrmCustomHotKey editor;
        editor.show();
        editor.hkDaAn->setFocus();
        QTest::keyClick(editor.hkDaAn, Qt::Key_F2); // the question's key: refused if it were checked
        editor.btnCancel->click();
        WhenModalOpens(
            [&asked](QWidget* modal) {
                asked = true;
                modal->close();
            },
            2000);
        QTest::qWait(2000); // the key edit finishes its entry a moment after the last key
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(IniOptions().ConstCapture_DaAn, "F3");
}

TEST(HotkeyEditor, OpensCentredOnTheMainWindow) {
    QWidget main;
    main.setGeometry(100, 80, 1000, 700);
    main.show();
    TfrmCustomHotKey editor(&main);
    editor.show();
    QApplication::processEvents();
    const QPoint offset = editor.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// The help document teaches the same commands the program tells the pupil to bind by hand.
TEST(CaptureCommands, HelpShowsEveryCommandOfTheBindByHandHint) {
    QFile help(SourceDir() + QStringLiteral("/resources/Custom/Help.html"));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(help.readAll());
    const QString hint = CaptureCommands::BindByHandHint();
    for (const char* kind : {"question", "answer", "annex"}) {
        const QString command = QStringLiteral("quiredesk --capture %1").arg(QLatin1String(kind));
        EXPECT_TRUE(hint.contains(command)) << kind;
        EXPECT_TRUE(html.contains(command)) << kind;
    }
}
