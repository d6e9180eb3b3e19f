// Opening a review session (the day's questions chosen and the first one's record loaded) on a
// notebook of 20,000 questions of which 2,000 are due, beside the bare SQLite select of the due IDs.
// Measured too, not compared: the review screen's Start over the chosen questions (the session
// started, the first question loaded and laid out: the widget's cost), and the look-up of the day's
// new questions that the session does when it reaches them.
#include "BenchNotebook.h"
#include "Compare.h"

#include "core/Connection.h"
#include "core/Consts.h"
#include "core/ReviewSession.h"
#include "core/ReviewStore.h"
#include "review/TfraReview.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <algorithm>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {
constexpr int kQuestions = 20000;
constexpr int kDue = 2000;
constexpr int kLater = 3000; // scheduled, not yet due
constexpr int kLogPerQuestion = 5;
const QDateTime kNow(QDate(2026, 6, 1), QTime(19, 0));

struct Session {
    BenchNotebook notebook;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TfraReview> screen;
};
std::unique_ptr<Session> g_session;

QString id(int q) {
    return QStringLiteral("2026%1ABCDEF0123456").arg(q, 13, 10, QLatin1Char('0'));
}

void fill(Connection& con) {
    ReviewStore(con).ensureTables();
    con.exec(QStringLiteral("begin"));
    Statement question(con, QStringLiteral("insert into TiMu (TiMuID, JieGouID, ChuCuo, PosID, NeiRong_TiMu, "
                                           "NeiRong_DaAn) values (?, '-1', 1, ?, ?, ?)"));
    Statement schedule(con,
                       QStringLiteral("insert into FuXi (TiMuID, Due, Stability, Difficulty, ScheduledDays, "
                                      "Reps, Lapses, State, LastReview) values (?,?,?,?,?,?,?,?,?)"));
    Statement log(con, QStringLiteral("insert into FuXiJiLu (TiMuID, ReviewTime, Grade, ElapsedDays, "
                                      "ScheduledDays) values (?,?,?,?,?)"));
    const QString text = QStringLiteral("已知函数的定义域与值域，求参数的取值范围。").repeated(4);
    for (int q = 0; q < kQuestions; ++q) {
        question.reset();
        question.bindAll({id(q), id(q), text, QStringLiteral("答案")});
        question.step();
        if (q >= kDue + kLater)
            continue;
        // Spread over the days: the due ones came due in the last weeks, the others come later.
        // Every review lies in the past, the last one at most ten days before the due day.
        const QDateTime due = q < kDue ? kNow.addDays(-(q % 30)) : kNow.addDays(1 + q % 60);
        const QDateTime last = std::min(due.addDays(-10), kNow.addDays(-1 - q % 7));
        schedule.reset();
        schedule.bindAll({id(q), ReviewStore::timeText(due), 12.5, 5.0, 10, kLogPerQuestion, 1, 2,
                          ReviewStore::timeText(last)});
        schedule.step();
        for (int r = 0; r < kLogPerQuestion; ++r) {
            log.reset();
            log.bindAll(
                {id(q), ReviewStore::timeText(last.addDays(-10 * (kLogPerQuestion - 1 - r))), 3, 10, 10});
            log.step();
        }
    }
    con.exec(QStringLiteral("commit"));
}

Session& session() {
    if (g_session)
        return *g_session;
    g_session = std::make_unique<Session>();
    {
        Connection con(QStringLiteral("fill"));
        con.connect(g_session->notebook.path() + Consts::DatabaseFile, Consts::databaseKey());
        fill(con);
    }
    g_session->dm = std::make_unique<TdmMain>(g_session->notebook.path());
    g_session->screen = std::make_unique<TfraReview>();
    g_session->screen->clock = [] { return kNow; };
    g_session->screen->resize(1200, 800);
    g_session->screen->show();
    return *g_session;
}

void BM_OpenSession(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        ReviewSession review(s.dm->conMain);
        review.open(kNow, 20);
        benchmark::DoNotOptimize(review.current());
    }
    ReviewSession review(s.dm->conMain);
    review.open(kNow, 20);
    state.counters["questions"] = review.size();
}

// The day's new questions as the session looks them up after the due ones: past every scheduled ID.
void BM_NewQuestionsLookUp(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewStore(s.dm->conMain).newQuestions(20));
}

// The screen's part: the session over the day's questions, then the first question laid out.
void BM_StartScreen(benchmark::State& state) {
    Session& s = session();
    const QStringList ids = ReviewStore(s.dm->conMain).sessionQuestions(kNow, 20);
    for (auto _ : state) {
        s.screen->Start(ids);
        benchmark::DoNotOptimize(s.screen->currentID());
    }
}

void BM_BareDueSelect(benchmark::State& state) {
    Session& s = session();
    const QByteArray sql = "select TiMuID from FuXi where Due <= ? order by Due";
    const QByteArray until = ReviewStore::timeText(ReviewStore::endOfDay(kNow)).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(s.dm->conMain.handle(), sql.constData(), int(sql.size()), &st, nullptr) !=
            SQLITE_OK) {
            state.SkipWithError("prepare failed");
            return;
        }
        sqlite3_bind_text(st, 1, until.constData(), int(until.size()), SQLITE_STATIC);
        long long bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            bytes += sqlite3_column_bytes(st, 0) + (sqlite3_column_text(st, 0) ? 1 : 0);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
}

BENCHMARK(BM_OpenSession)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDueSelect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NewQuestionsLookUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RunComparisons(
        argc, argv,
        {{"review session", "BM_OpenSession", "BM_BareDueSelect", "bare SQLite due select", 2.0}});
    if (g_session) {
        g_session->screen.reset();
        g_session->dm->setSaveOnDestroy(false);
        g_session.reset();
    }
    return rc;
}
