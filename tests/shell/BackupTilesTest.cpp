// The two data tiles wired as the main window wires them: dialogs, messages, and what comes back.
#include "shell/BackupTiles.h"
#include "BackupFixtures.h"
#include "HotkeyLog.h"
#include "data/Consts.h"
#include "data/DataAccess.h"
#include "data/TIniOptions.h"
#include "data/TdmMain.h"
#include "shell/ArchiveError.h"
#include "shell/DataBackup.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileControl.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The file the next dialog answers with (empty: cancelled), and the message box that follows.
struct Answers {
    QString message;
    QList<int> tags;
    void fileThenMessage(const QString& file) {
        BackupTiles::FileChooser = [this, file](QWidget*, int tag) {
            tags << tag;
            if (!file.isEmpty())
                WhenModalOpens([this](QWidget* box) {
                    if (auto* b = qobject_cast<QMessageBox*>(box)) {
                        message = b->text();
                        b->accept();
                    }
                });
            return file;
        };
    }
};

class BackupTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TIniOptions options;
        options.resetToDefaults();
        options.SaveToFile(folder.file(Consts::ConfigFile));
        window.setHotkeyControl(&hotkeys);
        window.OnBackup = [this] { BackupTiles::BackupTileClicked(window); };
        window.OnMerge = [this](int) { BackupTiles::MergeTileClicked(window); };
        window.InputInitialized = true;
        hotkeys.calls.clear();
    }
    void click(const char* tile) { window.tileCtrlMain->tile(QString::fromLatin1(tile))->click(); }
    void expectBack() {
        EXPECT_TRUE(window.tileCtrlMain->isVisibleTo(&window));
        EXPECT_EQ(hotkeys.calls, QStringList({"unregister", "register"}));
        EXPECT_TRUE(dm.conMain.connected());
        EXPECT_FALSE(dm.conImport.connected());
    }

    void TearDown() override { BackupTiles::FileChooser = nullptr; }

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
    WhenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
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
    ASSERT_EQ(ReadZip(archive).size(), 2u);
    EXPECT_FALSE(window.InputInitialized);
    expectBack();
}

TEST_F(BackupTilesTest, CancelledDialogChangesNothing) {
    answers.fileThenMessage({});
    click("tileItemBackup");
    EXPECT_TRUE(answers.message.isEmpty());
    EXPECT_TRUE(window.InputInitialized);
    expectBack();
}

TEST_F(BackupTilesTest, MergeTileMergesAndSaysSo) {
    Notebook other;
    other.addJieGou("JB", kStarterFenLeiID, "别处的目录");
    other.addTiMu("TB", "JB", "别处的题");
    const QString archive = out.filePath("other.zip");
    DataBackup::BackupToZip(other.path(), archive);
    answers.fileThenMessage(archive);
    click("tileItemHeBing");
    EXPECT_EQ(answers.message, QStringLiteral("导入成功！"));
    EXPECT_EQ(answers.tags, QList<int>{1});
    EXPECT_EQ(dm.conMain.scalar("select JieGouID from TiMu where TiMuID='TB'").toString(), "JB");
    expectBack();
}

TEST_F(BackupTilesTest, RefusedArchiveReachesTheErrorDisplayAndEverythingComesBack) {
    const QString archive = out.filePath("evil.zip");
    WriteZip(archive, {{"../x", "boo"}});
    answers.fileThenMessage(archive);
    EXPECT_NO_THROW(click("tileItemHeBing")); // shown by the tile's action itself
    EXPECT_TRUE(answers.message.contains(QStringLiteral("已拒绝导入"))) << qPrintable(answers.message);
    expectBack();

    // An archive without a database: the program's own message.
    WriteZip(archive, {{"readme.txt", "hi"}});
    hotkeys.calls.clear();
    answers.fileThenMessage(archive);
    click("tileItemHeBing");
    EXPECT_EQ(answers.message, QStringLiteral("初始化导入数据连接错误！"));
    expectBack();
}
