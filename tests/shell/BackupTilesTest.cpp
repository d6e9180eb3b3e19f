// The two data tiles wired as the main window wires them: dialogs, messages, and what comes back.
#include "shell/BackupTiles.h"
#include "BackupFixtures.h"
#include "HotkeyLog.h"
#include "common/TestSupport.h"
#include "core/ArchiveError.h"
#include "core/CompactPng.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/IniFile.h"
#include "core/TIniOptions.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TfraNav.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileControl.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Answers the next message boxes in turn with the buttons, keeping their texts.
void answerInTurn(QList<QMessageBox::StandardButton> buttons, QStringList* texts) {
    // With no buttons left, no hook is armed, so a later modal is not answered by a leftover
    // handler.
    if (buttons.isEmpty())
        return;
    // Each handler answers one box and then arms the next, so the buttons are used in order, one
    // per box. The lambda owns its copy of the list (mutable), so takeFirst consumes it.
    WhenModalOpens([buttons, texts](QWidget* w) mutable {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A modal that is not a message box is closed without a click. It records no text and arms
        // nothing more, so any remaining buttons are dropped.
        if (!box) {
            w->close();
            return;
        }
        *texts << box->text();
        box->button(buttons.takeFirst())->click();
        answerInTurn(buttons, texts);
    });
}

// The file the next dialog answers with (empty: cancelled), and the message box that follows;
// after a backup, the offer to compact and what that shows.
struct Answers {
    QString message;
    QStringList afterBackup;
    // By default the offer to compact after a backup is answered "No".
    QList<QMessageBox::StandardButton> afterBackupButtons{QMessageBox::No};
    QList<int> tags;
    QStringList texts;
    void fileThenMessage(const QString& file) {
        // The tile's file dialog is replaced. Tag 0 comes from the backup tile and tag 1 from the
        // merge tile. The answers are armed before the file is returned, so they are waiting when
        // the tile shows its message.
        BackupTiles::FileChooser = [this, file](QWidget*, int tag) {
            tags << tag;
            // An empty file stands for a cancelled dialog, and no box follows. For a backup the
            // default gives the buttons {Ok, No}: the completion message, then the compaction
            // question.
            if (!file.isEmpty())
                answerInTurn(QList<QMessageBox::StandardButton>{QMessageBox::Ok} +
                                 (tag == 0 ? afterBackupButtons : QList<QMessageBox::StandardButton>{}),
                             &texts);
            return file;
        };
    }
    // Splits what the boxes said once the click has returned.
    void settle() {
        // The first text is the tile's own message, and the rest followed the backup. For example,
        // {"备份完成！", question, report} gives a message and two texts after the backup.
        message = texts.value(0);
        afterBackup = texts.mid(1);
    }
};

class BackupTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A default configuration is written into the program folder before the window and data
        // module use it.
        TIniOptions options;
        options.resetToDefaults();
        options.SaveToFile(folder.file(Consts::ConfigFile));
        window.setHotkeyControl(&hotkeys);
        // The tiles are wired to BackupTiles as the main window wires them. The merge tile's int
        // argument is ignored.
        window.OnBackup = [this] { BackupTiles::BackupTileClicked(window); };
        window.OnMerge = [this](int) { BackupTiles::MergeTileClicked(window); };
        // This is set so a test can see a backup clear it and a cancelled dialog leave it.
        window.InputInitialized = true;
        // Calls made during setup are dropped, so expectBack sees only the click's
        // unregister/register pair.
        hotkeys.calls.clear();
    }
    void click(const char* tile) {
        // Texts are cleared per click, so a second click in the same test does not keep the first
        // one's messages.
        answers.texts.clear();
        window.tileCtrlMain->tile(QString::fromLatin1(tile))->click();
        answers.settle();
    }
    // After any tile action, the tiles show again and hotkeys were unregistered and re-registered
    // once. The main connection stays open and the import connection is closed.
    void expectBack() {
        EXPECT_TRUE(window.tileCtrlMain->isVisibleTo(&window));
        EXPECT_EQ(hotkeys.calls, QStringList({"unregister", "register"}));
        EXPECT_TRUE(dm.conMain.connected());
        EXPECT_FALSE(dm.conImport.connected());
    }

    // The chooser captures this fixture's Answers, so it must not outlive the fixture into later
    // tests.
    void TearDown() override { BackupTiles::FileChooser = nullptr; }

    // Members start in declaration order, so the folder exists before dm opens the database at its
    // path.
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    HotkeyLog hotkeys;
    TfrmQuireMain window;
    QTemporaryDir out;
    Answers answers;
};
} // namespace

TEST(BackupTiles, SaveDialogOffersTheDayNameAndTheFilter) {
    QString name, filter;
    // The dialog is rejected after its proposed name and filters are read, so ChooseBackupFile
    // returns an empty path.
    WhenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // section('/', -1) keeps only the file name. The date 2014-06-30 shows up as the suffix
        // _20140630.
        name = dialog->selectedFiles().value(0).section('/', -1);
        filter = dialog->nameFilters().join(';');
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_TRUE(BackupTiles::ChooseBackupFile(nullptr, 0, QDate(2014, 6, 30)).isEmpty());
    EXPECT_EQ(name, QStringLiteral("思笺V4备份_20140630.zip"));
    EXPECT_EQ(filter, QStringLiteral("备份文件 (*.zip)"));
}

