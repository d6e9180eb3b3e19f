// A merge's work is bounded by what the archive holds: databases whose tables are not the
// program's, and configurations with absurdly long lists, are refused before anything changes.
#include "BackupFixtures.h"
#include "core/CommaText.h"
#include "core/Consts.h"
#include "core/DataBackup.h"
#include "core/IniFile.h"
#include "core/TIniOptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Tests that merging an archive into a notebook is refused, with an archive error and nothing
// changed, when the archive's database has a required table that is a view or virtual table, lacks
// a table or column, or carries a trigger, and when its ChuCuoYY list is too long as read or once
// merged. Each test zips a database file and a configuration file, runs MergeInto on a
// TestNotebook with options reset to defaults, and compares notebook content, the option list and
// the backup folder before and after. The last test checks that IniFile keeps the first value of
// each repeated key across a megabyte of input and that such a merge still succeeds.
TIniOptions defaults() {
    TIniOptions o;
    o.resetToDefaults();
    return o;
}

// Schemas of the four required tables; each refused case swaps one of them for a form the merge
// must reject, or adds a trigger.
const char* const FenLei = "create table FenLei (FenLeiID varchar(30) primary key, MingCheng text, NianJi "
                           "varchar(20), XueQi varchar(20), XueKe varchar(20));";
const char* const JieGou = "create table JieGou (JieGouID varchar(30) primary key, PID varchar(30), "
                           "FenLeiID varchar(30), JieGou text, BeiZhu text);";
const char* const JiHua = "create table JiHua (JiHuaID varchar(30) primary key, MingCheng text, RiQi date, "
                          "IDS text);";
const char* const TiMu =
    "create table TiMu (TiMuID varchar(30) unique, JieGouID varchar(30), Description text,"
    " ChuCuo integer, TiXing text, BeiZhu text, FenShu float, NeiRong_TiMu text,"
    " NeiRong_DaAn text, NeiRong_Annex text, LeiXing integer, Pic_TiMu blob, Pic_DaAn "
    "blob, Pic_Annex blob, PosID varchar(30));";
// A question list with no end to speak of: every row is computed as it is read.
const char* const TiMuView =
    "create view TiMu as with recursive n(i) as (select 1 union all select i + 1 from n limit 100000000) "
    "select 'V' || i as TiMuID, '2' as JieGouID, '' as Description, 1 as ChuCuo, '' as TiXing, '' as BeiZhu,"
    " 0 as FenShu, zeroblob(100000) as NeiRong_TiMu, '' as NeiRong_DaAn, '' as NeiRong_Annex, 0 as LeiXing,"
    " null as Pic_TiMu, null as Pic_DaAn, null as Pic_Annex, i as PosID from n;";

// One refused database: `what` names the generated test, `schema` is the SQL that builds it, and
// `message` is a fragment the error text must contain.
struct SchemaCase {
    const char* what;
    std::string schema;
    const char* message;
};

class RefusedSchema : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(RefusedSchema, IsRefusedBeforeTheNotebookChanges) {
    const SchemaCase& c = GetParam();
    QTemporaryDir source;
    const QString db = source.filePath(Consts::DatabaseFile);
    CreateEncryptedDatabase(db, c.schema.c_str());
    const QString archive = source.filePath("in.zip");
    // The configuration would add a new ChuCuoYY item, so the test can show that a refused
    // database also leaves the option list untouched.
    WriteZip(archive,
             {{Consts::DatabaseFile, ReadFile(db)}, {Consts::ConfigFile, "[Const]\nChuCuoYY=新原因\n"}});

    TestNotebook nb;
    // A question already in the notebook gives its content something a wrongly applied merge could
    // alter.
    nb.addTiMu("T1", kStarterMuLuID, "原有的题");
    const QStringList before = nb.content();
    TIniOptions options = defaults();
    const QString listBefore = options.ConstChuCuoYY;
    const MergeRun run = MergeInto(nb, archive, options);
    EXPECT_TRUE(run.archiveError) << run.error.toStdString();
    EXPECT_TRUE(run.error.contains(QString::fromUtf8(c.message))) << run.error.toStdString();
    EXPECT_EQ(nb.content(), before);
    EXPECT_EQ(options.ConstChuCuoYY, listBefore);
    // An empty safety copy and an empty backup folder show that the refusal comes before any copy
    // of the notebook is taken.
    EXPECT_TRUE(run.safetyCopy.isEmpty());
    EXPECT_TRUE(QDir(nb.file("backup")).entryList(QDir::Files).isEmpty());
}

