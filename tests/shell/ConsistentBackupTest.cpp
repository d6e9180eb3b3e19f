// Backups and safety copies are consistent copies of the notebook, whatever state a killed program
// left its file in, and only their owner can read them.
#include "BackupFixtures.h"
#include "core/ArchiveError.h"
#include "core/Consts.h"
#include "core/DataBackup.h"
#include "core/TIniOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
TIniOptions defaults() {
    TIniOptions o;
    o.resetToDefaults();
    return o;
}

// Leaves the notebook's folder as a program killed in the middle of a large transaction leaves it:
// pages of the unfinished transaction already in the database file, the hot journal beside it.
// Returns the content as it was before the transaction.
QStringList leaveKilledTransaction(TestNotebook& nb) {
    for (int i = 0; i < 5; ++i)
        nb.addTiMu(QStringLiteral("OLD%1").arg(i), kStarterMuLuID, "原来的题", PicturePng(120, 80, i));
    const QStringList before = nb.content();
    Connection& con = nb.con();
    // A tiny page cache makes SQLite write changed pages into the file before the commit.
    con.exec("pragma cache_size=10");
    con.exec("begin");
    for (int i = 0; i < 300; ++i)
        con.exec("insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, PosID) values (?,?,?,?)",
                 {QStringLiteral("NEW%1").arg(i), kStarterMuLuID, QString(2000, QChar(u'题' + i % 50)), i});
    con.exec("update TiMu set NeiRong_TiMu = 'changed' where TiMuID like 'OLD%'");
    const QString journal = nb.database() + "-journal";
    if (!QFile::exists(journal))
        throw std::runtime_error("no journal during the transaction");
    const QString crashed = nb.file("crashed.db");
    QFile::copy(nb.database(), crashed);
    QFile::copy(journal, crashed + "-journal");
    con.exec("rollback");
    con.disconnect();
    QFile::remove(nb.database());
    QFile::rename(crashed, nb.database());
    QFile::rename(crashed + "-journal", journal);
    return before;
}
} // namespace

TEST(ConsistentBackup, TheFixtureLeavesAFileThatIsDamagedWithoutItsJournal) {
    TestNotebook nb;
    const QStringList before = leaveKilledTransaction(nb);
    QTemporaryDir dir;
    const QString bare = dir.filePath("bare.db");
    QFile::copy(nb.database(), bare);
    // The file alone, as zipping it used to take it: broken or holding half a transaction.
    QStringList content;
    try {
        content = DatabaseContent(bare);
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(IntegrityCheck(bare) != "ok" || content != before);
}

TEST(ConsistentBackup, ABackupAfterAKilledTransactionRestoresTheLastCommittedNotebook) {
    TestNotebook nb;
    const QStringList before = leaveKilledTransaction(nb);
    const QString archive = nb.file("after-kill.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));
    QTemporaryDir dir;
    const QString restored = ArchivedDatabase(archive, dir.filePath("restored.db"));
    EXPECT_EQ(IntegrityCheck(restored), "ok");
    EXPECT_EQ(DatabaseContent(restored), before);
    // Nothing of the copy's way into the archive stays behind.
    EXPECT_EQ(QDir(nb.path()).entryList({".snapshot*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST(ConsistentBackup, TheMergesSafetyCopyIsTakenAfterTheNotebookWasOpened) {
    TestNotebook other;
    const QString incoming = other.file("incoming.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(other.path(), incoming));
    TestNotebook nb;
    const QStringList before = leaveKilledTransaction(nb);
    TIniOptions options = defaults();
    const MergeRun run = MergeInto(nb, incoming, options);
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    QTemporaryDir dir;
    const QString copy = ArchivedDatabase(run.safetyCopy, dir.filePath("safety.db"));
    EXPECT_EQ(IntegrityCheck(copy), "ok");
    EXPECT_EQ(DatabaseContent(copy), before);
}

TEST(ConsistentBackup, ADamagedNotebookIsReportedAndTheEarlierArchiveStays) {
    TestNotebook nb;
    for (int i = 0; i < 20; ++i)
        nb.addTiMu(QStringLiteral("T%1").arg(i), kStarterMuLuID, "题", PicturePng(200, 150, i));
    const QString archive = nb.file("out.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));
    const QByteArray earlier = ReadFile(archive);
    nb.con().disconnect();
    {
        // Garbage over pages in the middle of the file, as a failing disk leaves them.
        QFile file(nb.database());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        file.write(QByteArray(8192, '\x5a'));
    }
    EXPECT_THROW(DataBackup::BackupToZip(nb.path(), archive), ArchiveError);
    EXPECT_EQ(ReadFile(archive), earlier);
    EXPECT_EQ(QDir(nb.path()).entryList({"out.zip.part*", ".snapshot*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

namespace {
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}
} // namespace

// Whatever the umask lets others read, a notebook and every copy of it are its owner's alone.
TEST(PrivateFiles, NotebookConfigurationBackupsAndImportedFilesAreOwnerOnly) {
    const mode_t previous = ::umask(022);
    QTemporaryDir dir;
    const QString ready = dir.filePath("ready.db");
    CreateReadyMadeDatabase(ready, Consts::databaseKey());
    EXPECT_EQ(modeOf(ready), 0600);

    TestNotebook other;
    other.addTiMu("T1", kStarterMuLuID, "题");
    const QString archive = other.file("out.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(other.path(), archive));
    EXPECT_EQ(modeOf(archive), 0600);
    // An archive brought from elsewhere may be readable by all; its copy in Import/ is not.
    ASSERT_EQ(::chmod(QFile::encodeName(archive).constData(), 0644), 0);

    TestNotebook nb;
    EXPECT_EQ(modeOf(nb.file(Consts::ConfigFile)), 0600);
    TIniOptions options = defaults();
    const MergeRun run = MergeInto(nb, archive, options);
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    EXPECT_EQ(modeOf(run.safetyCopy), 0600);
    EXPECT_EQ(modeOf(nb.file("Import")), 0700);
    for (const char* ext : {".zip", ".db", ".ini"})
        EXPECT_EQ(modeOf(nb.file("Import/" + run.workingId + ext)), 0600) << ext;
    ::umask(previous);
}