TEST_F(BackupTilesTest, BackupTileWritesTheArchive) {
    const QString archive = out.filePath("mine.zip");
    answers.fileThenMessage(archive);
    click("tileItemBackup");
    EXPECT_EQ(answers.tags, QList<int>{0});
    EXPECT_EQ(answers.message, QStringLiteral("备份完成！"));
    EXPECT_EQ(answers.afterBackup, QStringList{BackupTiles::CompactionQuestion}); // answered "否"
    // The archive has exactly two entries; the configuration file is one of them, as a later test
    // reads.
    ASSERT_EQ(ReadZip(archive).size(), 2u);
    EXPECT_FALSE(window.InputInitialized);
    expectBack();
}

TEST_F(BackupTilesTest, ABackupLeavesTheLibraryShowingWhatItShowed) {
    dm.conMain.exec("insert into FenLei (FenLeiID, MingCheng, NianJi, XueQi, XueKe) "
                    "values ('F2', '高一上学期物理', '高一', '上学期', '物理')");
    dm.conMain.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('E1', '-1', 'F2', '力学')");
    dm.conMain.exec("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo) values ('q7', 'E1', 'p7', 1)");
    // The current category and directory are set so the library opens on F2/E1 and shows q7.
    IniOptions().ConstCurFenLeiID = "F2";
    IniOptions().ConstCurMuLuID = "E1";
    click("tileItemList");
    TfraModuleList& library = *window.fraModuleList;
    auto shows = [&library](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(library.fraNav->lookupFenLei->currentText(), QStringLiteral("高一上学期物理"));
        EXPECT_EQ(library.fraList->ShownIDs(), QStringList({"q7"}));
        EXPECT_EQ(library.fraList->lblFooter->text(), QStringLiteral("1题"));
        EXPECT_EQ(IniOptions().ConstCurFenLeiID, "F2");
        EXPECT_EQ(IniOptions().ConstCurMuLuID, "E1");
    };
    shows("before");
    // The library is closed so the backup is started from the tiles.
    window.tileCtrlMain->closeDetail();

    answers.fileThenMessage(out.filePath("mine.zip"));
    click("tileItemBackup");
    ASSERT_EQ(answers.message, QStringLiteral("备份完成！"));
    shows("right after the backup");
    click("tileItemList");
    shows("the library opened again");
}

// A new install writes its configuration file only when it first closes; its first backup still
// holds the configuration in use.
TEST_F(BackupTilesTest, TheFirstBackupOfANewInstallHoldsTheConfigurationInUse) {
    // Removing the configuration file makes this a new install, with the options held only in
    // memory.
    QFile::remove(folder.file(Consts::ConfigFile));
    IniOptions().ConstTiXing = "选择,填空,新题型";
    const QString archive = out.filePath("first.zip");
    answers.fileThenMessage(archive);
    click("tileItemBackup");
    EXPECT_EQ(answers.message, QStringLiteral("备份完成！"));
    QByteArray config;
    for (const auto& [name, data] : ReadZip(archive))
        if (name == Consts::ConfigFile)
            config = data;
    TIniOptions restored;
    IniFile ini;
    // The archived configuration is parsed the way the program loads a configuration file.
    ini.parse(config);
    restored.LoadSettings(&ini);
    EXPECT_EQ(restored.ConstTiXing, "选择,填空,新题型");
    EXPECT_FALSE(QFile::exists(folder.file(Consts::ConfigFile))); // written only at exit, as before
}

TEST_F(BackupTilesTest, AfterABackupTheNotebookIsCompactedWhenThePupilSaysYes) {
    const QImage picture = CapturedPicture(PictureKind::BlackWhite, 400, 160, 3);
    const QByteArray old = OldStylePng(picture);
    for (const char* id : {"T1", "T2"})
        dm.conMain.exec("insert into TiMu (TiMuID, JieGouID, PosID, Pic_TiMu) values (?, '-1', ?, ?)",
                        {QString::fromLatin1(id), QString::fromLatin1(id), old});
    const QString archive = out.filePath("mine.zip");
    // With the leading Ok for the completion message, three boxes are answered: Ok, Yes to
    // compacting, Ok to its report.
    answers.afterBackupButtons = {QMessageBox::Yes, QMessageBox::Ok};
    answers.fileThenMessage(archive);
    click("tileItemBackup");
    EXPECT_EQ(answers.message, QStringLiteral("备份完成！"));
    ASSERT_EQ(answers.afterBackup.size(), 2);
    EXPECT_EQ(answers.afterBackup[0], BackupTiles::CompactionQuestion);
    EXPECT_TRUE(answers.afterBackup[1].startsWith(
        QStringLiteral("压缩完成：2 道题目完好，2 张图片改存为更小的格式；")))
        << answers.afterBackup[1].toStdString();
    expectBack();
    for (const char* id : {"T1", "T2"}) {
        const QByteArray now =
            dm.conMain.scalar("select Pic_TiMu from TiMu where TiMuID = ?", {QString::fromLatin1(id)})
                .toByteArray();
        // Each compacted picture must be under a fifth of the old-style PNG while keeping
        // identical pixels.
        EXPECT_LT(now.size() * 5, old.size());
        EXPECT_TRUE(CompactPng::samePixels(QImage::fromData(now), picture));
    }
    // The backup was written before, with the pictures as they were.
    EXPECT_GT(ReadZip(archive)[0].second.size() + ReadZip(archive)[1].second.size(), 2 * old.size());
}

