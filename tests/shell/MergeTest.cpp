// Merging backups: what lands where, and that the fast path ends exactly where the dataset path does.
#include "BackupFixtures.h"
#include "core/CommaText.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/NotebookCompaction.h"
#include "core/Query.h"
#include "core/ReviewStore.h"
#include "core/TIniOptions.h"
#include "core/V3CategoryUpgrade.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Every test starts from the reset values, so comparing with defaults() later shows whether a
// merge changed a list.
TIniOptions defaults() {
    TIniOptions o;
    o.resetToDefaults();
    return o;
}

// Rows of a table as content() shows them, without the row number.
QStringList withoutRowNumbers(const QStringList& rows) {
    // A row reads table|row number|cells…, as the FenLei|2|F1| check further down shows. Dropping
    // the second cell and sorting lets rows that differ only in rowid compare equal. For example,
    // TiMu|4|TA0|… becomes TiMu|TA0|….
    QStringList out;
    for (const QString& row : rows) {
        QStringList cells = row.split('|');
        cells.removeAt(1);
        out << cells.join('|');
    }
    out.sort();
    return out;
}

QString backupOf(TestNotebook& nb, const QString& name = "backup-in.zip") {
    // The archive is written into the notebook's own folder. Passing a different name keeps two
    // backups of one notebook apart.
    const QString archive = nb.file(name);
    DataBackup::BackupToZip(nb.path(), archive);
    return archive;
}

void fill(TestNotebook& nb, const QString& tag) {
    // All IDs derive from the tag. For A: category FA, top directory JA with its child JAb,
    // questions TA0 to TA2 under JA each with a picture seeded by its index, and plan PA listing
    // TA0 and TA1.
    nb.addFenLei("F" + tag, "高一上学期物理", "高一", "上学期", "物理");
    nb.addJieGou("J" + tag, "F" + tag, "力学");
    nb.addJieGou("J" + tag + "b", "F" + tag, "受力分析", "J" + tag);
    for (int i = 0; i < 3; ++i)
        nb.addTiMu(QStringLiteral("T%1%2").arg(tag).arg(i), "J" + tag, "题" + tag, PicturePng(160, 100, i));
    nb.addJiHua("P" + tag, "期末复习", {"T" + tag + "0", "T" + tag + "1"});
}
} // namespace

TEST(Merge, OwnBackupChangesNothingButTheQuestionNumbers) {
    // Merging a notebook with its own backup replaces every question with itself.
    TestNotebook nb;
    fill(nb, "A");
    TIniOptions options = defaults();
    const QString archive = backupOf(nb);
    const QStringList before = nb.content();
    const QString oldNumbers = nb.scalarText("select group_concat(rowid) from TiMu");

    const MergeRun run = MergeInto(nb, archive, options);
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    // The rows match once row numbers are set aside, yet the question rowids change and none of 1,
    // 2 or 3 remains. Replaced questions are therefore inserted anew, not updated in place. The
    // error list option is unchanged because both sides hold the same one.
    EXPECT_EQ(withoutRowNumbers(nb.content()), withoutRowNumbers(before));
    EXPECT_NE(nb.scalarText("select group_concat(rowid) from TiMu"), oldNumbers);
    EXPECT_EQ(nb.scalarText("select count(*) from TiMu where rowid in (1,2,3)"), "0");
    EXPECT_EQ(options.ConstChuCuoYY, defaults().ConstChuCuoYY);
}

// Categories are matched by ID, not by name. FB shares FA's name yet is added, and FX becomes a
// second category with a name home already holds. Directories come to five: home's starter one
// plus JA, JAb, JB and JBb. Questions come to three plus three, and imported rows keep their
// links: TB1 to JB, and JBb to its parent JB.
TEST(Merge, OtherInstallationAddsCategoriesEvenUnderAnExistingName) {
    TestNotebook home, other;
    fill(home, "A");
    fill(other, "B"); // the same category name, another ID
    other.addFenLei("FX", "高二下学期数学", "高二", "下学期", "数学");
    TIniOptions options = defaults();
    const MergeRun run = MergeInto(home, backupOf(other), options);
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    EXPECT_EQ(home.scalarText("select count(*) from FenLei where MingCheng='高一上学期物理'"), "2");
    EXPECT_EQ(home.scalarText("select count(*) from FenLei where MingCheng='高二下学期数学'"), "2");
    EXPECT_EQ(home.scalarText("select count(*) from JieGou"), "5");
    EXPECT_EQ(home.scalarText("select count(*) from TiMu"), "6");
    EXPECT_EQ(home.scalarText("select JieGouID from TiMu where TiMuID='TB1'"), "JB");
    EXPECT_EQ(home.scalarText("select PID from JieGou where JieGouID='JBb'"), "JB");
}

