// Two copies of the real program on a real X server with a window manager: the second one ends
// without a window and brings the first one back.
#include "common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QString run(const QString& program, const QStringList& args) {
    return ProgramOutput(program, args);
}

// The ids of the program's top-level windows that are mapped.
QStringList visibleWindows(qint64 pid) {
    return run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

bool waitFor(const std::function<bool()>& condition) {
    return PollUntil(condition, 15000);
}

bool isHidden(const QString& window) {
    return run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
}

class ProgramCopy {
public:
    ProgramCopy() {
        QFile::copy(OutputDir() + "/quiredesk", folder.file("quiredesk"));
        QFile::setPermissions(folder.file("quiredesk"), QFile::permissions(OutputDir() + "/quiredesk"));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", folder.file("xdg-data"));
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.remove("QT_QPA_PLATFORM");
    }
    void start(QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProgram(folder.file("quiredesk"));
        p.start();
        ASSERT_TRUE(p.waitForStarted());
    }
    TestProgramFolder folder;
    QTemporaryDir runtime;
    QProcessEnvironment env;
};
} // namespace

TEST(SingleInstance, SecondCopyRestoresAndRaisesTheFirstAndEnds) {
    ProgramCopy copy;
    QProcess first;
    copy.start(first);
    QString window;
    ASSERT_TRUE(waitFor([&] {
        const QStringList w = visibleWindows(first.processId());
        if (!w.isEmpty())
            window = w.first();
        return !window.isEmpty();
    })) << "the first copy shows no window";

    run("xdotool", {"windowminimize", window});
    ASSERT_TRUE(waitFor([&] { return isHidden(window); })) << "not minimized";

    QProcess second;
    copy.start(second);
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second copy keeps running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(visibleWindows(second.processId()).isEmpty());

    EXPECT_TRUE(waitFor([&] { return !isHidden(window); })) << "the first copy was not restored";
    EXPECT_TRUE(waitFor([&] { return run("xdotool", {"getactivewindow"}) == window; }))
        << "the first copy was not raised";
    EXPECT_EQ(first.state(), QProcess::Running);

    run("wmctrl", {"-i", "-c", window}); // a normal close, as the user's close button does
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_TRUE(QFile::exists(copy.folder.file("Quire_Config.ini"))); // written at a normal close
}
