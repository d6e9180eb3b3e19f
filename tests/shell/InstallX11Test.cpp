// The install step of scripts/run: the programs, the shipped folders and the notebook in one
// folder, a valid menu entry with its icon, a notebook that a second install leaves alone, and the
// menu entry's command starting quiredesk on a real X server.
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
struct Outcome {
    int code = -1;
    QString out;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class Install : public ::testing::Test {
protected:
    Install() {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QUIREDESK_HOME", prefix());
        env.remove("QT_QPA_PLATFORM");
    }
    QString prefix() const { return data.filePath("quiredesk"); }
    Outcome install() const { return run("sh", {SourceDir() + "/scripts/install.sh", OutputDir()}, env); }

    QTemporaryDir data, runtime;
    QProcessEnvironment env;
};
} // namespace

TEST_F(Install, PutsEverythingInOneFolderWithAMenuEntryAndKeepsTheNotebook) {
    const mode_t previous = ::umask(022); // as most desktops start programs
    const Outcome first = install();
    ::umask(previous);
    ASSERT_EQ(first.code, 0) << first.out.toStdString();
    // The notebook's folder and the folders of its copies are the owner's alone, and so is the notebook.
    for (const char* folder : {"", "/backup", "/Import"})
        EXPECT_EQ(modeOf(prefix() + QString::fromLatin1(folder)), 0700) << folder;
    EXPECT_EQ(modeOf(prefix() + "/Mindora_Quire_V4.db"), 0600);
    for (const char* file : {"quiredesk", "lumiscope", "quirectl", "Mindora_Quire_V4.db", "Custom/Help.html",
                             "Custom/help/input-module.png", "Custom/Metropolis.skinres"})
        EXPECT_TRUE(QFile::exists(prefix() + u'/' + QString::fromLatin1(file))) << file;
    for (const char* folder : {"backup", "Import"})
        EXPECT_TRUE(QDir(prefix() + u'/' + QString::fromLatin1(folder)).exists()) << folder;

    const QString entry = data.filePath("applications/quiredesk.desktop");
    ASSERT_TRUE(QFile::exists(entry));
    const Outcome valid = run("desktop-file-validate", {entry}, env);
    EXPECT_EQ(valid.code, 0) << valid.out.toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath("icons/hicolor/scalable/apps/quiredesk.svg")));

    // A notebook in use is never replaced by the ready-made one; one an older install left readable
    // by others becomes its owner's alone.
    QFile notebook(prefix() + "/Mindora_Quire_V4.db");
    ASSERT_TRUE(notebook.open(QIODevice::Append));
    notebook.write("pupil's questions");
    notebook.close();
    const qint64 size = QFileInfo(notebook).size();
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    notebook.setPermissions(ownerOnly | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_EQ(install().code, 0);
    EXPECT_EQ(QFileInfo(notebook).size(), size);
    const auto forThisUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser; // the same bits again
    EXPECT_EQ(QFile::permissions(notebook.fileName()) & ~forThisUser, ownerOnly);
}

TEST_F(Install, TheMenuEntryStartsQuiredesk) {
    ASSERT_EQ(install().code, 0);
    QFile entry(data.filePath("applications/quiredesk.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    const QRegularExpressionMatch exec =
        QRegularExpression("^Exec=\"?([^\"\\n]+)\"?$", QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(exec.hasMatch()) << text.toStdString();
    const QRegularExpressionMatch path =
        QRegularExpression("^Path=(.+)$", QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(path.hasMatch());

    QProcess quiredesk;
    quiredesk.setProcessEnvironment(env);
    quiredesk.setWorkingDirectory(path.captured(1));
    quiredesk.start(exec.captured(1), {});
    ASSERT_TRUE(quiredesk.waitForStarted());
    const QString pid = QString::number(quiredesk.processId());
    EXPECT_TRUE(PollUntil([&] {
        return !ProgramOutput("xdotool", {"search", "--onlyvisible", "--pid", pid}).isEmpty();
    })) << "no window";
    quiredesk.kill();
    quiredesk.waitForFinished(5000);
}