// When both notebooks hold plan PA and question TA0, the imported rows win whole. PA's list
// becomes only 'TA0' rather than a union, and PA takes the new name. TA0 takes the new text and
// loses its picture because the imported row has none, so the count stays at three.
TEST(Merge, PlanInBothEndsWithTheImportedListAndQuestionsAreReplaced) {
    TestNotebook home, other;
    fill(home, "A");
    other.addJieGou("JA", kStarterFenLeiID, "力学");
    other.addTiMu("TA0", "JA", "改过的题");
    other.addJiHua("PA", "期末复习（新）", {"TA0"});
    TIniOptions options = defaults();
    ASSERT_EQ(MergeInto(home, backupOf(other), options).result, DataImport::Result::Merged);
    EXPECT_EQ(home.scalarText("select IDS from JiHua where JiHuaID='PA'"), "'TA0'");
    EXPECT_EQ(home.scalarText("select MingCheng from JiHua where JiHuaID='PA'"), "期末复习（新）");
    EXPECT_EQ(home.scalarText("select count(*) from TiMu where TiMuID='TA0'"), "1");
    EXPECT_EQ(home.scalarText("select NeiRong_TiMu from TiMu where TiMuID='TA0'"), "改过的题");
    EXPECT_EQ(home.scalarText("select Pic_TiMu is null from TiMu where TiMuID='TA0'"), "1");
    EXPECT_EQ(home.scalarText("select count(*) from TiMu"), "3");
}

// Each list keeps home's items in home's order and appends only the missing imported items, in
// imported order. 题义不清 is in both lists, so it appears once. The quoted "看错 题目" arrives as one
// item without its quotes. ConstTiXing, which the import leaves alone, stays at its default.
TEST(Merge, ConstantListsGainTheMissingItemsInImportedOrder) {
    TestNotebook home, other;
    TIniOptions theirs = defaults();
    theirs.ConstChuCuoYY = "粗心,题义不清,\"看错 题目\",没有思路";
    theirs.ConstXueKe = "数学,信息技术";
    // Saved into the other notebook's folder so its backup carries these lists.
    ASSERT_TRUE(theirs.SaveToFile(other.file(Consts::ConfigFile)));
    TIniOptions options = defaults();
    options.ConstChuCuoYY = "题义不清,计算错误";
    ASSERT_EQ(MergeInto(home, backupOf(other), options).result, DataImport::Result::Merged);
    EXPECT_EQ(CommaText::split(options.ConstChuCuoYY),
              (QStringList{"题义不清", "计算错误", "粗心", "看错 题目", "没有思路"}));
    EXPECT_TRUE(options.ConstXueKe.endsWith(",信息技术")) << options.ConstXueKe.toStdString();
    EXPECT_EQ(options.ConstTiXing, defaults().ConstTiXing);
}

namespace {
QStringList archivedContent(const QString& safetyCopy) {
    // Only a safety copy holding exactly the database file yields rows; anything else gives an
    // empty list, which fails the comparison.
    const auto entries = ReadZip(safetyCopy);
    if (entries.size() != 1u || entries[0].first != Consts::DatabaseFile)
        return {};
    // The bytes go to a temporary file because DatabaseContent reads a database by path.
    QTemporaryDir dir;
    QFile copy(dir.filePath("copy.db"));
    copy.open(QIODevice::WriteOnly);
    copy.write(entries[0].second);
    copy.close();
    return DatabaseContent(copy.fileName());
}
} // namespace

