// The navigation's statements and the library's writes, run on a real encrypted notebook.
#include "LibraryFixture.h"

#include "core/DataAccess.h"
#include "core/LibraryEdits.h"
#include "core/NavQuery.h"
#include "core/Query.h"
#include "library/TfrmBatch_ChangeProperties.h"

namespace {
using Edits = LibraryEdits;

// Builds a directory-mode selection with the structure panel open, the current directory and any
// extra selected directories.
NavSelection muLu(const QString& current, const QStringList& selected = {}) {
    NavSelection s;
    s.mode = NavMode::MuLu;
    s.jieGouOpen = true;
    s.currentJieGouID = current;
    s.selectedJieGouIDs = selected;
    return s;
}
} // namespace

TEST(NavQueryMemo, LineBreaksAndSingleBlanksSeparate) {
    const struct {
        QString memo;
        QStringList items;
    } cases[] = {
        {"12\r\n15  7", {"12", "15", "", "7"}},
        {"12\n15 7", {"12", "15", "7"}},
        {"", {}},
        {"9", {"9"}},
    };
    // "\r\n" counts as one break. Two blanks in a row leave an empty item between them.
    for (const auto& c : cases)
        EXPECT_EQ(NavQuery::BianHaoItems(c.memo), c.items) << c.memo.toStdString();
    NavSelection s;
    s.mode = NavMode::BianHao;
    s.memo = "12\r\n15  7";
    // Each item, including the empty one, becomes one bound parameter of the rowid list, so
    // nothing from the memo is written into the SQL.
    const SqlStatement where = NavQuery::BuildWhere(s);
    EXPECT_EQ(where.sql, "rowid in (?,?,?,?)");
    EXPECT_EQ(where.params, QVariantList({"12", "15", "", "7"}));
    s.memo.clear();
    // An empty memo gives the condition TiMuID is null instead of an empty in-list.
    EXPECT_EQ(NavQuery::BuildWhere(s).sql, "TiMuID is null");
}

TEST(NavQueryPlans, IdsAreParsedFromQuotedLiteralsOnly) {
    // Only quoted literals count, and a doubled quote inside one stands for one quote. Parsing
    // keeps "a" and stops at the first item that is not a literal followed by a comma or the end.
    EXPECT_EQ(NavQuery::ParsePlanIDS("'a','b''c'"), QStringList({"a", "b'c"}));
    EXPECT_EQ(NavQuery::ParsePlanIDS(""), QStringList());
    // SQL text in IDS names no question: it is dropped, never pasted.
    EXPECT_EQ(NavQuery::ParsePlanIDS("'x') or 1=1 --"), QStringList());
    EXPECT_EQ(NavQuery::ParsePlanIDS("'a',b,'c' or '1'='1'"), QStringList({"a"}));
    // AddToPlanIDS appends only IDs not already present, drops repeated ones and doubles any quote
    // inside an ID.
    EXPECT_EQ(Edits::AddToPlanIDS("'a','b'", {"b", "c"}), "'a','b','c'");
    EXPECT_EQ(Edits::AddToPlanIDS("", {"x'y", "x'y"}), "'x''y'");
}

TEST(NavQuerySearch, ConditionsInOrderWithTheCategoryLast) {
    NavSearch f;
    f.rangeFenLeiID = "F1";
    EXPECT_TRUE(NavQuery::BuildSearchWhere(f).isEmpty()); // nothing ticked: no condition at all
    f.description = true;                                 // ticked but empty: skipped
    EXPECT_TRUE(NavQuery::BuildSearchWhere(f).isEmpty());
    f.level = true;
    f.sym = "=";
    f.levelValue = 3;
    SqlStatement w = NavQuery::BuildSearchWhere(f);
    // The category subquery is added only after at least one real condition, and it always comes
    // last.
    EXPECT_EQ(w.sql, "ChuCuo=? and JieGouID in (select JieGouID from JieGou where FenLeiID=?)");
    EXPECT_EQ(w.params, QVariantList({3, "F1"}));
    f.descriptionText = "函数";
    f.chuCuoYY = true;
    f.chuCuoYYText = "计算错误";
    f.tiXing = true;
    f.tiXingText = "选择";
    // The text of an invalid operator is not pasted into the SQL: the level condition stays
    // ChuCuo=?.
    f.sym = "; drop table TiMu"; // not one of the three operators
    w = NavQuery::BuildSearchWhere(f);
    EXPECT_EQ(w.sql, "ChuCuo=? and Description like ? and BeiZhu=? and TiXing=? and "
                     "JieGouID in (select JieGouID from JieGou where FenLeiID=?)");
    // The conditions come in a fixed order: level, description (wrapped in % for like), BeiZhu,
    // TiXing, then the category.
    EXPECT_EQ(w.params, QVariantList({3, "%函数%", "计算错误", "选择", "F1"}));
}

