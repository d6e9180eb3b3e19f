// quiredesk and lumiscope as a pupil runs them on a Wayland desktop: a headless sway whose screen
// shows a known picture, the desktop portal on a private session bus (tests/waylandsession.sh).
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString session() {
    return qEnvironmentVariable("QUIRE_WAYLAND_SESSION");
}

// Everything the UI probe of the running programs reports, as text.
QString probed(const QString& folder) {
    QString all;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

// A picture in which every region differs from every other: a colour ramp with a grid of labelled
// blocks, the size of the headless output.
QImage knownScreen() {
    QImage image(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 * 40 + y / 256 * 90) % 256));
    QPainter p(&image);
    for (int i = 0; i < 12; ++i) {
        p.fillRect(QRect(60 + i * 95, 120 + (i % 3) * 150, 70, 50), QColor::fromHsv(i * 30, 255, 200));
        p.setPen(Qt::white);
        p.drawText(QRect(60 + i * 95, 120 + (i % 3) * 150, 70, 50), Qt::AlignCenter, QString::number(i));
    }
    return image;
}

// What the screen shows now, taken with grim (the compositor's own screen copy, as the portal uses).
QImage screenNow(const QString& file) {
    QFile::remove(file);
    QProcess grim;
    grim.start(QStringLiteral("grim"), {file});
    grim.waitForFinished(10000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The windows of a process in sway's tree, with the protocol each speaks ("xdg_shell" for a native
// Wayland client, "xwayland" for an X11 one).
QStringList windowShells(qint64 pid) {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    swaymsg.waitForFinished(10000);
    QStringList shells;
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value(QStringLiteral("pid")).toInteger() == pid)
            shells << node.value(QStringLiteral("shell")).toString();
        for (const char* key : {"nodes", "floating_nodes"})
            for (const QJsonValue& child : node.value(QLatin1String(key)).toArray())
                visit(child.toObject());
    };
    visit(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
    return shells;
}

class WaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(session().isEmpty()) << "run through tests/waylandsession.sh";
        for (const char* program : {"quiredesk", "lumiscope"}) {
            const QString from = OutputDir() + u'/' + QString::fromLatin1(program);
            ASSERT_TRUE(QFile::copy(from, folder.file(QString::fromLatin1(program))));
            QFile::setPermissions(folder.file(QString::fromLatin1(program)), QFile::permissions(from));
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("xdg-data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("xdg-config")));
        env.insert(QStringLiteral("HOME"), work.path());
        env.insert(QStringLiteral("TMPDIR"), work.path()); // the programs' sockets stay private
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("DISPLAY"));

        // The known picture as the desktop's background; sway's own user reads it.
        known = knownScreen();
        const QString file = session() + QStringLiteral("/known.png");
        ASSERT_TRUE(known.save(file));
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther);
        ProgramOutput(QStringLiteral("swaymsg"), {QStringLiteral("output"), QStringLiteral("*"),
                                                  QStringLiteral("bg"), file, QStringLiteral("center")});
        const QString check = work.filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(PollUntil([&] { return screenNow(check) == known; }, 20000))
            << "the headless screen does not show the known picture";
    }
    void TearDown() override {
        for (QProcess* p : {&quiredesk, &lumiscope})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    TestProgramFolder folder;
    QTemporaryDir work, probe;
    QProcessEnvironment env;
    QImage known;
    QProcess quiredesk, lumiscope;
};
} // namespace

// The shortcut's command: the screen comes from the portal, our capture window opens on it, and the
// cut region is the question's picture, pixel for pixel.
TEST_F(WaylandDesktop, CaptureQuestionCutsFromThePortalsPicture) {
    const QRect cut(211, 97, 333, 222);
    const QString handed = work.filePath(QStringLiteral("question.png"));
    env.insert(QStringLiteral("QUIRE_TEST_CAPTURE_SELECTION"),
               QStringLiteral("%1,%2,%3,%4").arg(cut.x()).arg(cut.y()).arg(cut.width()).arg(cut.height()));
    env.insert(QStringLiteral("QUIRE_TEST_CAPTURE_OUT"), handed);
    env.insert(QStringLiteral("QUIRE_UI_PROBE"), probe.path());
    quiredesk.setProcessEnvironment(env);
    quiredesk.setWorkingDirectory(folder.path());
    quiredesk.setProcessChannelMode(QProcess::ForwardedChannels);
    quiredesk.start(folder.file(QStringLiteral("quiredesk")),
                    {QStringLiteral("--capture"), QStringLiteral("question")});
    ASSERT_TRUE(quiredesk.waitForStarted());

    ASSERT_TRUE(
        PollUntil([&] { return QFile::exists(handed) || quiredesk.state() == QProcess::NotRunning; }, 60000))
        << "no question picture was handed on";
    ASSERT_TRUE(QFile::exists(handed)) << "quiredesk ended with " << quiredesk.exitCode();
    const QImage question = QImage(handed).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(question.size(), cut.size());
    EXPECT_TRUE(question == known.copy(cut)) << "the question is not the cut region of the screen";

    // A native Wayland client, not an X11 one through Xwayland.
    EXPECT_TRUE(PollUntil(
        [&] { return windowShells(quiredesk.processId()).contains(QStringLiteral("xdg_shell")); }, 10000));
    EXPECT_FALSE(windowShells(quiredesk.processId()).contains(QStringLiteral("xwayland")));

    // This desktop offers no global shortcuts: the pupil is told how to bind the command by hand.
    EXPECT_TRUE(PollUntil(
        [&] { return probed(probe.path()).contains(QStringLiteral("quiredesk --capture question")); }, 10000))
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
        [&] { return windowShells(lumiscope.processId()).contains(QStringLiteral("xdg_shell")); }, 20000))
        << "lumiscope shows no window on the Wayland desktop";
    EXPECT_EQ(lumiscope.state(), QProcess::Running);
}
