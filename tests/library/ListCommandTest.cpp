// quirectl list as a user runs it, over the same query building as the library.
#include "LibraryFixture.h"

#include "core/DataAccess.h"

namespace {
// Result of one list run: the exit code, the stdout lines with empty lines dropped and the heading
// line removed, and the stderr text.
struct ListRun {
    int code;
    QStringList lines; // without the heading
    QString err;
};

class QuireCtlList : public LibraryFixture {
protected:
    // Runs quirectl with "list", the fixture's folder path and then the given options, and splits
    // stdout on newlines. The first line is removed only when there is output, so a run that
    // prints nothing gives an empty list.
    ListRun list(const QStringList& args) {
        const CtlRun r = RunQuireCtl(QStringList{"list", folder.path()} + args);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return {r.code, lines, r.err};
    }
    // Takes field 1 of each tab-separated line, which is the TiMuID. Field 0 is the rowid, as the
    // line checked below shows.
    static QStringList idsOf(const ListRun& r) {
        QStringList ids;
        for (const QString& line : r.lines)
            ids << line.section('\t', 1, 1);
        return ids;
    }
};
} // namespace

TEST_F(QuireCtlList, PrintsTheQuestionsInListOrder) {
    // 'p0' sorts before the PosIDs of q1 and q2, so q3 has to come first in the listing.
    ExecSQL("update TiMu set PosID='p0' where TiMuID='q3'");
    const ListRun r = list({"--directory", "D1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(idsOf(r), QStringList({"q3", "q1", "q2"}));
    EXPECT_EQ(r.lines.first(), QStringLiteral("%1\tq3\t3\t选择\t计算错误\tTom's 单调性").arg(rowidOf("q3")));

    EXPECT_EQ(idsOf(list({"--category", "F2"})), QStringList({"q7"}));
    EXPECT_EQ(idsOf(list({"--plan", "P2"})), QStringList({"q2", "q6"}));
    // The numbers are given as q6 then q1, with two blanks between them. The output still follows
    // list order, not input order.
    EXPECT_EQ(idsOf(list({"--numbers", QStringLiteral("%1  %2").arg(rowidOf("q6")).arg(rowidOf("q1"))})),
              QStringList({"q1", "q6"}));
}

TEST_F(QuireCtlList, APlanHoldingSqlTextListsNothing) {
    addJiHua("PX", "坏计划", "'x') or 1=1 --");
    const ListRun r = list({"--plan", "PX"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(count("TiMu"), 7);
}

TEST_F(QuireCtlList, RefusesWhatItCannotDo) {
    // An unknown option and a run with no selection both exit with 2. A folder without a database
    // exits with 1.
    EXPECT_EQ(list({"--everything", "x"}).code, 2);
    EXPECT_EQ(list({}).code, 2);
    TestProgramFolder empty(false);
    const CtlRun r = RunQuireCtl({"list", empty.path(), "--directory", "D1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no database"));
}