TEST(NavQueryStatements, CategoryListFiltersByGradeAndSemesterOnly) {
    // Passing true drops the grade and semester filter. The statement keeps its trailing space.
    EXPECT_EQ(NavQuery::FenLeiList(true, "高二", "下学期").sql, "select * from FenLei ");
    const SqlStatement s = NavQuery::FenLeiList(false, "高二", "下学期");
    EXPECT_EQ(s.sql, "select * from FenLei where NianJi=? and XueQi=?");
    EXPECT_EQ(s.params, QVariantList({"高二", "下学期"}));
    EXPECT_TRUE(NavQuery::TiMuList(SqlStatement{"TiMuID is null", {}})
                    .sql.endsWith("FROM [TIMU] where TiMuID is null order by [TiMu].[PosID]"));
}

using NavQueryOnNotebook = LibraryFixture;

TEST_F(NavQueryOnNotebook, DirectoryModeShowsOnlyTheDirectoriesOwnQuestions) {
    // Only questions whose JieGouID is the current directory are listed, not those of its child
    // directories.
    EXPECT_EQ(listed(muLu("D1")), QStringList({"q1", "q2", "q3"})); // not D1a's or D1b's
    // With several selected directories, the questions of every selected one are listed.
    EXPECT_EQ(listed(muLu("D1a", {"D1a", "D2"})), QStringList({"q4", "q6"}));
    EXPECT_EQ(listed(muLu("")), QStringList()); // an empty current row shows nothing
    NavSelection closed;
    // With the panel closed, curMuLuID picks the directory.
    closed.curMuLuID = "D2";
    EXPECT_EQ(listed(closed), QStringList({"q6"}));
    // A name with a quote is a value like any other.
    addJieGou("T'1", "-1", "F1", "Tom's");
    addTiMu("qt", "T'1", "p9");
    EXPECT_EQ(listed(muLu("T'1")), QStringList({"qt"}));
}

TEST_F(NavQueryOnNotebook, PlanModeListsSharedQuestionsOnceAndNothingWithoutTicks) {
    NavSelection s;
    s.mode = NavMode::JiHua;
    EXPECT_EQ(listed(s), QStringList());
    // P1 and P2 share a question, so the three collected IDs hold it once.
    s.planTiMuIDs = NavQuery::CollectPlanIDs(dm.conMain, {"P1", "P2"});
    EXPECT_EQ(s.planTiMuIDs.size(), 3);
    EXPECT_EQ(listed(s), QStringList({"q1", "q2", "q6"}));
    // Questions deleted since simply match nothing.
    ExecSQL("delete from TiMu where TiMuID='q1'");
    EXPECT_EQ(listed(s), QStringList({"q2", "q6"}));
}

TEST_F(NavQueryOnNotebook, APlanHoldingSqlTextListsNothingAndChangesNothing) {
    addJiHua("PX", "坏计划", "'x') or 1=1 --");
    addJiHua("PY", "坏计划二", "'q1'); delete from TiMu; --");
    addJiHua("PZ", "坏计划三", "'x' or '1'='1'");
    const int questions = count("TiMu");
    NavSelection s;
    s.mode = NavMode::JiHua;
    // None of the three IDS strings yields an ID that lists anything, and the TiMu count stays the
    // same.
    s.planTiMuIDs = NavQuery::CollectPlanIDs(dm.conMain, {"PX", "PY", "PZ"});
    EXPECT_EQ(listed(s), QStringList());
    EXPECT_EQ(count("TiMu"), questions);
}

TEST_F(NavQueryOnNotebook, CategoryNumberAndSearchModes) {
    NavSelection s;
    s.mode = NavMode::FenLei;
    EXPECT_EQ(listed(s), QStringList()); // no ticked category
    s.fenLeiIDs = {"F1"};
    // F1 holds six of the seven questions, and F2 adds the last one.
    EXPECT_EQ(listed(s), QStringList({"q1", "q2", "q3", "q4", "q5", "q6"}));
    s.fenLeiIDs = {"F1", "F2"};
    EXPECT_EQ(listed(s).size(), 7);

    s.mode = NavMode::BianHao;
    // The "x" item is kept but matches no rowid.
    s.memo = QStringLiteral("%1\r\n%2  x").arg(rowidOf("q3")).arg(rowidOf("q6"));
    EXPECT_EQ(listed(s), QStringList({"q3", "q6"}));

    s.mode = NavMode::CustomFind;
    s.search.rangeFenLeiID = "F1";
    EXPECT_EQ(listed(s), QStringList()); // nothing ticked, whatever the category
    s.search.level = true;
    s.search.sym = "=";
    s.search.levelValue = 3;
    EXPECT_EQ(listed(s), QStringList({"q2", "q3"}));
    s.search.description = true;
    s.search.descriptionText = "Tom's";
    EXPECT_EQ(listed(s), QStringList({"q3"}));
    // A cleared category matches nothing even when conditions are ticked.
    s.search.rangeFenLeiID.clear(); // no category matches nothing
    EXPECT_EQ(listed(s), QStringList());
}