// The name generator returns `what`, so each case is reported under its own name.
INSTANTIATE_TEST_SUITE_P(
    Merge, RefusedSchema,
    ::testing::Values(
        SchemaCase{"timu_view", std::string(FenLei) + JieGou + JiHua + TiMuView, "TiMu 不是普通的表"},
        SchemaCase{"fenlei_virtual",
                   std::string("create virtual table FenLei using fts3(FenLeiID, MingCheng);") + JieGou +
                       JiHua + TiMu,
                   "FenLei 不是普通的表"},
        SchemaCase{"jiegou_without_column",
                   std::string(FenLei) + "create table JieGou (JieGouID varchar(30), FenLeiID varchar(30));" +
                       JiHua + TiMu,
                   "表 JieGou 缺少列 PID"},
        SchemaCase{"jihua_missing", std::string(FenLei) + JieGou + TiMu, "缺少表 JiHua"},
        SchemaCase{"trigger",
                   std::string(FenLei) + JieGou + JiHua + TiMu +
                       "create trigger t after update on FenLei begin delete from TiMu; end;",
                   "触发器"},
        // The review tables are optional, but when present they are the program's own.
        SchemaCase{"review_schedule_view",
                   std::string(FenLei) + JieGou + JiHua + TiMu +
                       "create view FuXi as select TiMuID, '' as Due, 0 as Stability, 0 as Difficulty, 0 as "
                       "ScheduledDays, 0 as Reps, 0 as Lapses, 0 as State, '' as LastReview from TiMu;"
                       "create table FuXiJiLu (TiMuID, ReviewTime, Grade, ElapsedDays, ScheduledDays);",
                   "FuXi 不是普通的表"},
        SchemaCase{"review_trigger_of_another_body",
                   std::string(FenLei) + JieGou + JiHua + TiMu +
                       "create table FuXi (TiMuID); create table FuXiJiLu (TiMuID);"
                       "create trigger TiMu_FuXi_Delete after delete on TiMu begin delete from JieGou; end;",
                   "触发器"}),
    [](const ::testing::TestParamInfo<SchemaCase>& info) { return std::string(info.param.what); });

// An archive of a real notebook with the given configuration file.
QString archiveWithConfig(const QString& folder, const QByteArray& config) {
    TestNotebook other;
    // The question FROM-OTHER is how later tests see whether the merge brought this notebook's
    // rows in.
    other.addTiMu("FROM-OTHER", kStarterMuLuID, "别的题");
    other.con().disconnect();
    const QString archive = folder + "/with-config.zip";
    WriteZip(archive, {{Consts::DatabaseFile, ReadFile(other.database())}, {Consts::ConfigFile, config}});
    return archive;
}

// Builds a [Const] section with CRLF line ends whose ChuCuoYY holds `items` entries named prefix0
// to prefix(items-1); listConfig(2, "r") gives the items r0 and r1.
QByteArray listConfig(int items, const QString& prefix) {
    QStringList list;
    for (int i = 0; i < items; ++i)
        list << prefix + QString::number(i);
    return "[Const]\r\nChuCuoYY=" + CommaText::join(list).toUtf8() + "\r\n";
}
} // namespace

TEST(MergeBounds, AMegabyteListInTheConfigurationIsRefusedAndNothingChanges) {
    QTemporaryDir dir;
    // Just within the size an archive's configuration may have.
    const QByteArray config = listConfig(144900, "r");
    // The two asserts pin the file between one million bytes and 1 << 20 (1,048,576) bytes, so the
    // refusal comes from the list's length and not from the file's size.
    ASSERT_GT(config.size(), 1000 * 1000);
    ASSERT_LE(config.size(), 1 << 20);
    const QString archive = archiveWithConfig(dir.path(), config);
    TestNotebook nb;
    const QStringList before = nb.content();
    TIniOptions options = defaults();
    const QString listBefore = options.ConstChuCuoYY;
    const MergeRun run = MergeInto(nb, archive, options);
    EXPECT_TRUE(run.archiveError);
    EXPECT_TRUE(run.error.contains("ConstChuCuoYY")) << run.error.toStdString();
    EXPECT_EQ(options.ConstChuCuoYY, listBefore);
    EXPECT_EQ(nb.content(), before);
    EXPECT_TRUE(QDir(nb.file("backup")).entryList(QDir::Files).isEmpty());

    // Too long as it comes, even though its items repeat and the merged list would be short.
    const QByteArray repeated =
        "[Const]\r\nChuCuoYY=" + QByteArray("same,").repeated(DataImport::MaxListItems) + "same\r\n";
    // The raw list has MaxListItems + 1 copies of "same"; dropping repeats would leave one item,
    // yet the list is still refused as read.
    const MergeRun again = MergeInto(nb, archiveWithConfig(dir.path(), repeated), options);
    EXPECT_TRUE(again.archiveError);
    EXPECT_TRUE(again.error.contains("ConstChuCuoYY")) << again.error.toStdString();
    EXPECT_EQ(options.ConstChuCuoYY, listBefore);
    EXPECT_EQ(nb.content(), before);
}

