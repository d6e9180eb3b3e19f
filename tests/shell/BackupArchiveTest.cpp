// Backups as written, and archives from outside refused before anything changes.
#include "BackupFixtures.h"
#include "core/ArchiveError.h"
#include "core/BackupArchiveReader.h"
#include "core/Consts.h"
#include "core/DataBackup.h"
#include "core/IniFile.h"
#include "core/TIniOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <zip.h>

// Both name formats are pinned down to the digit. The default name ends in the date as yyyyMMdd.
// The safety copy goes into a backup folder under the given path with a yyyyMMdd-HHmmss stamp, so
// 07:05:09 becomes 070509 with its leading zeros kept.
TEST(BackupNames, DefaultNameCarriesTheDayAndSafetyCopyTheTimeOfDay) {
    EXPECT_EQ(DataBackup::DefaultBackupName(QDate(2014, 6, 30)) + ".zip",
              QStringLiteral("思笺V4备份_20140630.zip"));
    EXPECT_EQ(DataBackup::SafetyCopyName("/p/", QDateTime(QDate(2014, 6, 30), QTime(7, 5, 9))),
              QStringLiteral("/p/backup/V4数据备份20140630-070509.zip"));
}

// An archive must hold exactly two entries, in order: database first, then configuration. The
// configuration bytes must equal the file on disk, and both entries must be deflated.
TEST(BackupToZip, HoldsDatabaseAndConfigurationDeflatedAndPassesUnzip) {
    TestNotebook nb;
    nb.addTiMu("T1", kStarterMuLuID, "一道题", PicturePng(300, 200, 1));
    const QStringList before = nb.content();
    const QString archive = nb.file("思笺V4备份_20140630.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));

    // ReadZip returns entries in index order, so the [0] and [1] checks below fix the order as
    // well as the names.
    const auto entries = ReadZip(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, Consts::DatabaseFile);
    EXPECT_EQ(entries[1].first, Consts::ConfigFile);
    EXPECT_EQ(entries[1].second, ReadFile(nb.file(Consts::ConfigFile)));
    int error = 0;
    // The archive is opened again through libzip because ReadZip does not report each entry's
    // compression method.
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    for (zip_uint64_t i = 0; i < 2; ++i) {
        zip_stat_t st;
        zip_stat_index(z, i, 0, &st);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    }
    zip_discard(z);

    // A standard tool reads it, and the database inside opens with the key.
    if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
        QProcess unzip;
        unzip.start("unzip", {"-t", archive});
        ASSERT_TRUE(unzip.waitForFinished(30000));
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    }
    // The archived database bytes are written to a file of their own and opened with the standard
    // key. Every row, picture blobs included, must match what was captured before the backup.
    QTemporaryDir out;
    QFile db(out.filePath("copy.db"));
    db.open(QIODevice::WriteOnly);
    db.write(entries[0].second);
    db.close();
    EXPECT_EQ(DatabaseContent(db.fileName()), before);
}