TEST_F(NavQueryOnNotebook, MovingSwapsPosIdsAndKeepsTheMovedRecordCurrent) {
    Query list(dm.conMain);
    const SqlStatement st = NavQuery::TiMuList(muLu("D1"));
    list.setSql(st.sql, st.params);
    list.open();
    // Record numbers start at zero, so record 1 is q2.
    list.setRecNo(1); // q2
    // Moving q2 up swaps its PosID with q1's, and q2 stays the current record, now at number 0.
    ASSERT_TRUE(Edits::MoveRecord(list, Edits::Up));
    EXPECT_EQ(list.text("TiMuID"), "q2");
    EXPECT_EQ(list.recNo(), 0);
    EXPECT_EQ(scalar("select PosID from TiMu where TiMuID='q2'").toString(), "p1");
    EXPECT_EQ(scalar("select PosID from TiMu where TiMuID='q1'").toString(), "p2");
    // MoveRecord returns false when there is no neighbour in the direction of the move.
    EXPECT_FALSE(Edits::MoveRecord(list, Edits::Up)); // first record up: nothing
    list.last();
    EXPECT_FALSE(Edits::MoveRecord(list, Edits::Down));
    EXPECT_EQ(idsOf(st), QStringList({"q2", "q1", "q3"}));

    // Equal neighbours: the same values go back and the order stays.
    ExecSQL("update TiMu set PosID='same' where TiMuID in ('q1','q3')");
    list.close();
    list.open();
    const QStringList before = idsOf(st);
    list.setRecNo(2);
    const QString moved = list.text("TiMuID");
    // When both PosIDs are equal, the swap writes the same values back. The order stays the same
    // and the moved record stays current.
    ASSERT_TRUE(Edits::MoveRecord(list, Edits::Up));
    EXPECT_EQ(idsOf(st), before);
    EXPECT_EQ(list.text("TiMuID"), moved);
}

TEST_F(NavQueryOnNotebook, BatchStatementsTouchOnlyTheGivenQuestions) {
    Edits::Exec(Edits::ChangeLevel(-1, {"q1", "q2"}));
    // ChangeLevel adds the delta to ChuCuo. q1 goes from 1 to 0 and q2 from 3 to 2.
    EXPECT_EQ(scalar("select ChuCuo from TiMu where TiMuID='q1'").toInt(), 0); // no lower bound
    EXPECT_EQ(scalar("select ChuCuo from TiMu where TiMuID='q2'").toInt(), 2);
    Edits::Exec(Edits::ChangeLevel(1, {"q1"}));
    EXPECT_EQ(scalar("select ChuCuo from TiMu where TiMuID='q1'").toInt(), 1);
    Edits::Exec(Edits::ChangeJieGou("D2", {"q1"}));
    EXPECT_EQ(scalar("select JieGouID from TiMu where TiMuID='q1'").toString(), "D2");
    // An ID that matches no question, such as one with a quote, deletes nothing, so only q1 goes
    // and the count drops from 7 to 6.
    Edits::Exec(Edits::DeleteTiMu({"q1", "q'x"}));
    EXPECT_EQ(count("TiMu"), 6);
    EXPECT_EQ(scalar("select IDS from JiHua where JiHuaID='P1'").toString(), "'q1','q2'"); // plans keep IDs
    Edits::Exec(Edits::DeleteTiMu({})); // an empty list matches nothing
    EXPECT_EQ(count("TiMu"), 6);
}

TEST_F(NavQueryOnNotebook, PropertyAssignmentsStoreTextsExactlyAsTyped) {
    using Dialog = TfrmBatch_ChangeProperties;
    Dialog::Choice c;
    // With nothing ticked there are no assignments, and a ticked text field with empty text is
    // skipped too.
    EXPECT_TRUE(Dialog::BuildAssignments(c).isEmpty());
    c.description = true; // ticked with an empty text: nothing to change
    EXPECT_TRUE(Dialog::BuildAssignments(c).isEmpty());
    c.description = false;
    c.level = true;
    c.levelValue = 3;
    c.tiXing = true;
    c.tiXingText = "选择";
    SqlStatement a = Dialog::BuildAssignments(c);
    // Assignments are joined by commas in a fixed order, and every value is bound.
    EXPECT_EQ(a.sql, "ChuCuo=?,TiXing=?");
    EXPECT_EQ(a.params, QVariantList({3, "选择"}));

    c = {};
    c.description = true;
    c.descriptionText = "a b, \"c\" d'e";
    c.chuCuoYY = true;
    c.chuCuoYYText = "没有思路";
    a = Dialog::BuildAssignments(c);
    EXPECT_EQ(a.sql, "Description=?,BeiZhu=?");
    // Quotes, commas and blanks in the description reach both rows unchanged because they are
    // bound as parameters. q6 is not in the list and keeps its empty description.
    Edits::Exec(Edits::ChangeProperties(a, {"q4", "q5"}));
    for (const char* id : {"q4", "q5"}) {
        EXPECT_EQ(scalar("select Description from TiMu where TiMuID=?", {id}).toString(), "a b, \"c\" d'e");
        EXPECT_EQ(scalar("select BeiZhu from TiMu where TiMuID=?", {id}).toString(), "没有思路");
    }
    EXPECT_EQ(scalar("select Description from TiMu where TiMuID='q6'").toString(), "");
}

