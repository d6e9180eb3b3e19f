// quiredesk and lumiscope as a pupil runs them on a Wayland desktop: a headless sway whose screen
// shows a known picture, the desktop portal on a private session bus (tests/waylandsession.sh).
#include "WaylandDesktop.h"

#include <QFile>

// The shortcut's command: the screen comes from the portal, our capture window opens on it, and the
// cut region is the question's picture, pixel for pixel.
TEST_F(WaylandDesktop, CaptureQuestionCutsFromThePortalsPicture) {
    const QRect cut(211, 97, 333, 222);
    const QImage question = captureQuestion(cut);
    ASSERT_FALSE(question.isNull());
    EXPECT_EQ(question.size(), cut.size());
    EXPECT_TRUE(question == known.copy(cut)) << "the question is not the cut region of the screen";

    // A native Wayland client, not an X11 one through Xwayland.
    EXPECT_TRUE(PollUntil(
        [&] { return WindowShells(quiredesk.processId()).contains(QStringLiteral("xdg_shell")); }, 10000));
    EXPECT_FALSE(WindowShells(quiredesk.processId()).contains(QStringLiteral("xwayland")));

    // This desktop offers no global shortcuts: the pupil is told how to bind the command by hand.
    EXPECT_TRUE(PollUntil(
        [&] { return Probed(probe.path()).contains(QStringLiteral("quiredesk --capture question")); }, 10000))
        << "no word on binding the capture in the desktop's settings";
}

TEST_F(WaylandDesktop, ViewerRunsAsANativeWaylandClient) {
    const QString picture = work.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(known.copy(0, 0, 400, 300).save(picture));
    lumiscope.setProcessEnvironment(env);
    lumiscope.setWorkingDirectory(folder.path());
    lumiscope.start(folder.file(QStringLiteral("lumiscope")), {picture});
    ASSERT_TRUE(lumiscope.waitForStarted());
    EXPECT_TRUE(PollUntil(
        [&] { return WindowShells(lumiscope.processId()).contains(QStringLiteral("xdg_shell")); }, 20000))
        << "lumiscope shows no window on the Wayland desktop";
    EXPECT_EQ(lumiscope.state(), QProcess::Running);
}

// Without the portal there is no picture of the screen: the pupil is told why, and no capture
// window opens on an empty picture.
TEST_F(WaylandDesktop, WithoutThePortalTheCaptureSaysWhy) {
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + work.filePath(QStringLiteral("no-bus")));
    startQuiredesk({QStringLiteral("--capture"), QStringLiteral("question")}, QRect(10, 10, 50, 50));
    ASSERT_TRUE(quiredesk.waitForStarted());
    EXPECT_TRUE(PollUntil(
        [&] { return Probed(probe.path()).contains(QStringLiteral("无法通过桌面门户截取屏幕")); }, 30000))
        << "no word on the failed capture";
    EXPECT_FALSE(QFile::exists(handedFile()));
    EXPECT_FALSE(Probed(probe.path()).contains(QStringLiteral("frmCapture")));
}