// The first backup succeeds and its bytes are kept. After the database is moved away, a second
// backup must throw ArchiveError and leave the earlier archive byte for byte as it was.
TEST(BackupToZip, AMissingDatabaseFailsAndKeepsTheEarlierArchive) {
    TestNotebook nb;
    const QString archive = nb.file("out.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));
    const QByteArray earlier = ReadFile(archive);
    QFile::rename(nb.database(), nb.file("elsewhere.db"));
    EXPECT_THROW(DataBackup::BackupToZip(nb.path(), archive), ArchiveError);
    EXPECT_EQ(ReadFile(archive), earlier);
}

// An archive that fails while it is written leaves the earlier one and no half-written file.
TEST(BackupToZip, AFailedWriteLeavesNoPartFile) {
    TestNotebook nb;
    const QString archive = nb.file("out.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));
    const QByteArray earlier = ReadFile(archive);
    // ZipOneFile gets a file that does not exist. The earlier archive must survive, and no
    // out.zip.part* entry, hidden ones included, may be left in the notebook folder.
    EXPECT_THROW(DataBackup::ZipOneFile(nb.file("gone.db"), archive), ArchiveError);
    EXPECT_EQ(ReadFile(archive), earlier);
    EXPECT_EQ(QDir(nb.path()).entryList({"out.zip.part*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// A new install writes its configuration file only when it first closes.
TEST(BackupToZip, WithoutAConfigurationFileTheArchiveHoldsTheSettingsInUse) {
    TestNotebook nb;
    // With the configuration file gone, BackupToZip has to write the settings passed in. The
    // custom subject list proves the archived configuration came from inUse and not from defaults.
    QFile::remove(nb.file(Consts::ConfigFile));
    TIniOptions inUse;
    inUse.resetToDefaults();
    inUse.ConstXueKe = "语文,数学,书法";
    const QString archive = nb.file("out.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive, inUse));
    IniFile ini;
    // The configuration entry is picked out by name and parsed. The last check confirms the backup
    // did not write a configuration file to disk along the way.
    for (const auto& [name, data] : ReadZip(archive))
        if (name == Consts::ConfigFile)
            ini.parse(data);
    TIniOptions restored;
    restored.LoadSettings(&ini);
    EXPECT_EQ(restored.ConstXueKe, "语文,数学,书法");
    EXPECT_FALSE(QFile::exists(nb.file(Consts::ConfigFile)));
}

// A target inside a missing folder makes BackupToZip throw ArchiveError rather than return false.
TEST(BackupToZip, UnwritableTargetFails) {
    TestNotebook nb;
    EXPECT_THROW(DataBackup::BackupToZip(nb.path(), nb.file("no/such/folder/out.zip")), ArchiveError);
}

// --- archives from outside ---

namespace {
// A 2 GiB entry of zeros (deflated to a few MiB), made once for the whole program.
QString bigZeroArchive() {
    // These statics live until the program exits, so the 2 GiB archive is written on the first
    // call and reused by every later case and test.
    static QTemporaryDir dir;
    static QString name;
    if (name.isEmpty()) {
        name = dir.filePath("zeros.zip");
        // The zeros field makes WriteZip stream the entry through a callback instead of holding it
        // in memory. 1 << 31 = 2147483648 is one past the largest signed 32-bit value.
        WriteZip(name, {{Consts::DatabaseFile, {}, false, qint64(1) << 31}});
    }
    return name;
}

// A real database from a fresh TestNotebook with one extra FenLei row, so it opens with the
// standard key. It is cached after the first call because many refusal cases embed it.
QByteArray validDatabase() {
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        TestNotebook other;
        other.addFenLei("F-OTHER", "别处的分类", "高一", "上学期", "物理");
        bytes = ReadFile(other.database());
    }
    return bytes;
}

// The file is well formed but encrypted under a different key, so the notebook's key cannot open
// it.
QByteArray databaseWithAnotherKey() {
    QTemporaryDir dir;
    const QString file = dir.filePath("other.db");
    CreateEncryptedDatabase(file, "create table FenLei (FenLeiID text primary key, MingCheng text);",
                            "another-key-0000000000000000000000");
    return ReadFile(file);
}

// make writes the archive for one case. archiveError separates refusals the reader reports with
// its own message from imports that only end as NotOpened.
struct Refusal {
    const char* what;
    std::function<void(const QString& archive)> make;
    bool archiveError;     // refused with a clear message of its own
    const char* message;   // part of it; for the others the result is NotOpened
    qint64 freeBytes = -1; // when set: the disk the archive is unpacked onto has this much room
};

// A disk with a given number of free bytes, in place of the real one, while it lives.
class SmallDisk {
public:
    // A negative count, the Refusal default of -1, leaves the probe untouched. The destructor
    // still clears it either way.
    explicit SmallDisk(qint64 freeBytes) {
        if (freeBytes < 0)
            return;
        // The lambda captures nothing and reads the static, so every probe call reports the
        // current s_free.
        s_free = freeBytes;
        BackupArchiveReader::setFreeSpaceProbe([](const QString&) { return s_free; });
    }
    ~SmallDisk() { BackupArchiveReader::setFreeSpaceProbe(nullptr); }
    // Copying is forbidden so that only one object resets the probe when it goes.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    static inline qint64 s_free = 0;
};
} // namespace

class RefusedArchive : public ::testing::TestWithParam<Refusal> {};

// Each case starts from a notebook with one question and default options, builds its archive, and
// lists the notebook's files first, so anything new can be found afterwards.
TEST_P(RefusedArchive, ChangesNothingAndWritesNothingOutsideImport) {
    const Refusal& c = GetParam();
    TestNotebook nb;
    nb.addTiMu("T1", kStarterMuLuID, "原有的题");
    TIniOptions options;
    options.resetToDefaults();
    const TIniOptions optionsBefore = options;
    const QStringList before = nb.content();
    QTemporaryDir source;
    const QString archive = source.filePath("in.zip");
    c.make(archive);
    // This is a random path in /tmp that an entry reaching outside the notebook could create; it
    // must still be absent after the merge.
    const QString outside = "/tmp/quire-escape-" + QUuid::createUuid().toString(QUuid::Id128);
    const QStringList filesBefore = FilesBelow(nb.path());

    // The disk is set before MergeInto, so the free-space figure holds for the whole import and is
    // cleared when the test body ends.
    const SmallDisk disk(c.freeBytes);
    const MergeRun run = MergeInto(nb, archive, options);

    // Reader refusals must raise ArchiveError carrying the expected text. The other cases must
    // finish with no exception message and the result NotOpened.
    if (c.archiveError) {
        EXPECT_TRUE(run.archiveError) << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(QString::fromUtf8(c.message))) << run.error.toStdString();
    } else {
        EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        EXPECT_EQ(run.result, DataImport::Result::NotOpened);
    }
    // In every case the rows and ChuCuoYY stay unchanged. no_database ships a configuration with a
    // new ChuCuoYY, so this also catches settings applied without a database.
    EXPECT_EQ(nb.content(), before);
    EXPECT_EQ(options.ConstChuCuoYY, optionsBefore.ConstChuCuoYY);
    // New files are allowed only under Import/; anything else new in the notebook folder fails the
    // case.
    for (const QString& f : FilesBelow(nb.path())) {
        if (!filesBefore.contains(f)) {
            EXPECT_TRUE(f.startsWith("Import/")) << f.toStdString();
        }
    }
    // A refused archive is not even unpacked.
    if (c.archiveError) {
        // For ArchiveError cases even Import must be absent, which proves the refusal comes before
        // anything is extracted.
        EXPECT_FALSE(QFileInfo::exists(nb.file("Import")));
    }
    EXPECT_FALSE(QFile::exists(outside));
    // These are the sibling and parent spots that an entry named x or ../x could reach if the name
    // were joined to the path as it stands.
    EXPECT_FALSE(QFile::exists(nb.path() + "x"));
    EXPECT_FALSE(QFile::exists(nb.path() + "../x"));
}

// There are thirteen cases: ten rejected by the archive reader with a message, and three that open
// as a zip but leave no importable database.
INSTANTIATE_TEST_SUITE_P(
    Backup, RefusedArchive,
    ::testing::Values(
        Refusal{"parent",
                [](const QString& a) {
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()}, {"../x", "boo"}});
                },
                true, "../x"},
        Refusal{"parent_backslash",
                [](const QString& a) {
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()}, {"..\\x", "boo"}});
                },
                true, "..\\x"},
        Refusal{"absolute",
                [](const QString& a) {
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()}, {"/tmp/x", "boo"}});
                },
                true, "/tmp/x"},
        Refusal{"link_database",
                [](const QString& a) {
                    // The true flag makes the entry a Unix symbolic link whose data is its target.
                    // A link in place of the database, or in any other entry, is refused with the
                    // same message part.
                    WriteZip(a, {{Consts::DatabaseFile, "/etc/passwd", true}});
                },
                true, "链接"},
        Refusal{"link_other",
                [](const QString& a) {
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()}, {"notes", "/etc", true}});
                },
                true, "链接"},
        Refusal{"zeros_2GiB_on_a_1GiB_disk", [](const QString& a) { QFile::copy(bigZeroArchive(), a); }, true,
                "磁盘空间不足", qint64(1) << 30},
        Refusal{"configuration_over_1MiB",
                [](const QString& a) {
                    // A configuration one byte over MaxConfigBytes, made of zeros so the archive
                    // itself stays tiny.
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()},
                                 {Consts::ConfigFile, {}, false, BackupArchiveReader::MaxConfigBytes + 1}});
                },
                true, "过大"},
        Refusal{"twice",
                [](const QString& a) {
                    // A second copy of the database under a lower-case name must be refused as the
                    // database given twice.
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()},
                                 {"mindora_quire_v4.db", validDatabase()}});
                },
                true, "两次"},
        Refusal{"truncated",
                [](const QString& a) {
                    // Cutting the file in half removes the zip central directory, which sits at
                    // the end, so the reader sees an incomplete archive.
                    WriteZip(a, {{Consts::DatabaseFile, validDatabase()}, {Consts::ConfigFile, "[Const]\n"}});
                    QFile f(a);
                    f.open(QIODevice::ReadWrite);
                    f.resize(f.size() / 2);
                },
                true, "不是完整的 zip 文件"},
        Refusal{"not_a_zip",
                [](const QString& a) {
                    QFile f(a);
                    f.open(QIODevice::WriteOnly);
                    f.write("not a zip at all");
                },
                true, "不是完整的 zip 文件"},
        Refusal{"another_key",
                [](const QString& a) {
                    // A well-formed zip whose database the standard key cannot open.
                    WriteZip(a, {{Consts::DatabaseFile, databaseWithAnotherKey()}});
                },
                false, ""},
        Refusal{"garbage_database",
                [](const QString& a) {
                    // The database entry is plain text, not a database.
                    WriteZip(a, {{Consts::DatabaseFile, "garbage"}});
                },
                false, ""},
        Refusal{"no_database",
                [](const QString& a) {
                    // The archive has a configuration but no database entry.
                    WriteZip(a, {{Consts::ConfigFile, "[Const]\nChuCuoYY=新原因\n"}, {"readme.txt", "hi"}});
                },
                false, ""}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

