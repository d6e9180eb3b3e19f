// Reloading the library's question list (navigation → qryModule → grid) beside the same SELECT
// stepped through the bare SQLite API, on a notebook of 100,000 questions in 200 directories of
// 5 categories made here.
#include "BenchNotebook.h"
#include "Compare.h"

#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/NavQuery.h"
#include "core/QueryTableModel.h"
#include "core/TIniOptions.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TfraNav.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QTabWidget>
#include <memory>
#include <sqlcipher/sqlite3.h>

namespace {
// Builds one notebook on first use, fills it with 5 categories, 200 directories and 100,000
// questions, opens the data module and the module list page on it, then times reloading the
// question list through the navigation frame against preparing and stepping the same SQL through
// raw sqlite3. library() creates the shared state that all four benchmarks use. The navigation
// mode must be chosen before timing, because CurrentSelection decides which statement is built.
// Each bare run reads every column of every row, so its work matches a full grid load.
constexpr int kCategories = 5;
constexpr int kDirectories = 200;
constexpr int kQuestions = 100000;
constexpr int kBigDirectory = 10000; // questions in the first directory

QString fenLeiID(int i) {
    return QStringLiteral("F%1").arg(i);
}
QString jieGouID(int i) {
    // Zero-padded to three digits, e.g. 7 → "D007".
    return QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
}

struct Library {
    BenchNotebook notebook;
    std::unique_ptr<TdmMain> dm;
    std::unique_ptr<TfraModuleList> module;
};
std::unique_ptr<Library> g_library;

// All inserts run inside one begin/commit, so SQLite does not commit after each of the 100,000
// rows.
void fill(Connection& con) {
    con.exec(QStringLiteral("begin"));
    for (int c = 0; c < kCategories; ++c)
        con.exec(QStringLiteral("insert into FenLei (FenLeiID, MingCheng) values (?,?)"),
                 {fenLeiID(c), QStringLiteral("分类%1").arg(c)});
    // Directories go to categories in turn, d % 5: D000 → F0, D001 → F1, D005 → F0 again, so each
    // category gets 40 directories.
    for (int d = 0; d < kDirectories; ++d)
        con.exec(
            QStringLiteral("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?,?,?,?)"),
            {jieGouID(d), QStringLiteral("-1"), fenLeiID(d % kCategories), QStringLiteral("目录%1").arg(d)});
    Statement insert(
        con, QStringLiteral("insert into TiMu (TiMuID, JieGouID, Description, ChuCuo, TiXing, BeiZhu, "
                            "FenShu, LeiXing, PosID, NeiRong_TiMu) values (?,?,?,?,?,?,?,?,?,?)"));
    const QString text = QString(QStringLiteral("已知函数的定义域与值域，求参数的取值范围。")).repeated(8);
    for (int q = 0; q < kQuestions; ++q) {
        // The first 10,000 questions fill one directory; the rest are spread over the others.
        const int directory = q < kBigDirectory ? 0 : 1 + (q % (kDirectories - 1));
        // The question number is padded to 13 digits between a fixed prefix and suffix, e.g. 42 →
        // "2024" "0000000000042" "ABCDEF0123456"; the same value is bound as both TiMuID and
        // PosID.
        const QString id =
            QStringLiteral("2024%1%2").arg(q, 13, 10, QLatin1Char('0')).arg(QStringLiteral("ABCDEF0123456"));
        // One prepared statement serves every row: it is reset, then rebound, then stepped.
        insert.reset();
        insert.bindAll({id, jieGouID(directory), QStringLiteral("关键字 %1").arg(q % 97), 1 + q % 5,
                        QStringLiteral("选择"), QStringLiteral("计算错误"), 0.5, 0, id, text});
        insert.step();
    }
    con.exec(QStringLiteral("commit"));
}

// Later calls return the state built by the first call. Rows already in JieGou and FenLei are
// deleted first, so only the rows made here remain in those tables.
Library& library() {
    if (g_library)
        return *g_library;
    g_library = std::make_unique<Library>();
    const QString folder = g_library->notebook.path();
    {
        Connection con(QStringLiteral("fill"));
        con.connect(folder + Consts::DatabaseFile, Consts::databaseKey());
        con.exec(QStringLiteral("delete from JieGou"));
        con.exec(QStringLiteral("delete from FenLei"));
        fill(con);
    }
    g_library->dm = std::make_unique<TdmMain>(folder);
    // The options are set before the module list is built, so it starts at category F0, directory
    // D000 (the 10,000-question one) and all categories.
    TIniOptions& o = IniOptions();
    o.ConstCurFenLeiID = fenLeiID(0);
    o.ConstCurMuLuID = jieGouID(0);
    o.ParamAllFenLei = true;
    g_library->module = std::make_unique<TfraModuleList>();
    TfraModuleList& m = *g_library->module;
    m.InitModuleLayout();
    m.resize(1200, 800);
    m.show();
    m.PrepareOnOpen();
    return *g_library;
}

// The bare side: the same statement and values, every column of every row read.
void stepBare(sqlite3* db, const SqlStatement& statement, benchmark::State& state) {
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("prepare failed");
        return;
    }
    // The UTF-8 copies stay alive until the statement is finalized, since SQLITE_STATIC tells
    // SQLite not to copy them. Every parameter is bound as text, whatever its QVariant type.
    std::vector<QByteArray> values;
    for (const QVariant& v : statement.params)
        values.push_back(v.toString().toUtf8());
    for (int i = 0; i < int(values.size()); ++i)
        sqlite3_bind_text(st, i + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
    long long rows = 0, bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            bytes += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    state.counters["rows"] = double(rows);
}

void selectDirectoryMode(TfraNav& nav) {
    nav.pcNav->setCurrentWidget(nav.tsMuLu);
    nav.GetMuLuData();
}

void selectCategoryMode(TfraNav& nav) {
    QueryTableModel& model = nav.fenLeiModel();
    // Ticks the selection cell of each category that is not already ticked.
    for (int r = 0; r < model.rowCount(); ++r)
        if (!model.index(r, TfraNav::grdColSel_FenLei).data(Qt::EditRole).toBool())
            model.setData(model.index(r, TfraNav::grdColSel_FenLei), true, Qt::EditRole);
    nav.pcNav->setCurrentWidget(nav.tsFenLei);
}

void BM_ReloadDirectory(benchmark::State& state) {
    TfraNav& nav = *library().module->fraNav;
    selectDirectoryMode(nav);
    for (auto _ : state)
        nav.GetTiMuData();
    // The row count is read once, after the timed loop.
    state.counters["rows"] = double(library().dm->qryModule.recordCount());
}

void BM_BareDirectory(benchmark::State& state) {
    TfraNav& nav = *library().module->fraNav;
    selectDirectoryMode(nav);
    // The statement is built once, outside the loop, from the same selection the reload uses.
    const SqlStatement statement = NavQuery::TiMuList(nav.CurrentSelection());
    for (auto _ : state)
        stepBare(library().dm->conMain.handle(), statement, state);
}

void BM_ReloadCategory(benchmark::State& state) {
    TfraNav& nav = *library().module->fraNav;
    selectCategoryMode(nav);
    for (auto _ : state)
        nav.GetTiMuData();
    state.counters["rows"] = double(library().dm->qryModule.recordCount());
}

void BM_BareCategory(benchmark::State& state) {
    TfraNav& nav = *library().module->fraNav;
    selectCategoryMode(nav);
    const SqlStatement statement = NavQuery::TiMuList(nav.CurrentSelection());
    for (auto _ : state)
        stepBare(library().dm->conMain.handle(), statement, state);
}

BENCHMARK(BM_ReloadDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReloadCategory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCategory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = RunComparisons(
        argc, argv,
        {{"library directory reload", "BM_ReloadDirectory", "BM_BareDirectory", "bare SQLite", 2.0},
         {"library category reload", "BM_ReloadCategory", "BM_BareCategory", "bare SQLite", 2.0}});
    if (g_library) {
        // The module list is destroyed before the data module, which is told not to save when it
        // is destroyed.
        g_library->module.reset();
        g_library->dm->setSaveOnDestroy(false);
        g_library.reset();
    }
    return rc;
}