TEST_F(BackupTilesTest, CancelledDialogChangesNothing) {
    answers.fileThenMessage({});
    click("tileItemBackup");
    EXPECT_TRUE(answers.message.isEmpty());
    EXPECT_TRUE(window.InputInitialized);
    expectBack();
}

TEST_F(BackupTilesTest, MergeTileMergesAndSaysSo) {
    TestNotebook other;
    other.addJieGou("JB", kStarterFenLeiID, "别处的目录");
    other.addTiMu("TB", "JB", "别处的题");
    const QString archive = out.filePath("other.zip");
    // The other notebook is archived by the backup code itself, so the merge reads exactly what a
    // backup writes.
    DataBackup::BackupToZip(other.path(), archive);
    answers.fileThenMessage(archive);
    click("tileItemHeBing");
    EXPECT_EQ(answers.message, QStringLiteral("导入成功！"));
    // Only one dialog opened, and tag 1 marks it as the merge's.
    EXPECT_EQ(answers.tags, QList<int>{1});
    EXPECT_EQ(dm.conMain.scalar("select JieGouID from TiMu where TiMuID='TB'").toString(), "JB");
    expectBack();
}

// The review tile counts what the merge brought as soon as the tiles are back.
TEST_F(BackupTilesTest, AfterAMergeTheReviewTileCountsTheNewQuestions) {
    // The pending first count is let run, so the overlay holds the plain title before the merge.
    QApplication::processEvents(); // the first count
    TileWidget* tile = window.tileCtrlMain->tile("tileItemReview");
    ASSERT_EQ(tile->overlayText(), QStringLiteral("复习错题"));
    TestNotebook other;
    other.addJieGou("JB", kStarterFenLeiID, "别处的目录");
    other.addTiMu("TB1", "JB", "别处的题");
    other.addTiMu("TB2", "JB", "别处的另一题");
    const QString archive = out.filePath("other.zip");
    DataBackup::BackupToZip(other.path(), archive);
    answers.fileThenMessage(archive);
    click("tileItemHeBing");
    ASSERT_EQ(answers.message, QStringLiteral("导入成功！"));
    // The overlay is updated by the time click returns: two new questions and none due.
    EXPECT_EQ(tile->overlayText(), QStringLiteral("复习错题\n到期 0 · 新 2"));
}

// A merge that stops half-way tells the pupil, and the notebook is as it was.
TEST_F(BackupTilesTest, AMergeThatStopsTellsThePupilAndChangesNothing) {
    dm.conMain.exec(
        "insert into TiMu (TiMuID, JieGouID, PosID, NeiRong_TiMu) values ('TA0', '-1', 'TA0', '家里的题')");
    // This concatenates every id and text, a snapshot to compare once the merge has stopped.
    const QString before =
        dm.conMain.scalar("select group_concat(TiMuID || NeiRong_TiMu) from TiMu").toString();
    answers.fileThenMessage(RepeatedQuestionArchive(out.path()));
    // The stopped merge must not throw out of the click; it reports through the message box
    // instead.
    EXPECT_NO_THROW(click("tileItemHeBing"));
    EXPECT_TRUE(answers.message.startsWith(DataImport::StoppedMessage)) << qPrintable(answers.message);
    EXPECT_EQ(dm.conMain.scalar("select group_concat(TiMuID || NeiRong_TiMu) from TiMu").toString(), before);
    expectBack();
}

TEST_F(BackupTilesTest, RefusedArchiveReachesTheErrorDisplayAndEverythingComesBack) {
    const QString archive = out.filePath("evil.zip");
    // The entry name climbs out of the extraction folder, so the archive is refused.
    WriteZip(archive, {{"../x", "boo"}});
    answers.fileThenMessage(archive);
    EXPECT_NO_THROW(click("tileItemHeBing")); // shown by the tile's action itself
    EXPECT_TRUE(answers.message.contains(QStringLiteral("已拒绝导入"))) << qPrintable(answers.message);
    expectBack();

    // An archive without a database: the program's own message.
    WriteZip(archive, {{"readme.txt", "hi"}});
    // The first click already logged a pair, so the log is cleared for expectBack to count this
    // click's pair alone.
    hotkeys.calls.clear();
    answers.fileThenMessage(archive);
    click("tileItemHeBing");
    EXPECT_EQ(answers.message, QStringLiteral("初始化导入数据连接错误！"));
    expectBack();
}