// No safety copy replaces another, not even one made in the same second: each holds the notebook
// as it was before its own merge.
TEST(Merge, TwoMergesInOneSecondLeaveTwoSafetyCopiesEachMadeBeforeItsMerge) {
    TestNotebook home, other;
    fill(other, "B");
    TIniOptions options = defaults();
    const QString archive = backupOf(other);
    const QStringList beforeFirst = home.content();
    const MergeRun first = MergeInto(home, archive, options);
    ASSERT_EQ(first.result, DataImport::Result::Merged) << first.error.toStdString();
    // A question added between the merges makes the two pre-merge states differ, so the two safety
    // copies can be told apart.
    home.addTiMu("LATE", kStarterMuLuID, "两次合并之间加的题");
    const QStringList beforeSecond = home.content();
    const MergeRun second = MergeInto(home, archive, options);
    ASSERT_EQ(second.result, DataImport::Result::Merged);

    // Both merges are stamped with the same second. The second copy's name therefore gains -2
    // instead of overwriting the first, and each copy holds the notebook as it stood just before
    // its own merge.
    EXPECT_EQ(QDir(home.file("backup")).entryList(QDir::Files),
              QStringList({"V4数据备份20140630-100000-2.zip", "V4数据备份20140630-100000.zip"}));
    EXPECT_EQ(first.safetyCopy, home.file("backup/V4数据备份20140630-100000.zip"));
    EXPECT_EQ(second.safetyCopy, home.file("backup/V4数据备份20140630-100000-2.zip"));
    EXPECT_EQ(archivedContent(first.safetyCopy), beforeFirst);
    EXPECT_EQ(archivedContent(second.safetyCopy), beforeSecond);
    // The working files stay: the archive, its database and its configuration, per merge.
    const QStringList working = QDir(home.file("Import")).entryList(QDir::Files);
    // Each merge keeps its working files under its own id: the archive, the extracted database and
    // the configuration.
    for (const QString& id : {first.workingId, second.workingId})
        for (const char* ext : {".zip", ".db", ".ini"})
            EXPECT_TRUE(working.contains(id + ext)) << working.join(',').toStdString();
}

// A compaction on the day of a merge keeps the merge's safety copy: the notebook from before the
// merge can still be had back.
TEST(Merge, ACompactionAfterAMergeKeepsTheMergesSafetyCopy) {
    TestNotebook home, other;
    fill(other, "B");
    TIniOptions options = defaults();
    const QStringList beforeMerge = home.content();
    const QDateTime morning(QDate(2014, 6, 30), QTime(9, 15));
    const MergeRun merge =
        MergeInto(home, backupOf(other), options, DataImport::Strategy::Attached, {}, morning);
    ASSERT_EQ(merge.result, DataImport::Result::Merged) << merge.error.toStdString();
    NotebookCompaction compaction(home.con(), home.path());
    // Compaction runs an hour later on the same day and writes its own copy beside the merge's,
    // removing neither.
    compaction.now = morning.addSecs(3600);
    compaction.Compact();
    EXPECT_EQ(QDir(home.file("backup")).entryList(QDir::Files),
              QStringList({"V4数据备份20140630-091500.zip", "V4数据备份20140630-101500.zip"}));
    EXPECT_EQ(archivedContent(merge.safetyCopy), beforeMerge);
}

