// The common dialogs and helpers every module uses.
#include "common/TestSupport.h"
#include "core/TRichViewPublic.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellHelpers.h"
#include "ui/TfrmMyInputBox.h"
#include "ui/TfrmPublic_Progress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
// Types into the input box once it is open, then presses the given key.
void AnswerInputBox(const QString& typed, Qt::Key key, bool replace = true) {
    // The handler is set up before InputText is called, as each test below does, because InputText
    // only returns once the box has closed.
    WhenModalOpens([=](QWidget* w) {
        auto* box = qobject_cast<TfrmMyInputBox*>(w);
        ASSERT_NE(box, nullptr);
        // A null string types nothing and leaves the default in the box, so the key then returns
        // that default; with replace false the typed text is inserted into the selected default
        // instead of clearing it first.
        if (replace && !typed.isNull())
            box->txtEdtContent->clear();
        if (!typed.isNull())
            box->txtEdtContent->insert(typed); // typed text may be Chinese
        QTest::keyClick(box->txtEdtContent, key);
        if (key == Qt::Key_Escape) // Esc has no effect; close it ourselves
            box->btnCancel->click();
    });
}
} // namespace

TEST(InputText, EnterReturnsTheDefaultAndBlanksCountAsCancel) {
    // No typing, so Return hands back the default "新目录" unchanged.
    AnswerInputBox(QString(), Qt::Key_Return);
    EXPECT_EQ(InputText("输入框", "请输入目录名称", "新目录"), "新目录");
    // Surrounding blanks are trimmed: "  数列 " comes back as "数列".
    AnswerInputBox("  数列 ", Qt::Key_Enter);
    EXPECT_EQ(InputText("输入框", "请录入新名称", "x"), "数列");
    // Text of blanks only trims to the empty string, the same result as cancelling.
    AnswerInputBox("   ", Qt::Key_Return);
    EXPECT_EQ(InputText("输入框", "请录入新名称", "x"), "");
    // Whatever was typed is dropped when the box is cancelled.
    AnswerInputBox("typed", Qt::Key_Escape);
    EXPECT_EQ(InputText("输入框", "h", "x"), "");
}

// The default arrives selected, so the first typed character replaces it; cancelling still returns
// "" even though the box held the default.
TEST(InputText, CaptionHintAndSelection) {
    WhenModalOpens([](QWidget* w) {
        auto* box = qobject_cast<TfrmMyInputBox*>(w);
        EXPECT_EQ(box->windowTitle(), "重命名对话窗");
        EXPECT_EQ(box->lblHint->text(), "请输入新名称");
        EXPECT_EQ(box->txtEdtContent->selectedText(), "旧名");
        EXPECT_EQ(box->btnOK->text(), "确定");
        EXPECT_EQ(box->btnCancel->text(), "取消");
        box->btnCancel->click();
    });
    EXPECT_EQ(InputText("重命名对话窗", "请输入新名称", "旧名"), "");
}