TEST_F(NavQueryOnNotebook, MergingAndDeletingCategories) {
    addJieGou("E2", "-1", "F3", "杂项");
    // Directories of F2 and F3 move into F1 and those categories are removed. F1 keeps its own
    // name and ends up with six directories.
    Edits::MergeFenLei("F1", {"F2", "F3"});
    EXPECT_EQ(count("FenLei"), 1);
    EXPECT_EQ(scalar("select count(*) from JieGou where FenLeiID='F1'").toInt(), 6);
    EXPECT_EQ(scalar("select MingCheng from FenLei").toString(), "高二下学期数学");
    EXPECT_EQ(count("TiMu"), 7); // questions move with their directories

    // Deleting the category's content removes every directory and question, but the two plans
    // remain.
    Edits::DeleteFenLeiContent("F1");
    EXPECT_EQ(count("JieGou"), 0);
    EXPECT_EQ(count("TiMu"), 0);
    EXPECT_EQ(count("JiHua"), 2);
}

// Thousands of questions in a plan, a number list or a batch: more than SQLite binds one by one.
TEST_F(NavQueryOnNotebook, PlansNumberListsAndBatchesOfThousandsOfQuestions) {
    const int n = 5000;
    QStringList ids, numbers;
    // One transaction around the 5000 inserts.
    ExecSQL("begin");
    for (int i = 0; i < n; ++i) {
        // Zero-padded numbers make the IDs and PosIDs sort in insertion order.
        ids << QString("big%1").arg(i, 4, 10, QChar('0'));
        numbers << QString::number(addTiMu(ids.last(), "D2", QString("z%1").arg(i, 4, 10, QChar('0'))));
    }
    ExecSQL("commit");
    // The plan also names a question that is gone and one quoted ID of the small library.
    addJiHua("PBIG", "大计划",
             LibraryEdits::AddToPlanIDS("", QStringList(ids) << "gone"
                                                             << "q7"));
    NavSelection plan;
    plan.mode = NavMode::JiHua;
    plan.planTiMuIDs = NavQuery::CollectPlanIDs(dm.conMain, {"PBIG"});
    // The count is 5000 IDs plus "gone" plus "q7".
    ASSERT_EQ(plan.planTiMuIDs.size(), n + 2);
    // q7 lists first, before all the z PosIDs. "gone" matches no row.
    EXPECT_EQ(listed(plan), QStringList({"q7"}) + ids); // in PosID order

    NavSelection byNumber;
    byNumber.mode = NavMode::BianHao;
    // The test expects q1's rowid, written with a leading zero, to still match q1.
    byNumber.memo = numbers.mid(0, 3000).join("\n") + "\n0" + QString::number(rowidOf("q1"));
    EXPECT_EQ(listed(byNumber), QStringList({"q1"}) + ids.mid(0, 3000));

    // A batch change over 4,000 of them, then deleting 1,200, touches exactly those.
    Edits::Exec(Edits::ChangeJieGou("E1", ids.mid(0, 4000)));
    // The count includes q7, which was already in E1, so it is 4001.
    EXPECT_EQ(scalar("select count(*) from TiMu where JieGouID='E1'").toInt(), 4000 + 1); // q7 was there
    Edits::Exec(Edits::ChangeLevel(1, ids.mid(1000, 2000)));
    // The test expects exactly the 2000 changed rows to have ChuCuo 2.
    EXPECT_EQ(scalar("select count(*) from TiMu where ChuCuo=2 and TiMuID like 'big%'").toInt(), 2000);
    Edits::Exec(Edits::DeleteTiMu(ids.mid(0, 1200)));
    EXPECT_EQ(scalar("select count(*) from TiMu where TiMuID like 'big%'").toInt(), n - 1200);
    // The first 1200 IDs are deleted, so the smallest ID left is big1200.
    EXPECT_EQ(scalar("select min(TiMuID) from TiMu where TiMuID like 'big%'").toString(), "big1200");
}
