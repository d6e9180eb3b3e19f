// The programs started from the command line on a real X server: quiredesk --capture opens the
// capture window, in a new quiredesk or in the running one; lumiscope FILE shows the file with its
// folder, and a second lumiscope FILE hands the file to the running viewer.
#include "common/TestSupport.h"
#include "platform/desktop/ViewerClient.h"
#include "platform/desktop/ViewerMessage.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Sockets and locks of our own, so that no program of the desktop's session answers.
class PrivateSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X11 display";
        qputenv("TMPDIR", sockets.path().toLocal8Bit());
        // This test talks to the viewers it starts: the same private runtime folder for both.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", sockets.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert(ViewerMessage::StateQueryVariable, "1"); // the viewers answer what they show
        env.insert("XDG_DATA_HOME", data.path());
        env.remove("QT_QPA_PLATFORM");
    }
    void TearDown() override {
        for (QProcess* p : started) {
            p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    QProcess* start(const QString& program, const QStringList& args, const QString& folder = {}) {
        auto* p = new QProcess;
        started << p;
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(folder);
        p->start(program, args);
        p->waitForStarted();
        return p;
    }
    QTemporaryDir sockets, runtime, data;
    QProcessEnvironment env;
    QList<QProcess*> started;
};

QStringList visibleWindows(qint64 pid) {
    return ProgramOutput("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

// The capture window is the program's one window kept above the others.
bool showsCaptureWindow(qint64 pid) {
    for (const QString& window : visibleWindows(pid))
        if (ProgramOutput("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"))
            return true;
    return false;
}

void writePicture(const QString& path, QColor colour) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path));
}

// The viewer's shown file and its number of thumbnails.
std::pair<QString, int> viewerShows() {
    ViewerClient client;
    const std::optional<ViewerMessage> answer = client.send(ViewerMessage::StateQuery());
    const QStringList lines = answer && answer->text() ? answer->text()->split(u'\n') : QStringList();
    return lines.size() < 3 ? std::pair<QString, int>() : std::pair(lines[0], lines[2].toInt());
}
} // namespace

using CommandLineX11 = PrivateSession;

TEST_F(CommandLineX11, CaptureStartsQuiredeskOrAsksTheRunningOne) {
    TestProgramFolder folder;
    const QString quiredesk = folder.file("quiredesk");
    ASSERT_TRUE(QFile::copy(OutputDir() + "/quiredesk", quiredesk));
    QFile::setPermissions(quiredesk, QFile::permissions(OutputDir() + "/quiredesk"));

    // None runs: the command starts quiredesk, which then opens the capture window.
    QProcess* first = start(quiredesk, {"--capture", "question"});
    ASSERT_TRUE(PollUntil([&] { return showsCaptureWindow(first->processId()); }, 20000))
        << "no capture window after the start";
    ProgramOutput("xdotool", {"key", "Escape"}); // the pupil cancels
    ASSERT_TRUE(PollUntil([&] { return !showsCaptureWindow(first->processId()); }));
    ASSERT_EQ(first->state(), QProcess::Running);

    // One runs: a second copy passes the command on and ends; the running one captures.
    QProcess* second = start(quiredesk, {"--capture", "question"});
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy keeps running";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(PollUntil([&] { return showsCaptureWindow(first->processId()); }))
        << "the running quiredesk did not capture";
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(CommandLineX11, LumiscopeShowsTheFirstFileWithItsFolder) {
    QTemporaryDir pictures;
    const QString a = pictures.filePath("a.png"), b = pictures.filePath("b.png");
    writePicture(a, Qt::red);
    writePicture(b, Qt::green);
    writePicture(pictures.filePath("c.png"), Qt::blue);

    // A relative path, as a terminal gives it.
    QProcess* viewer = start(OutputDir() + "/lumiscope", {"b.png", "a.png"}, pictures.path());
    ASSERT_TRUE(PollUntil([&] { return viewerShows().first == b; })) << viewerShows().first.toStdString();
    EXPECT_EQ(viewerShows().second, 3);

    // "Open with" a second time: the running viewer shows it and the new copy ends.
    QProcess* again = start(OutputDir() + "/lumiscope", {a});
    ASSERT_TRUE(again->waitForFinished(15000));
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(PollUntil([&] { return viewerShows().first == a; }));
    EXPECT_EQ(viewer->state(), QProcess::Running);
}
