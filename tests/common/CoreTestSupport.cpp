/*
 * Test scaffolding for the notebook core. Each test gets a program folder in a temporary directory
 * that is removed with it, holding copies of the build's Custom files and, by default, a fresh
 * ready-made database. LocalTimeZone swaps TZ for a scope and restores the previous value or unset
 * state. The remaining helpers run other programs with extra environment variables and collect
 * their exit code and output, and poll a condition with sleeps.
 */
#include "common/CoreTestSupport.h"

#include "ReadyDatabase.h"
#include "core/Consts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <ctime>
#include <stdexcept>

// Records whether TZ was set at all, so the destructor can tell an unset variable from an empty
// one.
LocalTimeZone::LocalTimeZone(const char* zone)
    : m_had(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset(); // Qt asks the C library for local times, which reads TZ here
}

LocalTimeZone::~LocalTimeZone() {
    if (m_had)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    // Without a second `tzset` the C library would keep using the test zone.
    tzset();
}

// Both return an empty string when the variable is unset.
QString OutputDir() {
    return qEnvironmentVariable("QUIRE_OUTPUT_DIR");
}
QString SourceDir() {
    return qEnvironmentVariable("QUIRE_SOURCE_DIR");
}

TestProgramFolder::TestProgramFolder(bool withDatabase) {
    // One level down, so that what a test finds next to the folder ("../x") is its own, not
    // whatever else lies in the shared temporary folder.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("notebook")))
        throw std::runtime_error("no temporary folder");
    QDir(path()).mkpath(QStringLiteral("Custom"));
    const QDir custom(OutputDir() + QStringLiteral("/Custom"));
    // Copies only the plain files, not subfolders, from the build's Custom folder.
    for (const QString& name : custom.entryList(QDir::Files))
        QFile::copy(custom.filePath(name), path() + QStringLiteral("Custom/") + name);
    QDir(path()).mkpath(QStringLiteral("backup"));
    if (withDatabase)
        CreateReadyMadeDatabase(file(Consts::DatabaseFile), Consts::databaseKey());
}

QString TestProgramFolder::path() const {
    // The trailing slash lets `file()` simply append a name.
    return m_dir.path() + QStringLiteral("/notebook/");
}

CtlRun RunQuireCtl(const QStringList& args, const QMap<QString, QString>& env, int timeoutMs) {
    return RunProgram(OutputDir() + QStringLiteral("/quirectl"), args, env, timeoutMs);
}

CtlRun RunProgram(const QString& program, const QStringList& args, const QMap<QString, QString>& env,
                  int timeoutMs) {
    QProcess p;
    // Starts from the whole system environment; entries in `env` replace variables of the same
    // name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    p.setProcessEnvironment(environment);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString ProgramOutput(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool PollUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        // The sleep blocks the thread, so this program's events are not processed while waiting.
        QThread::msleep(100);
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts.
    return condition();
}