// An entry in a subfolder that carries the database file name does not count as the database:
// has() is false, extract() throws, and no output file is created.
TEST(BackupArchiveReader, NestedEntriesAreNotTakenForTheDatabase) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("nested.zip");
    WriteZip(archive, {{"folder/Mindora_Quire_V4.db", validDatabase()}});
    const BackupArchiveReader reader(archive);
    EXPECT_FALSE(reader.has(BackupArchiveReader::Entry::Database));
    EXPECT_THROW(reader.extract(BackupArchiveReader::Entry::Database, dir.filePath("out.db")), ArchiveError);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db")));
}

// A notebook of any size comes back from its backup: a database entry over 2 GiB is read.
TEST(BackupArchiveReader, DatabaseOver2GiBIsAccepted) {
    // The declared size of 2^31 bytes must come back exactly as a qint64.
    const BackupArchiveReader reader(bigZeroArchive());
    ASSERT_TRUE(reader.has(BackupArchiveReader::Entry::Database));
    EXPECT_EQ(reader.size(BackupArchiveReader::Entry::Database), qint64(1) << 31);
}

// The declared size is weighed against the room on the disk, to the byte.
TEST(BackupArchiveReader, ExtractNeedsRoomForTheDeclaredSize) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("in.zip");
    const QByteArray database = validDatabase();
    WriteZip(archive, {{Consts::DatabaseFile, database}});
    const BackupArchiveReader reader(archive);
    const QString out = dir.filePath("out.db");
    {
        // One byte short of the entry size must fail with the disk-space message and leave no
        // output file. With exactly the entry size the extraction succeeds, so the check refuses
        // only when free space is less than the size.
        const SmallDisk disk(database.size() - 1);
        try {
            reader.extract(BackupArchiveReader::Entry::Database, out);
            ADD_FAILURE() << "extracted onto a disk without room";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘空间不足"))) << e.what();
        }
        EXPECT_FALSE(QFile::exists(out));
    }
    // The inner SmallDisk has already cleared the probe on leaving its block, so this one installs
    // a fresh figure.
    const SmallDisk disk(database.size());
    reader.extract(BackupArchiveReader::Entry::Database, out);
    EXPECT_EQ(ReadFile(out), database);
}