// The limit holds for the merged list too; up to it, every new item arrives once, in order.
TEST(MergeBounds, TheMergedListMayReachTheLimitButNotPassIt) {
    const int limit = DataImport::MaxListItems;
    struct Case {
        int incoming;
        bool merges;
    };
    // The pupil has 10 items. With limit - 10 incoming, the merged list is exactly the limit; with
    // limit - 9 it would be one past it. The two extra items in either case's raw list still leave
    // it under the limit.
    for (const Case c : {Case{limit - 10, true}, Case{limit - 9, false}}) {
        QTemporaryDir dir;
        TestNotebook nb;
        TIniOptions options = defaults();
        QStringList mine;
        for (int i = 0; i < 10; ++i)
            mine << QString("mine%1").arg(i);
        options.setListProperty("ConstChuCuoYY", mine);
        // The incoming list repeats the pupil's items in another case: they are not added again.
        QByteArray config = listConfig(c.incoming, "new");
        // Prefixing MINE0 and Mine1 makes the raw list two items longer, but as repeats of mine0
        // and mine1 they add nothing to the merged count.
        config.replace("ChuCuoYY=", "ChuCuoYY=MINE0,Mine1,");
        const MergeRun run = MergeInto(nb, archiveWithConfig(dir.path(), config), options);
        const QStringList merged = CommaText::split(options.ConstChuCuoYY);
        if (c.merges) {
            ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
            ASSERT_EQ(merged.size(), limit);
            // Order is kept: the pupil's items come first, then the new items from new0 on, with
            // the last one at index limit - 1.
            EXPECT_EQ(merged.mid(0, 10), mine);
            EXPECT_EQ(merged[10], "new0");
            EXPECT_EQ(merged.last(), QString("new%1").arg(c.incoming - 1));
            EXPECT_EQ(nb.scalarText("select count(*) from TiMu where TiMuID='FROM-OTHER'"), "1");
        } else {
            EXPECT_TRUE(run.archiveError);
            EXPECT_EQ(merged, mine);
            // On refusal, neither the list nor the database changes: the other notebook's question
            // is not imported.
            EXPECT_EQ(nb.scalarText("select count(*) from TiMu where TiMuID='FROM-OTHER'"), "0");
        }
    }
}

// A megabyte of repeated keys is read in one pass; the first of each key counts, as before.
TEST(MergeBounds, AMegabyteOfRepeatedKeysMerges) {
    QByteArray config = "[Const]\r\nChuCuoYY=粗心,新原因\r\n";
    // Appends pairs of repeated ChuCuoYY and XueKe lines until the text reaches at least 1,024,000
    // bytes.
    while (config.size() < 1000 * 1024)
        config += "ChuCuoYY=重复\r\nXueKe=重复\r\n";
    IniFile ini;
    ini.parse(config);
    // Only the first occurrence of each key counts, and keys() lists each key once, in the order
    // first seen.
    EXPECT_EQ(ini.value("Const", "ChuCuoYY"), "粗心,新原因");
    EXPECT_EQ(ini.value("Const", "XueKe"), "重复");
    EXPECT_EQ(ini.keys("Const"), QStringList({"ChuCuoYY", "XueKe"}));

    QTemporaryDir dir;
    TestNotebook nb;
    TIniOptions options = defaults();
    const MergeRun run = MergeInto(nb, archiveWithConfig(dir.path(), config), options);
    ASSERT_EQ(run.result, DataImport::Result::Merged) << run.error.toStdString();
    EXPECT_TRUE(CommaText::split(options.ConstChuCuoYY).contains("新原因"));
    // The later ChuCuoYY lines with 重复 never reach the merged list, because only the first
    // ChuCuoYY line is read.
    EXPECT_FALSE(CommaText::split(options.ConstChuCuoYY).contains("重复"));
}