// The copies kept: the newest ten, and every one of the last 30 days; files the program did not
// name are not its to remove.
TEST(Merge, OldSafetyCopiesGoByTheStatedRule) {
    // The two limits are pinned here so the cases below keep their meaning.
    EXPECT_EQ(DataBackup::KeptCopies, 10);
    EXPECT_EQ(DataBackup::KeptDays, 30);
    const QDateTime now(QDate(2026, 3, 31), QTime(20, 0));
    // Each case lists files oldest first, together with those expected to be removed. The files
    // are created empty because only their names count.
    const struct {
        const char* what;
        QStringList files; // oldest first
        QStringList removed;
    } cases[] = {
        {"ten old ones are all kept",
         {"V4数据备份20250101.zip", "V4数据备份20250102-080000.zip", "V4数据备份20250103-080000.zip",
          "V4数据备份20250104-080000.zip", "V4数据备份20250105-080000.zip", "V4数据备份20250106-080000.zip",
          "V4数据备份20250107-080000.zip", "V4数据备份20250108-080000.zip", "V4数据备份20250109-080000.zip",
          "V4数据备份20250110-080000.zip"},
         {}},
        {"beyond ten, the old ones go and the last 30 days stay",
         {"V4数据备份20250101.zip", "V4数据备份20250102-080000.zip", "V4数据备份20250102-080000-2.zip",
          "V4数据备份20260301-235959.zip", "V4数据备份20260302-000000.zip", "V4数据备份20260310-080000.zip",
          "V4数据备份20260311-080000.zip", "V4数据备份20260312-080000.zip", "V4数据备份20260313-080000.zip",
          "V4数据备份20260314-080000.zip", "V4数据备份20260315-080000.zip", "V4数据备份20260316-080000.zip",
          "V4数据备份20260316-080000-2.zip", "V4数据备份20260316-080000-3.zip",
          "V4数据备份20260317-080000.zip", "V4数据备份20260318-080000.zip", "V4数据备份20260331-193000.zip"},
         {"V4数据备份20250101.zip", "V4数据备份20250102-080000.zip", "V4数据备份20250102-080000-2.zip",
          "V4数据备份20260301-235959.zip"}},
        {"other files stay",
         {"V4数据备份.zip", "我的备份.zip", "V4数据备份20250101.txt", "V4数据备份2025010.zip"},
         {}},
    };
    // In the second case, ten of the seventeen are the newest. The 30 days count whole calendar
    // days with today included, so a copy stamped late on the day 30 days back goes, while one at
    // midnight of the next day stays along with those after it. The previous year's copies go too,
    // including one named with a date alone. The third case's names lack a full stamp or the .zip
    // ending, so they stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgramFolder folder;
        QStringList expected;
        for (const QString& name : c.files) {
            QFile file(folder.file("backup/" + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            if (!c.removed.contains(name))
                expected << name;
        }
        // The returned names are those removed. Both lists are sorted because the order of return
        // is not part of the rule.
        QStringList removed = DataBackup::PruneSafetyCopies(folder.path(), now);
        removed.sort();
        QStringList expectedRemoved = c.removed;
        expectedRemoved.sort();
        EXPECT_EQ(removed, expectedRemoved);
        expected.sort();
        EXPECT_EQ(QDir(folder.file("backup")).entryList(QDir::Files, QDir::Name), expected);
    }
}

TEST(Merge, MissingBackupFolderStopsBeforeAnythingChanges) {
    TestNotebook home, other;
    fill(other, "B");
    // Without a backup folder no safety copy can be written, so the merge must report an error
    // before it changes anything.
    QDir(home.file("backup")).removeRecursively();
    const QStringList before = home.content();
    TIniOptions options = defaults();
    const MergeRun run = MergeInto(home, backupOf(other), options);
    EXPECT_FALSE(run.error.isEmpty());
    EXPECT_EQ(home.content(), before);
}

TEST(Merge, ReportsItsTwoPhases) {
    TestNotebook home, other;
    fill(other, "B");
    TIniOptions options = defaults();
    Connection conImport;
    DataImport dataImport(home.con(), conImport, options, home.path());
    QStringList phases;
    int steps = 0;
    // phase gets each phase's hint and item count, and step is expected once per item. Phases of
    // three and three therefore give six steps.
    dataImport.progress.phase = [&](const QString& hint, int n) {
        phases << QStringLiteral("%1 %2").arg(hint).arg(n);
    };
    dataImport.progress.step = [&] { ++steps; };
    ASSERT_EQ(dataImport.ImportData(backupOf(other)), DataImport::Result::Merged);
    EXPECT_EQ(phases, (QStringList{"开始导入分类结构数据... 3", "开始导入题目... 3"}));
    EXPECT_EQ(steps, 6);
}

// --- review progress ---

namespace {
// A grading of the question on the day, stored as the review screen stores it.
void review(TestNotebook& nb, const QString& id, const QDate& day) {
    // The graded card is built by hand: one more repetition, state Review, reviewed at 09:00 UTC
    // that day, due three days later. Recording it against the previous card sets the schedule row
    // and adds one log row per call.
    ReviewStore store(nb.con());
    const ReviewCard before = store.card(id);
    ReviewCard after = before;
    after.state = ReviewState::Review;
    after.reps = before.reps + 1;
    after.lastReview = QDateTime(day, QTime(9, 0), Qt::UTC);
    after.scheduledDays = 3;
    after.due = after.lastReview.addDays(3);
    store.record(id, before, after, ReviewGrade::Good, after.lastReview);
}

QString lastReview(TestNotebook& nb, const QString& id) {
    // Only the date part is kept; a question with no schedule row gives an empty string.
    return nb.scalarText("select substr(LastReview, 1, 10) from FuXi where TiMuID = ?", {id});
}

QString logOf(TestNotebook& nb, const QString& id) {
    // The logged review dates in time order, joined by spaces.
    return nb.scalarText("select group_concat(substr(ReviewTime, 1, 10), ' ') from (select ReviewTime from "
                         "FuXiJiLu where TiMuID = ? order by ReviewTime)",
                         {id});
}
} // namespace

TEST(Merge, ReviewProgressIsKeptAndTheLaterReviewWins) {
    // Both strategies must treat review progress the same way.
    for (const DataImport::Strategy strategy :
         {DataImport::Strategy::Attached, DataImport::Strategy::RowByRow}) {
        SCOPED_TRACE(strategy == DataImport::Strategy::Attached ? "attached" : "row by row");
        // Home and school hold the same questions; each reviewed one of them later than the other.
        TestNotebook home, school;
        fill(home, "A");
        review(home, "TA0", QDate(2026, 3, 1));
        review(home, "TA1", QDate(2026, 3, 1));
        TIniOptions options = defaults();
        // School starts as a copy of home, review rows included.
        ASSERT_EQ(MergeInto(school, backupOf(home), options, strategy).result, DataImport::Result::Merged);
        EXPECT_EQ(lastReview(school, "TA1"), "2026-03-01");
        // Each side now reviews a different question later than the other side does.
        review(home, "TA0", QDate(2026, 3, 4));
        review(school, "TA1", QDate(2026, 3, 5));

        const MergeRun run = MergeInto(home, backupOf(school, "school.zip"), options, strategy);
        ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
        // Each question keeps the later of the two reviews, and the logs are united: the shared
        // first review appears once, beside each side's later one. TA2 was never reviewed, so it
        // has no schedule.
        EXPECT_EQ(lastReview(home, "TA0"), "2026-03-04");
        EXPECT_EQ(lastReview(home, "TA1"), "2026-03-05");
        EXPECT_EQ(lastReview(home, "TA2"), "");
        EXPECT_EQ(logOf(home, "TA0"), "2026-03-01 2026-03-04");
        EXPECT_EQ(logOf(home, "TA1"), "2026-03-01 2026-03-05");

        // An archive from a notebook that never reviewed leaves the progress as it is, and a
        // question deleted afterwards still takes its schedule with it.
        TestNotebook plain;
        fill(plain, "A");
        // The plain archive replaces TA0 to TA2 but brings no review rows, and home's progress
        // must survive that.
        ASSERT_EQ(MergeInto(home, backupOf(plain, "plain.zip"), options, strategy).result,
                  DataImport::Result::Merged);
        EXPECT_EQ(lastReview(home, "TA0"), "2026-03-04");
        EXPECT_EQ(logOf(home, "TA1"), "2026-03-01 2026-03-05");
        // Deleting the question removes its schedule and log rows with it.
        home.con().exec("delete from TiMu where TiMuID = 'TA0'");
        EXPECT_EQ(home.scalarText("select count(*) from FuXi where TiMuID = 'TA0'"), "0");
        EXPECT_EQ(home.scalarText("select count(*) from FuXiJiLu where TiMuID = 'TA0'"), "0");
    }
}

// --- the previous major version ---

namespace {
// An archive of the previous version: 数学 (with a directory and a question) and 物理.
QString previousVersionArchive(const QString& folder) {
    const QString db = folder + "/Mindora_Quire.db";
    CreatePreviousVersionDatabase(db);
    {
        // The connection is scoped so it closes before the file's bytes are read into the archive.
        Connection con;
        con.connect(db, Consts::databaseKey());
        // There are three categories, each with one top directory (parent '-1'), and a single
        // question under 函数.
        con.exec("insert into FenLei values ('V1', '数学'), ('V2', '物理'), ('V3', '化学')");
        con.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('VJ1','-1','V1','函数'),"
                 "('VJ2','-1','V2','电学'), ('VJ3','-1','V3','有机')");
        con.exec(
            "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, PosID) values ('VT1','VJ1','老题','VT1')");
    }
    const QString archive = folder + "/v3.zip";
    WriteZip(archive, {{"Mindora_Quire.db", ReadFile(db)}});
    return archive;
}

// Fills grade, semester and subject by name, as a user would in the dialog, then confirms.
bool completeAs(Connection& conImport, Connection& conMain, const QMap<QString, QStringList>& byName) {
    V3CategoryUpgrade::AddMissingColumns(conImport); // a second time changes nothing
    Query q(conImport);
    q.setSql("select * from FenLei order by MingCheng");
    q.open();
    // Each category row gets grade, semester and subject looked up by its name. A name missing
    // from the map gets empty values, which FirstIncompleteRow finds, so the completion fails.
    for (int r = 0; r < q.recordCount(); ++r) {
        q.setRecNo(r);
        const QStringList v = byName.value(q.text("MingCheng"));
        q.edit();
        q.setField("NianJi", v.value(0));
        q.setField("XueQi", v.value(1));
        q.setField("XueKe", v.value(2));
        q.post();
    }
    if (V3CategoryUpgrade::FirstIncompleteRow(q) >= 0)
        return false;
    // Only a fully completed table is mapped onto the main notebook's existing categories.
    V3CategoryUpgrade::MapToExisting(q, conMain);
    return true;
}
} // namespace

