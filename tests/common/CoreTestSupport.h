#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A program folder for one test: Custom/ copied from the build output and a fresh ready-made
// database, so nothing a test does reaches the real notebook.
class TestProgramFolder {
public:
    explicit TestProgramFolder(bool withDatabase = true);
    QString path() const; // with a trailing "/"
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};

// The process's local time zone for the length of a scope, as TZ=zone (an IANA name) at its start
// would set it; the zone before comes back at its end.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

// One run of quirectl from the build's output folder, with extra environment variables.
struct CtlRun {
    int code = -1;
    QString out, err;
};
CtlRun RunQuireCtl(const QStringList& args, const QMap<QString, QString>& env = {}, int timeoutMs = 120000);
// The same with the program at another place (a copy of quirectl away from the build's folders).
CtlRun RunProgram(const QString& program, const QStringList& args, const QMap<QString, QString>& env = {},
                  int timeoutMs = 120000);

// The build's output folder (programs, Custom/), from QUIRE_OUTPUT_DIR.
QString OutputDir();
QString SourceDir();

// For tests that drive other programs: runs a program to its end (at most timeoutMs) and returns
// what it printed, trimmed; and polls a condition every 100 ms until it holds or ms pass, without
// processing this program's events.
QString ProgramOutput(const QString& program, const QStringList& args, int timeoutMs = 20000);
bool PollUntil(const std::function<bool()>& condition, int ms = 20000);
