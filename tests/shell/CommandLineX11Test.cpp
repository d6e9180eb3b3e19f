// The programs started from the command line on a real X server: quiredesk --capture opens the
// capture window, in a new quiredesk or in the running one; quiredesk --import makes a question of
// a file, in either too; lumiscope FILE shows the file with its folder, and a second lumiscope FILE
// hands the file to the running viewer.
#include "common/TestSupport.h"
#include "platform/desktop/ViewerClient.h"
#include "platform/desktop/ViewerMessage.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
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

QImage screenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The pupil's work: a page of another program over the whole screen, below the windows that come
// later. Every region of it differs from every other.
struct ScreenPaper : QLabel {
    ScreenPaper() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        page = QImage(screen.size(), QImage::Format_RGB32);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, ((x + y) * 7) % 256));
        // Never focused: openbox lifts a focused window that covers the screen above every other.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setPixmap(QPixmap::fromImage(page));
        setGeometry(screen);
        show();
    }
    // Whether the screen shows the page and nothing else.
    bool alone() const { return screenNow() == page; }
    QImage page;
};

// quiredesk's main windows (named by its title) of a process; only those on the screen when asked.
QStringList mainWindows(qint64 pid, bool visibleOnly) {
    QStringList args{"search"};
    if (visibleOnly)
        args << "--onlyvisible";
    args << "--pid" << QString::number(pid);
    QStringList found;
    for (const QString& window : ProgramOutput("xdotool", args).split('\n', Qt::SkipEmptyParts))
        if (ProgramOutput("xdotool", {"getwindowname", window}).startsWith("翠岚思笺错题本"))
            found << window;
    return found;
}

// The bounding rectangle of the pixels where two pictures of one size differ.
QRect difference(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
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

// quiredesk with every capture cut to the whole screen and handed on into a file of the test.
class CaptureToFile : public PrivateSession {
protected:
    void SetUp() override {
        PrivateSession::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(QFile::copy(OutputDir() + "/quiredesk", quiredesk));
        QFile::setPermissions(quiredesk, QFile::permissions(OutputDir() + "/quiredesk"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        env.insert(
            "QUIRE_TEST_CAPTURE_SELECTION",
            QString("%1,%2,%3,%4").arg(screen.x()).arg(screen.y()).arg(screen.width()).arg(screen.height()));
        env.insert("QUIRE_TEST_CAPTURE_OUT", handed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paper.alone(); }, 20000)) << "the page is not on the screen";
    }
    // The next picture handed on, taken out of the way for the one after it.
    QImage nextPicture() {
        if (!QTest::qWaitFor([&] { return QFile::exists(handed); }, 20000))
            return {};
        QImage picture = QImage(handed).convertToFormat(QImage::Format_RGB32);
        QFile::remove(handed);
        return picture;
    }
    TestProgramFolder folder;
    QString quiredesk = folder.file("quiredesk");
    QString handed = sockets.filePath("handed.png");
    ScreenPaper paper;
};

// F2 again while the word on the last capture still shows: the new picture is the screen without
// that word.
TEST_F(CaptureToFile, TheNoticeIsNotInTheNextCapture) {
    QProcess* program = start(quiredesk, {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !visibleWindows(program->processId()).isEmpty() && !paper.alone(); }, 20000))
        << "quiredesk shows no window";
    QTest::qWait(500); // the window manager has placed it
    ProgramOutput("xdotool", {"key", "F2"});
    const QImage first = nextPicture();
    ASSERT_FALSE(first.isNull()) << "F2 handed no picture on";
    EXPECT_TRUE(first == paper.page) << "the first picture shows more than the page";

    // The notice comes on the screen; F2 at once, well within its display time.
    QImage withNotice;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            withNotice = screenNow();
            return withNotice != paper.page;
        },
        2000))
        << "no notice after the capture";
    ProgramOutput("xdotool", {"key", "F2"});
    const QRect notice = difference(withNotice, paper.page);
    const QImage second = nextPicture();
    ASSERT_FALSE(second.isNull()) << "the second F2 handed no picture on";
    EXPECT_TRUE(second.copy(notice) == paper.page.copy(notice))
        << "the notice at " << notice.x() << "," << notice.y() << " " << notice.width() << "x"
        << notice.height() << " is in the picture";
    EXPECT_TRUE(second == paper.page);
}

// quiredesk started by the capture command: its own windows never come into the picture, nor on
// the screen before it; the main window then waits minimised.
TEST_F(CaptureToFile, ACaptureAtTheStartShowsNoWindowOfOurs) {
    const qint64 pid = start(quiredesk, {"--capture", "question"})->processId();
    bool shownBefore = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (QFile::exists(handed))
                return true;
            shownBefore = shownBefore || !mainWindows(pid, true).isEmpty();
            return false;
        },
        20000))
        << "no picture handed on";
    const QImage picture = nextPicture();
    EXPECT_FALSE(shownBefore) << "the main window was on the screen before the picture was taken";
    const QRect ours = difference(picture, paper.page);
    EXPECT_TRUE(ours.isEmpty()) << "a window of ours at " << ours.x() << "," << ours.y() << " "
                                << ours.width() << "x" << ours.height();
    QStringList windows;
    ASSERT_TRUE(PollUntil([&] { return !(windows = mainWindows(pid, false)).isEmpty(); }))
        << "no main window after the capture";
    EXPECT_TRUE(PollUntil([&] {
        return ProgramOutput("xprop", {"-id", windows.first(), "_NET_WM_STATE"}).contains("HIDDEN");
    })) << "the main window is not minimised";
}