TEST(MergePreviousVersion, MatchingCategoryTakesTheDirectoriesOthersAreAddedWithRebuiltNames) {
    TestNotebook home;
    QTemporaryDir dir;
    const QString archive = previousVersionArchive(dir.path());
    TIniOptions options = defaults();
    const MergeRun run =
        MergeInto(home, archive, options, DataImport::Strategy::Attached, [&](Connection& imp) {
            return completeAs(imp, home.con(),
                              {{"数学", {"高二", "下学期", "数学"}},
                               {"物理", {"高一", "上学期", "物理"}},
                               {"化学", {"高一", "上学期", "物理"}}});
        });
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    // 数学 is completed with the starter category's grade, semester and subject. Its directory VJ1
    // therefore moves under the starter ID, and the starter keeps its name. VT1 stays in VJ1. 物理
    // has no counterpart: it keeps V2 with its name rebuilt from the three fields, giving three
    // categories in all.
    const QString starter = QString::fromLatin1(kStarterFenLeiID);
    EXPECT_EQ(home.scalarText("select FenLeiID from JieGou where JieGouID='VJ1'"), starter);
    EXPECT_EQ(home.scalarText("select MingCheng from FenLei where FenLeiID=?", {starter}), "高二下学期数学");
    EXPECT_EQ(home.scalarText("select JieGouID from TiMu where TiMuID='VT1'"), "VJ1");
    EXPECT_EQ(home.scalarText("select count(*) from FenLei"), "3");
    EXPECT_EQ(home.scalarText("select MingCheng || NianJi || XueQi || XueKe from FenLei where FenLeiID='V2'"),
              "高一上学期物理高一上学期物理");
    // 化学 completed as the same as 物理, which has no counterpart: both keep their own IDs.
    EXPECT_EQ(home.scalarText("select MingCheng from FenLei where FenLeiID='V3'"), "高一上学期物理");
}

