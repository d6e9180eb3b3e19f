// Merging an archive of 5,000 questions, each with a 1200 × 800 picture, into a fresh notebook:
// the whole merge (checked unpacking, safety copy, categories, questions) and its row copy alone,
// beside ATTACH plus INSERT … SELECT of the same rows in one transaction.
#include "Compare.h"
#include "ReadyDatabase.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/DataImport.h"
#include "core/TIniOptions.h"
#include "ui/ShellHelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {
// Every row gets its own id, but the pictures cycle through 16 drawn ones, so only 16 are ever
// painted.
constexpr int Questions = 5000;
// Holds the source notebook, the archive, the unpacked copy and each iteration's target; main
// resets it after the comparisons, deleting the tree.
std::unique_ptr<QTemporaryDir> g_dir;
QString g_archive;  // the backup to merge
QString g_imported; // its database, unpacked once for the row-copy comparisons

QByteArray picture(int seed) {
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    QFont font = p.font();
    font.setPixelSize(28);
    p.setFont(font);
    for (int line = 0; line < 18; ++line)
        p.drawText(40, 60 + line * 40,
                   QStringLiteral("第%1题 已知函数 f(x)=x²+%2x+1，求 f(x) 的最小值。").arg(seed).arg(line));
    // The ellipse moves right by seed % 50 pixels, so seeds 0 to 15 give 16 different pictures;
    // seed 7 starts it at x = 807.
    p.drawEllipse(800 + seed % 50, 500, 200, 150);
    p.end();
    return BitmapToStream(image, ImageFormat::Png);
}

// Deleting the folder first means every call, and so every iteration on "target", begins with a
// new ready-made database and default options instead of the last run's rows.
QString freshFolder(const QString& name) {
    const QString folder = g_dir->filePath(name) + u'/';
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "backup");
    CreateReadyMadeDatabase(folder + Consts::DatabaseFile, Consts::databaseKey());
    TIniOptions options;
    options.resetToDefaults();
    options.SaveToFile(folder + Consts::ConfigFile);
    return folder;
}

// Runs once before any benchmark, untimed: fills a source notebook, archives it and copies its raw
// database for the row-copy benchmarks.
void prepare() {
    g_dir = std::make_unique<QTemporaryDir>();
    const QString source = freshFolder("source");
    Connection con;
    con.connect(source + Consts::DatabaseFile, Consts::databaseKey());
    QVector<QByteArray> pictures;
    for (int i = 0; i < 16; ++i)
        pictures << picture(i);
    // One transaction around all 5,001 inserts, so the rows are committed once rather than per
    // statement.
    con.exec("begin");
    con.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('J-BENCH', '-1', ?, '基准')",
             {QString::fromLatin1(kStarterFenLeiID)});
    Statement add(con,
                  "insert into TiMu (TiMuID, JieGouID, NeiRong_TiMu, Pic_TiMu, PosID) values (?,?,?,?,?)");
    for (int i = 0; i < Questions; ++i) {
        // The index is zero-padded to six digits after a fixed prefix, e.g. i = 42 ends in
        // "000042", so all 5,000 ids differ; PosID gets the same string.
        const QString id = QStringLiteral("2014063018230434%1").arg(i, 6, 10, QLatin1Char('0'));
        add.reset();
        add.bindAll({id, "J-BENCH", QStringLiteral("题目 %1").arg(i), pictures[i % pictures.size()], id});
        add.step();
    }
    con.exec("commit");
    con.disconnect();
    g_archive = g_dir->filePath("backup.zip");
    DataBackup::BackupToZip(source, g_archive);
    g_imported = g_dir->filePath("imported.db");
    QFile::copy(source + Consts::DatabaseFile, g_imported);
}

// Folder and connection are made before clock.start(), so the manual time covers ImportData alone.
void BM_MergeArchive(benchmark::State& state) {
    for (auto _ : state) {
        const QString folder = freshFolder("target");
        TIniOptions options;
        options.resetToDefaults();
        Connection conMain, conImport;
        conMain.connect(folder + Consts::DatabaseFile, Consts::databaseKey());
        DataImport import(conMain, conImport, options, folder);
        QElapsedTimer clock;
        clock.start();
        // Any result but Merged stops the benchmark with an error; RunComparisons then prints
        // "merge archive" as FAILED and returns 1.
        if (import.ImportData(g_archive) != DataImport::Result::Merged) {
            state.SkipWithError("merge failed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// The row copy alone, from the unpacked database: the strategy given as the argument.
void mergeRows(benchmark::State& state, DataImport::Strategy strategy) {
    for (auto _ : state) {
        const QString folder = freshFolder("target");
        TIniOptions options;
        Connection conMain, conImport;
        conMain.connect(folder + Consts::DatabaseFile, Consts::databaseKey());
        // The import connection opens the unpacked copy, so MergeTables starts with its source
        // already open and the timed part holds no archive work.
        OpenDatabase(conImport, g_imported);
        DataImport import(conMain, conImport, options, folder);
        import.strategy = strategy;
        QElapsedTimer clock;
        clock.start();
        import.MergeTables();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
void BM_MergeRows(benchmark::State& state) {
    mergeRows(state, DataImport::Strategy::Attached);
}
void BM_MergeRowsByDataset(benchmark::State& state) {
    mergeRows(state, DataImport::Strategy::RowByRow);
}

// The peer copies the same four tables by plain SQL in one transaction into a fresh target, with
// attach and detach inside the timing.
void BM_AttachInsertSelect(benchmark::State& state) {
    for (auto _ : state) {
        const QString folder = freshFolder("target");
        Connection conMain;
        conMain.connect(folder + Consts::DatabaseFile, Consts::databaseKey());
        QElapsedTimer clock;
        clock.start();
        conMain.exec("attach database ? as imp key ?", {g_imported, Consts::databaseKey()});
        conMain.exec("begin");
        // insert or replace overwrites rows whose keys already exist in the target rather than
        // failing on them.
        for (const char* table : {"FenLei", "JieGou", "JiHua", "TiMu"})
            conMain.exec(QStringLiteral("insert or replace into main.%1 select * from imp.%1")
                             .arg(QLatin1String(table)));
        conMain.exec("commit");
        conMain.exec("detach database imp");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// UseManualTime reports the SetIterationTime values instead of the loop's own time, leaving the
// folder set-up out; row-by-row runs only once.
BENCHMARK(BM_MergeArchive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRowsByDataset)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachInsertSelect)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts for the pictures
    prepare();
    // Each line shows our time divided by the ATTACH time; the third comparison has target 0, so
    // it prints no target.
    const int rc = RunComparisons(
        argc, argv,
        {{"merge archive", "BM_MergeArchive", "BM_AttachInsertSelect", "ATTACH + INSERT…SELECT", 2.0},
         {"merge rows", "BM_MergeRows", "BM_AttachInsertSelect", "ATTACH + INSERT…SELECT", 2.0},
         {"merge rows by dataset", "BM_MergeRowsByDataset", "BM_AttachInsertSelect", "ATTACH + INSERT…SELECT",
          0}});
    g_dir.reset();
    return rc;
}