// The UI probe's entry of the widget with this object name.
QJsonObject probed(const QString& folder, const QString& name) {
    QFile file(folder + "/quiredesk.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue& widget :
         QJsonDocument::fromJson(file.readAll()).object().value("widgets").toArray())
        if (widget.toObject().value("name").toString() == name)
            return widget.toObject();
    return {};
}

// quiredesk --capture while a dialog of the running quiredesk is open: refused with an alert, as a
// capture during a capture is, instead of cutting into the page the dialog works on.
TEST_F(CommandLineX11, ACaptureAskedForDuringADialogIsRefused) {
    TestProgramFolder folder;
    const QString quiredesk = folder.file("quiredesk");
    ASSERT_TRUE(QFile::copy(OutputDir() + "/quiredesk", quiredesk));
    QFile::setPermissions(quiredesk, QFile::permissions(OutputDir() + "/quiredesk"));
    QTemporaryDir probe;
    env.insert("QUIRE_UI_PROBE", probe.path());
    QProcess* running = start(quiredesk, {});

    // "参数设置" opens the constants editor, a modal dialog.
    QJsonObject tile;
    ASSERT_TRUE(PollUntil([&] { return !(tile = probed(probe.path(), "tileItemConsts")).isEmpty(); }))
        << "no tiles";
    PollUntil([] { return false; }, 500); // placed by the window manager
    tile = probed(probe.path(), "tileItemConsts");
    const QPoint centre(tile.value("x").toInt() + tile.value("w").toInt() / 2,
                        tile.value("y").toInt() + tile.value("h").toInt() / 2);
    ProgramOutput("xdotool",
                  {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    ASSERT_TRUE(PollUntil([&] { return !probed(probe.path(), "mmoParams").isEmpty(); })) << "no dialog";

    QProcess* second = start(quiredesk, {"--capture", "question"});
    ASSERT_TRUE(second->waitForFinished(15000));
    const auto alert = [&] { return probed(probe.path(), "alertText").value("text").toString(); };
    EXPECT_TRUE(PollUntil([&] { return alert() == "当前有对话框未关闭，请先关闭对话框再继续采集！"; }))
        << "alert: " << alert().toStdString();
    QFile file(probe.path() + "/quiredesk.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("frmCapture")) << "a capture window opened over the dialog";
    EXPECT_FALSE(probed(probe.path(), "mmoParams").isEmpty()) << "the dialog is gone";
    EXPECT_EQ(running->state(), QProcess::Running);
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

// The texts of the tabs the UI probe sees.
QStringList probedTabs(const QString& folder) {
    QFile file(folder + "/quiredesk.json");
    QStringList tabs;
    if (!file.open(QIODevice::ReadOnly))
        return tabs;
    for (const QJsonValue& widget :
         QJsonDocument::fromJson(file.readAll()).object().value("widgets").toArray())
        if (widget.toObject().value("class").toString() == "tab")
            tabs << widget.toObject().value("text").toString();
    return tabs;
}

TEST_F(CommandLineX11, ImportStartsQuiredeskOrHandsTheFileToTheRunningOne) {
    TestProgramFolder folder;
    const QString quiredesk = folder.file("quiredesk");
    ASSERT_TRUE(QFile::copy(OutputDir() + "/quiredesk", quiredesk));
    QFile::setPermissions(quiredesk, QFile::permissions(OutputDir() + "/quiredesk"));
    QTemporaryDir probe, pictures;
    env.insert("QUIRE_UI_PROBE", probe.path());
    writePicture(pictures.filePath("第 1 题.png"), Qt::darkCyan);
    writePicture(pictures.filePath("第 2 题.png"), Qt::darkRed);
    const auto shows = [&](const QString& tab) {
        return PollUntil([&] {
            for (const QString& text : probedTabs(probe.path()))
                if (text.startsWith(tab))
                    return true;
            return false;
        });
    };

    // None runs: quiredesk starts and shows the file as a new question.
    QProcess* first = start(quiredesk, {"--import", pictures.filePath("第 1 题.png")});
    ASSERT_TRUE(shows("题目1")) << "no question after the start: "
                                << probedTabs(probe.path()).join(' ').toStdString();

    // One runs: a second copy passes the file on (named as a terminal names it) and ends.
    QProcess* second = start(quiredesk, {"--import", "第 2 题.png"}, pictures.path());
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second copy keeps running";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(shows("题目2")) << "the running quiredesk made no second question: "
                                << probedTabs(probe.path()).join(' ').toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}