TEST(MessageBoxes, CaptionsIconsAndButtons) {
    // One row per helper: the call that shows the box, and the caption, icon and number of buttons
    // it must have.
    struct Case {
        std::function<void()> show;
        QString caption;
        QMessageBox::Icon icon;
        int buttons;
    };
    const std::vector<Case> cases = {
        {[] { ShowError("e"); }, "错误", QMessageBox::Critical, 1},
        {[] { ShowWarning("w"); }, "提示", QMessageBox::Warning, 1},
        {[] { ShowInfo("i"); }, "提示", QMessageBox::Information, 1},
        {[] { AskYesNo("q"); }, "提示", QMessageBox::Warning, 2},
    };
    for (const Case& c : cases) {
        // Capturing c by reference holds because show() runs in the same loop iteration, before c
        // goes out of scope.
        WhenModalOpens([&c](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.caption);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->buttons().size(), c.buttons);
            // Clicking the last button closes each box, whichever kind it is, so show() returns
            // and the loop goes on.
            box->buttons().last()->click();
        });
        c.show();
    }
    // AskYesNo returns true only for the Yes button and false for No.
    WhenModalOpens([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(AskYesNo("是否确认要删除当前记录?"));
    WhenModalOpens([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
    EXPECT_FALSE(AskYesNo("是否确认要删除当前记录?"));
}

TEST(Progress, EachUseStartsWithAnEmptyBarAndHidesAfterwards) {
    QWidget main;
    TfrmPublic_Progress progress(&main);
    // Constructing the form makes it the global frmPublic_Progress, and the sessions below are
    // checked through this instance.
    ASSERT_EQ(frmPublic_Progress, &progress);
    {
        // The session shows the form for as long as it lives and hides it when destroyed.
        ProgressSession phase("开始漂白题目...", 3);
        EXPECT_TRUE(progress.isVisible());
        phase.step();
        phase.step();
        // Two steps of a maximum of 3 leave the bar at 2.
        EXPECT_EQ(progress.position(), 2);
        EXPECT_EQ(progress.hint(), "开始漂白题目...");
    }
    EXPECT_FALSE(progress.isVisible());
    try {
        // A new session starts the bar again at 0 and takes its own maximum of 5, not the earlier
        // 3.
        ProgressSession phase("第二阶段", 5);
        EXPECT_EQ(progress.position(), 0);
        EXPECT_EQ(progress.maximum(), 5);
        // The throw leaves the scope, so the session's destructor hides the form during unwinding.
        throw std::runtime_error("loop failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(progress.isVisible()); // hidden also when the loop ends with an error
    progress.show();
    progress.close();
    EXPECT_FALSE(progress.isVisible()); // closing only hides
}

TEST(ShellHelpers, ProgIdChecks) {
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // XDG folders and PATH all point at an empty folder, so no desktop association and no program
    // on the PATH can be found.
    qputenv("XDG_DATA_HOME", empty.path().toUtf8());
    qputenv("XDG_DATA_DIRS", empty.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", empty.path().toUtf8());
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_FALSE(IsProgIDRegistered("Word.Application")); // nothing opens DOCX here
    EXPECT_EQ(wordProcessorProgram(), QString());
    // LibreOffice without a desktop default for DOCX still counts.
    QFile soffice(empty.filePath("soffice"));
    ASSERT_TRUE(soffice.open(QIODevice::WriteOnly));
    soffice.write("#!/bin/sh\n");
    soffice.close();
    // Without the owner's execute bit the script would not be found as a program on the PATH.
    soffice.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(IsProgIDRegistered("Word.Application"));
    EXPECT_EQ(wordProcessorProgram(), empty.filePath("soffice"));
    // PATH is restored before the remaining checks, which look at registered names only.
    qputenv("PATH", path);
    EXPECT_FALSE(IsProgIDRegistered(""));
    EXPECT_FALSE(IsProgIDRegistered("No.Such.Thing"));
    // Checks registered here are looked up by name; the lookup ignores case, so "test.present"
    // finds "Test.Present".
    RegisterProgIDCheck("Test.Present", [] { return true; });
    RegisterProgIDCheck("Test.Throws", []() -> bool { throw std::runtime_error("x"); });
    EXPECT_TRUE(IsProgIDRegistered("test.present"));
    // A check that throws counts as not registered rather than letting the exception escape.
    EXPECT_FALSE(IsProgIDRegistered("Test.Throws"));
}

// Without a desktop default for DOCX, the exported document still opens: in the word processor
// found on the PATH.
TEST(ShellHelpers, WithoutADesktopDefaultTheWordProcessorOnThePathOpensTheDocument) {
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
        qputenv(variable, empty.path().toUtf8());
    qputenv("PATH", empty.path().toUtf8());
    const QString opened = empty.filePath("opened.txt");
    QFile lowriter(empty.filePath("lowriter"));
    ASSERT_TRUE(lowriter.open(QIODevice::WriteOnly));
    // The fake word processor writes its first argument into opened.txt, so the test can see which
    // file it was asked to open.
    lowriter.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened).toUtf8());
    lowriter.close();
    lowriter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString document = empty.filePath("题目.docx");
    // An empty file is enough; only its path is passed on.
    QFile(document).open(QIODevice::WriteOnly);

    openWithWordProcessor(document);
    // PATH is put back only after the call, so the lookup inside it still sees the folder holding
    // lowriter.
    qputenv("PATH", path);
    // The program is started without waiting for it, so the test polls up to 5000 ms for its
    // answer file to fill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(opened).size() > 0; }, 5000)) << "nothing opened";
    QFile answer(opened);
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    // trimmed() drops the newline that echo appends.
    EXPECT_EQ(QString::fromUtf8(answer.readAll()).trimmed(), document);
}

TEST(ShellHelpers, PictureDialogsStartInAFolderThatExists) {
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    // HOME is redirected so both the pictures location and QDir::homePath resolve inside the
    // temporary folder.
    qputenv("HOME", home.path().toUtf8());
    // The pictures path is computed once, before the folder exists, and is created only on the
    // second pass.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without a pictures folder, home; with one, that folder.
    for (const bool withPictures : {false, true}) {
        if (withPictures)
            QDir().mkpath(pictures);
        const QString fallback = withPictures ? pictures : QDir::homePath();
        // A Windows drive path, an empty setting and a folder that no longer exists all fall back
        // alike.
        for (const QString& configured : {QStringLiteral("C:\\"), QString(), home.filePath("gone")})
            EXPECT_EQ(PictureFolderOr(configured), fallback) << configured.toStdString();
        EXPECT_EQ(PictureFolderOr(home.path()), home.path()); // the configured folder when it exists
    }
    qputenv("HOME", realHome);
}

TEST(ShellHelpers, BitmapToStreamEncodesPngLosslessly) {
    QImage image(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
    const QByteArray png = BitmapToStream(image, ImageFormat::Png);
    // A PNG stream starts with the byte 0x89 followed by "PNG".
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    // Decoding and converting back to RGB32 lets the images be compared pixel for pixel.
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), image);
    // A null image, passed with the default format, throws instead of producing an empty stream.
    EXPECT_THROW(BitmapToStream(QImage()), std::exception);
}

TEST(RichViewPublic, FontAppliesToTheNextInsertedText) {
    QTextDocument document;
    QTextCursor writer(&document);
    TRichViewPublic helper;
    // After Init the helper sets the cursor's format, so each ApplyFont governs the text inserted
    // after it.
    helper.Init(&writer);
    helper.ApplyFont("黑体", 18, Qt::red);
    writer.insertText("标题");
    helper.ApplyFont("宋体", 12, Qt::blue);
    writer.insertText("正文");
    QTextCursor c(&document);
    // charFormat reports the character before the cursor: position 1 is after "标", and position 3
    // below is after "正", the first character of "正文".
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().first(), "黑体");
    EXPECT_EQ(c.charFormat().fontPointSize(), 18);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList().first(), "宋体");
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::blue));
}