TEST(MergePreviousVersion, TwoCategoriesOnOneExistingCategoryBecomeOne) {
    TestNotebook home;
    QTemporaryDir dir;
    const QString archive = previousVersionArchive(dir.path());
    TIniOptions options = defaults();
    const QStringList math{"高二", "下学期", "数学"};
    const MergeRun run =
        MergeInto(home, archive, options, DataImport::Strategy::Attached, [&](Connection& imp) {
            return completeAs(imp, home.con(),
                              {{"数学", math}, {"物理", math}, {"化学", {"高三", "寒假", "化学"}}});
        });
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    // 数学 and 物理 both land on the starter category, which ends up holding its own directory plus 函数
    // and 电学. Only 化学 is added, giving two categories.
    const QString starter = QString::fromLatin1(kStarterFenLeiID);
    EXPECT_EQ(home.scalarText("select count(*) from JieGou where FenLeiID=?", {starter}),
              "3"); // 我的错题, 函数, 电学
    EXPECT_EQ(home.scalarText("select count(*) from FenLei"), "2");
}

TEST(MergePreviousVersion, CancelledOrUnattendedCompletionMergesNothing) {
    TestNotebook home;
    QTemporaryDir dir;
    const QString archive = previousVersionArchive(dir.path());
    const QStringList before = home.content();
    TIniOptions options = defaults();
    // A callback that declines gives NotCompleted and changes nothing.
    EXPECT_EQ(
        MergeInto(home, archive, options, DataImport::Strategy::Attached, [](Connection&) { return false; })
            .result,
        DataImport::Result::NotCompleted);
    EXPECT_EQ(home.content(), before);
    const QStringList files = FilesBelow(home.path());
    // Without a callback the merge reports NeedsCompletion, and no file below the notebook appears
    // or changes: no safety copy and no working files.
    EXPECT_EQ(MergeInto(home, archive, options).result, DataImport::Result::NeedsCompletion);
    EXPECT_EQ(FilesBelow(home.path()), files);
    EXPECT_EQ(home.content(), before);
}

// --- the fast path against the dataset path ---

