// Time from process start to the main window shown: quiredesk beside a minimal Qt window.
#include "Compare.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
QString g_outputDir;
std::unique_ptr<QTemporaryDir> g_folder;

// A private program folder so the benchmark never touches a real notebook.
QString programFolder() {
    if (!g_folder) {
        g_folder = std::make_unique<QTemporaryDir>();
        const QString dir = g_folder->path() + u'/';
        QDir().mkpath(dir + "Custom");
        for (const QString& name : QDir(g_outputDir + "/Custom").entryList(QDir::Files))
            QFile::copy(g_outputDir + "/Custom/" + name, dir + "Custom/" + name);
        QFile::copy(g_outputDir + "/Mindora_Quire_V4.db", dir + "Mindora_Quire_V4.db");
        QFile::copy(g_outputDir + "/quiredesk", dir + "quiredesk");
        QFile::setPermissions(dir + "quiredesk", QFile::permissions(g_outputDir + "/quiredesk"));
    }
    return g_folder->path();
}

// Starts the program and returns the milliseconds until it reports its window shown.
double timeToShown(const QString& program) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIRE_BENCH_SHOWN", "1");
    env.insert("XDG_DATA_HOME", programFolder() + "/xdg");
    // A runtime folder of its own: a quiredesk the user has open holds the single-instance lock of
    // the session's folder, and a second copy would only hand over to it and end.
    QDir().mkpath(programFolder() + "/run");
    QFile::setPermissions(programFolder() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", programFolder() + "/run");
    env.insert("TMPDIR", programFolder() + "/run");
    p.setProcessEnvironment(env);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    p.start(program, {});
    p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    const int at = out.indexOf("shown ");
    if (at < 0)
        return -1;
    return double(out.mid(at + 6).trimmed().toLongLong() - start);
}

void run(benchmark::State& state, const QString& program) {
    for (auto _ : state) {
        const double ms = timeToShown(program);
        if (ms < 0) {
            state.SkipWithError("the program did not show its window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_QuireDeskStartup(benchmark::State& state) {
    run(state, programFolder() + "/quiredesk");
}
void BM_MinimalWindowStartup(benchmark::State& state) {
    run(state, g_outputDir + "/../bench/minimal_window");
}
BENCHMARK(BM_QuireDeskStartup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalWindowStartup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_outputDir =
        qEnvironmentVariable("QUIRE_OUTPUT_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    const int rc = RunComparisons(
        argc, argv,
        {{"startup", "BM_QuireDeskStartup", "BM_MinimalWindowStartup", "minimal Qt window", 2.0}});
    g_folder.reset();
    return rc;
}