namespace {
struct Mixture {
    const char* what;
    // rows may hold several statements separated by ';'. stops tells whether the merge is expected
    // to end with an error.
    const char* rows; // SQL run on the imported database after the common rows
    bool stops;
};

QString looseArchive(const QString& folder, const char* rows) {
    const QString db = folder + "/Mindora_Quire_V4.db";
    // The archive is built from the current database file name, with LooseSchema as its schema.
    CreateEncryptedDatabase(db, LooseSchema);
    Connection con;
    con.connect(db, Consts::databaseKey());
    // Besides a new category F1, the archive holds the starter category and the starter directory
    // under changed names, so rows present on both sides are replaced.
    con.exec("insert into FenLei values ('F1','新分类','高一','上学期','数学'), (?, "
             "'改名','高二','下学期','数学')",
             {QString::fromLatin1(kStarterFenLeiID)});
    con.exec("insert into JieGou values ('J1','-1','F1','新目录',null), (?, '-1', ?, '改名的目录', 'x')",
             {QString::fromLatin1(kStarterMuLuID), QString::fromLatin1(kStarterFenLeiID)});
    con.exec("insert into JiHua values ('P1','计划','2014-06-30',\"'H1','N1'\")");
    // Both new and already present questions, pictures, an empty picture, an empty text, a number as text.
    Statement add(
        con, "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, Pic_TiMu, Pic_DaAn, ChuCuo, FenShu, PosID,"
             " Extra) values (?,?,?,?,?,?,?,?,?)");
    // N1 and N2 are new, while H1 and H2 replace home questions. H1 has an empty text, an empty
    // (not null) answer picture and ChuCuo given as text. N2 is null everywhere but its directory.
    const QVariantList rowsToAdd[] = {
        {"N1", "J1", "新题", PicturePng(90, 60, 1), QVariant(), 3, 0.5, "N1", "x"},
        {"H1", "J1", "", PicturePng(90, 60, 2), QByteArray(""), "2", 1, "H1", QVariant()},
        {"N2", "J1", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"H2", "J1", "改过", QVariant(), QVariant(), 1, 2.25, "P", QVariant()},
    };
    for (const QVariantList& values : rowsToAdd) {
        add.reset();
        add.bindAll(values);
        add.step();
    }
    // Empty parts are skipped, so the clean case runs no extra statement.
    for (const QString& statement : QString::fromUtf8(rows).split(';', Qt::SkipEmptyParts))
        con.exec(statement);
    // Closed before its bytes are read into the archive.
    con.disconnect();
    const QString archive = folder + "/loose.zip";
    WriteZip(archive, {{Consts::DatabaseFile, ReadFile(db)}});
    return archive;
}
} // namespace

class MergePaths : public ::testing::TestWithParam<Mixture> {};

TEST_P(MergePaths, FastPathEndsWhereTheDatasetPathEnds) {
    const Mixture& m = GetParam();
    QTemporaryDir dir;
    const QString archive = looseArchive(dir.path(), m.rows);
    QStringList results[2];
    QStringList before[2];
    QString errors[2];
    // Index 0 runs row by row and index 1 attached; both start from identical notebooks.
    const DataImport::Strategy strategies[2] = {DataImport::Strategy::RowByRow,
                                                DataImport::Strategy::Attached};
    for (int i = 0; i < 2; ++i) {
        TestNotebook home;
        home.addJieGou("J0", kStarterFenLeiID, "旧目录");
        home.addTiMu("H0", "J0", "旧题");
        home.addTiMu("H1", "J0", "会被替换", PicturePng(90, 60, 3));
        home.addTiMu("H2", "J0", "也会被替换");
        home.addTiMu("H3", "J0", "留下");
        // Deleting H3 leaves a hole before H4's rowid, so both paths must number new rows the same
        // way across it.
        home.con().exec("delete from TiMu where TiMuID='H3'"); // a gap in the row numbers
        home.addTiMu("H4", "J0", "最后");
        TIniOptions options = defaults();
        before[i] = home.content();
        const MergeRun run = MergeInto(home, archive, options, strategies[i]);
        errors[i] = run.error;
        results[i] = home.content();
    }
    // value(r) gives an empty string past a list's end, so a length difference shows up as a
    // mismatched row.
    for (int r = 0; r < qMax(results[0].size(), results[1].size()); ++r)
        EXPECT_EQ(results[1].value(r), results[0].value(r)) << "row " << r;
    EXPECT_EQ(!errors[0].isEmpty(), m.stops) << errors[0].toStdString();
    // Whatever stops the merge undoes it whole; a merge that ends takes the categories too.
    if (m.stops)
        EXPECT_EQ(results[0], before[0]) << errors[0].toStdString();
    else
        EXPECT_TRUE(results[0].join('\n').contains("FenLei|2|F1|")) << errors[0].toStdString();
    EXPECT_EQ(!errors[1].isEmpty(), m.stops) << errors[1].toStdString();
}

// A duplicated category ID and a question without an ID do not stop the merge. A directory with a
// null parent, or a question given twice, stops it even though a valid row follows.
INSTANTIATE_TEST_SUITE_P(
    Merge, MergePaths,
    ::testing::Values(
        Mixture{"clean", "", false},
        Mixture{"duplicate_category_ids", "insert into FenLei values ('F1','又一个','高三','寒假','英语')",
                false},
        Mixture{"question_without_id", "insert into TiMu (TiMuID, NeiRong_TiMu) values (null, 'x')", false},
        Mixture{"directory_without_parent_stops_the_directories",
                "insert into JieGou values ('J9', null, 'F1', '坏目录', null);"
                "insert into JieGou values ('J8', '-1', 'F1', '之后的目录', null)",
                true},
        Mixture{"question_twice_stops_the_questions",
                "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu) values ('N1', 'J1', '第二份');"
                "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu) values ('N9', 'J1', '之后的题')",
                true}),
    [](const ::testing::TestParamInfo<Mixture>& info) { return std::string(info.param.what); });

// --- a merge that stops half-way ---

namespace {
// A picture that does not compress: its PNG is about as large as its pixels.
QByteArray noisePng(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // Seeded with 7, so every run draws the same pixels. The OR with 0xff000000 makes each pixel
    // opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// The review rows of a notebook, as text.
QStringList reviewRows(TestNotebook& nb) {
    QStringList rows;
    // Schedule rows first, then log rows, each sorted so two readings compare equal.
    for (const char* sql : {"select TiMuID || '|' || Due || '|' || Reps from FuXi order by TiMuID",
                            "select TiMuID || '|' || ReviewTime from FuXiJiLu order by TiMuID, ReviewTime"}) {
        Statement st(nb.con(), QString::fromLatin1(sql));
        while (st.step())
            rows << st.value(0).toString();
    }
    return rows;
}

enum class Stop { RepeatedId, FullDisk };

// An archive that replaces the reviewed questions TA0 and TA1 before something stops the merge:
// TA1 twice, or a question too large for the room the notebook has left.
QString stoppingArchive(const QString& folder, Stop stop) {
    if (stop == Stop::FullDisk) {
        // School holds the same A rows as home, so TA0 and TA1 are replaced before the large TZ
        // fails to fit.
        TestNotebook school;
        fill(school, "A");
        school.addTiMu("TZ", "JA", "一张很大的图", noisePng(400, 400));
        // Written beside the caller's files: the school's folder goes with it.
        DataBackup::BackupToZip(school.path(), folder + "/full.zip");
        return folder + "/full.zip";
    }
    return RepeatedQuestionArchive(folder);
}
} // namespace

TEST(Merge, AMergeThatStopsHalfWayIsUndoneWholeAndSaysSo) {
    for (const Stop stop : {Stop::RepeatedId, Stop::FullDisk})
        for (const DataImport::Strategy strategy :
             {DataImport::Strategy::Attached, DataImport::Strategy::RowByRow}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(stop == Stop::RepeatedId ? "repeated ID" : "full disk",
                                  strategy == DataImport::Strategy::Attached ? "attached" : "row by row")
                             .toStdString());
            TestNotebook home;
            fill(home, "A");
            review(home, "TA0", QDate(2026, 3, 1));
            review(home, "TA1", QDate(2026, 3, 2));
            QTemporaryDir dir;
            const QString archive = stoppingArchive(dir.path(), stop);
            // For example, a notebook of 100 pages may grow to 160: enough for the small rows, not
            // for the picture.
            if (stop == Stop::FullDisk) // the disk holds a few more pages, not the large picture
                home.con().exec(QStringLiteral("pragma max_page_count = %1")
                                    .arg(home.con().scalar("pragma page_count").toLongLong() + 60));
            const QStringList before = home.content();
            const QStringList reviewsBefore = reviewRows(home);
            // Two reviewed questions give two schedule rows and two log rows.
            ASSERT_EQ(reviewsBefore.size(), 4);

            TIniOptions options = defaults();
            const MergeRun run = MergeInto(home, archive, options, strategy);
            // The error starts with the stop message, names the cause and shows the pupil no SQL.
            EXPECT_TRUE(run.error.startsWith(DataImport::StoppedMessage)) << run.error.toStdString();
            EXPECT_TRUE(run.error.contains(stop == Stop::RepeatedId ? "编号重复" : "磁盘空间不够"))
                << run.error.toStdString();
            EXPECT_FALSE(run.error.contains("insert into"))
                << run.error.toStdString(); // no SQL for the pupil
            EXPECT_EQ(home.content(), before);
            EXPECT_EQ(reviewRows(home), reviewsBefore);
            // The notebook goes on working: the next grading is stored beside the kept ones.
            home.con().exec("pragma max_page_count = 1073741823");
            review(home, "TA2", QDate(2026, 3, 3));
            // Grading TA2 adds one schedule row and one log row, so four rows become six.
            EXPECT_EQ(reviewRows(home).size(), 6);
        }
}
