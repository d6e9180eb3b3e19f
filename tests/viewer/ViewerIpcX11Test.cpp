// quiredesk's side of the viewer socket against the real lumiscope program, inside Xvfb.
#include "platform/desktop/ViewerClient.h"
#include "platform/desktop/ViewerMessage.h"

#include "PdfFixture.h"
#include "ViewerFixtures.h"
#include "common/JoinedCaptures.h"
#include "common/TestSupport.h"
#include "paper/PdfPaper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {
struct ViewerState {
    QString file, selected;
    int thumbnails = -1;
    bool areaShown = false, maximized = false;
    QString page; // "2/5" for a PDF
};

std::optional<ViewerState> queryState(ViewerClient& client) {
    const std::optional<ViewerMessage> answer = client.send(ViewerMessage::StateQuery());
    if (!answer || !answer->text())
        return std::nullopt;
    const QStringList lines = answer->text()->split(u'\n');
    if (lines.size() < 6)
        return std::nullopt;
    return ViewerState{lines[0], lines[1], lines[2].toInt(), lines[3] == "1", lines[4] == "1", lines[5]};
}

// The viewer's process id, from the socket's peer credentials.
pid_t viewerPid() {
    QLocalSocket socket;
    socket.connectToServer(ViewerMessage::ServerName());
    if (!socket.waitForConnected(1000))
        return 0;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return 0;
    return credentials.pid;
}

// The answer to raw bytes written to the viewer's socket; empty when the viewer hung up.
QByteArray sendRaw(const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(ViewerMessage::ServerName());
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (answer.size() < ViewerMessage::HeaderSize && clock.elapsed() < 3000 &&
           socket.state() == QLocalSocket::ConnectedState) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

QString activeWindowName() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    xdotool.waitForFinished(3000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}
} // namespace

class ViewerIpcX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A socket folder of our own: no viewer of the desktop's session answers, and the viewer we
        // start (which inherits it) listens there.
        s_sockets = new QTemporaryDir;
        qputenv("XDG_RUNTIME_DIR", s_sockets->path().toLocal8Bit());
        // The viewers started here answer the state query.
        qputenv(ViewerMessage::StateQueryVariable, "1");
    }
    static void TearDownTestSuite() {
        endViewer();
        delete s_sockets;
    }
    // Ends the viewer these tests started, if one runs.
    static void endViewer() {
        if (const pid_t pid = viewerPid()) {
            ::kill(pid, SIGTERM);
            PollUntil([pid] { return ::kill(pid, 0) != 0; }, 5000);
        }
    }
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X11 display";
        ASSERT_TRUE(QFile::exists(OutputDir() + QStringLiteral("/lumiscope")));
    }

    // Sends a good picture; the viewer with that process id shows it.
    void expectSameViewerShows(const QString& path, pid_t pid) {
        ASSERT_TRUE(client.SendToViewer(path));
        const std::optional<ViewerState> state = queryState(client);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->file, path);
        EXPECT_EQ(viewerPid(), pid);
    }

    static inline QTemporaryDir* s_sockets = nullptr;
    ViewerClient client{OutputDir()};
};

TEST_F(ViewerIpcX11, SendStartsTheViewerWhichShowsThePictureAndItsFolder) {
    ASSERT_FALSE(client.isViewerRunning());
    QTemporaryDir pictures;
    const QString a = WritePicture(pictures.filePath("a.png"), {300, 200}, Qt::red);
    const QString b = WritePicture(pictures.filePath("b.png"), {300, 200}, Qt::green);
    WritePicture(pictures.filePath("c.png"), {300, 200}, Qt::blue);

    ASSERT_TRUE(client.SendToViewer(b)) << qPrintable(client.errorString());
    EXPECT_TRUE(client.isViewerRunning());
    std::optional<ViewerState> state = queryState(client);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, b);
    EXPECT_EQ(state->selected, b);
    EXPECT_EQ(state->thumbnails, 3);
    EXPECT_TRUE(state->areaShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindowName() == ViewerMessage::WindowCaption; }, 3000));

    // A second path, in another folder, replaces picture and thumbnails in the same viewer.
    const pid_t pid = viewerPid();
    QTemporaryDir others;
    const QString d = WritePicture(others.filePath("d.png"), {40, 40}, Qt::yellow);
    WritePicture(others.filePath("e.png"), {40, 40}, Qt::black);
    ASSERT_TRUE(client.SendToViewer(d));
    state = queryState(client);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, d);
    EXPECT_EQ(state->selected, d);
    EXPECT_EQ(state->thumbnails, 2);
    EXPECT_EQ(viewerPid(), pid); // no second viewer was started
    EXPECT_TRUE(QTest::qWaitFor([&] { return queryState(client) && queryState(client)->maximized; }, 3000));
    (void)a;
}

TEST_F(ViewerIpcX11, ViewerComesToTheFrontOnAMessage) {
    QTemporaryDir pictures;
    const QString a = WritePicture(pictures.filePath("a.png"), {30, 20}, Qt::red);
    ASSERT_TRUE(client.SendToViewer(a));
    QWidget other; // another program's window in front
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([] { return activeWindowName() == QStringLiteral("other"); }, 3000));
    ASSERT_TRUE(client.SendToViewer(a));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindowName() == ViewerMessage::WindowCaption; }, 3000));
}

TEST_F(ViewerIpcX11, MalformedMessagesAreIgnoredAndTheViewerKeepsRunning) {
    QTemporaryDir pictures;
    const QString a = WritePicture(pictures.filePath("a.png"), {30, 20}, Qt::red);
    const QString b = WritePicture(pictures.filePath("b.png"), {30, 20}, Qt::green);
    ASSERT_TRUE(client.SendToViewer(a));

    // No terminating zero inside cbData: answered, ignored.
    QByteArray noZero = ViewerMessage::ForPath(b).data;
    noZero.chop(2);
    EXPECT_EQ(sendRaw(ViewerMessage(0, noZero).frame()).size(), ViewerMessage::HeaderSize);
    // cbData over the limit: the viewer hangs up without reading on.
    QByteArray huge(ViewerMessage::HeaderSize, '\0');
    qToLittleEndian<quint32>(0x7FFFFFFF, huge.data() + 8);
    EXPECT_TRUE(sendRaw(huge + ViewerMessage::ForPath(b).frame()).isEmpty());
    // A header cut short, then the connection closed.
    sendRaw(QByteArray(5, '\x01'));

    std::optional<ViewerState> state = queryState(client);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, a);

    // The same viewer still takes a good message.
    expectSameViewerShows(b, viewerPid());
}

TEST_F(ViewerIpcX11, UnreadablePictureIsReportedAndTheViewerGoesOnWithTheNextOne) {
    QTemporaryDir pictures;
    const QString a = WritePicture(pictures.filePath("a.png"), {30, 20}, Qt::red);
    const QString c = WritePicture(pictures.filePath("c.png"), {30, 20}, Qt::blue);
    const QString bad = WriteNotAPicture(pictures.filePath("bad.png"));
    ASSERT_TRUE(client.SendToViewer(a));
    const pid_t pid = viewerPid();

    // Answered at once; the sender hangs up while the viewer's error box is open.
    ASSERT_TRUE(client.SendToViewer(bad));
    const auto boxWindow = [] {
        return ProgramOutput(QStringLiteral("xdotool"), {"search", "--name", "^错误$"});
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxWindow().isEmpty(); }, 5000)) << "no error box";
    std::optional<ViewerState> state = queryState(client); // answered under the box as well
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, a);
    EXPECT_TRUE(state->areaShown);

    ProgramOutput(QStringLiteral("xdotool"),
                  {"windowactivate", "--sync", boxWindow().section(u'\n', 0, 0), "key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxWindow().isEmpty(); }, 5000));
    QTest::qWait(300);
    ASSERT_EQ(viewerPid(), pid) << "the viewer ended";
    expectSameViewerShows(c, pid);
}

namespace {
QString errorBoxWindow() {
    return ProgramOutput(QStringLiteral("xdotool"), {"search", "--name", "^错误$"});
}

// lumiscope started by hand (or by "Open with") with one file on its command line.
class ViewerWithFile {
public:
    explicit ViewerWithFile(const QString& file) {
        m_process.start(OutputDir() + QStringLiteral("/lumiscope"), {file});
        m_process.waitForStarted();
    }
    ~ViewerWithFile() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    ViewerWithFile(const ViewerWithFile&) = delete;
    ViewerWithFile& operator=(const ViewerWithFile&) = delete;
    bool running() const { return m_process.state() == QProcess::Running; }
    pid_t pid() const { return pid_t(m_process.processId()); }
    QString ended() const {
        return QStringLiteral("the viewer ended with status %1").arg(m_process.exitCode());
    }

private:
    QProcess m_process;
};
} // namespace

TEST_F(ViewerIpcX11, AFileItCannotReadOnTheCommandLineIsReportedAndTheViewerGoesOn) {
    endViewer();
    QTemporaryDir files;
    const QString good = WritePicture(files.filePath("good.png"), {30, 20}, Qt::red);
    const struct {
        const char* name;
        QString file;
    } cases[] = {
        {"a text file named .png", WriteNotAPicture(files.filePath("bad.png"))},
        {"a damaged PDF", PdfFixture::writeCut(PdfFixture::writeExamPaper(files.filePath("whole.pdf"), 2),
                                               files.filePath("damaged.pdf"), 2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerWithFile viewer(c.file);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errorBoxWindow().isEmpty() || !viewer.running(); }, 10000))
            << "no error box";
        ASSERT_TRUE(viewer.running()) << qPrintable(viewer.ended());
        std::optional<ViewerState> state = queryState(client); // answered under the box
        ASSERT_TRUE(state);
        EXPECT_EQ(state->file, QString()); // nothing shown, nothing taken as the current file

        ProgramOutput(QStringLiteral("xdotool"),
                      {"windowactivate", "--sync", errorBoxWindow().section(u'\n', 0, 0), "key", "Return"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return errorBoxWindow().isEmpty(); }, 5000));
        ASSERT_TRUE(viewer.running()) << qPrintable(viewer.ended());
        expectSameViewerShows(good, viewer.pid());
    }
}

// Five captures of a 4K screen joined below each other: over what Qt's readers take by default.
TEST_F(ViewerIpcX11, AJoinOfFiveScreenCapturesOnTheCommandLineIsShown) {
    endViewer();
    QTemporaryDir files;
    const QString joined = files.filePath("joined.png");
    ASSERT_TRUE(JoinedCaptures(5).save(joined, "PNG", 100));
    const ViewerWithFile viewer(joined);
    // Asked only once this viewer answers on the socket: a query before would start another one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewerPid() == viewer.pid() || !viewer.running(); }, 10000));
    ASSERT_TRUE(viewer.running()) << qPrintable(viewer.ended());
    QString shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ViewerState> state = queryState(client);
            shown = state ? state->file : QString();
            return !errorBoxWindow().isEmpty() || !shown.isEmpty();
        },
        20000));
    EXPECT_TRUE(errorBoxWindow().isEmpty()) << "the picture was not read";
    EXPECT_EQ(shown, joined);
    const std::optional<ViewerState> state = queryState(client);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->areaShown);
}

TEST_F(ViewerIpcX11, StateQueryGetsNoAnswerFromAViewerStartedWithoutTheTestVariable) {
    endViewer();
    qunsetenv(ViewerMessage::StateQueryVariable);
    QTemporaryDir pictures;
    const QString a = WritePicture(pictures.filePath("a.png"), {30, 20}, Qt::red);
    const bool sent = client.SendToViewer(a); // starts a viewer without the variable
    qputenv(ViewerMessage::StateQueryVariable, "1");
    ASSERT_TRUE(sent);
    const std::optional<ViewerMessage> answer = client.send(ViewerMessage::StateQuery());
    ASSERT_TRUE(answer); // the sender is not left waiting
    EXPECT_TRUE(answer->data.isEmpty());
    EXPECT_FALSE(queryState(client));
    endViewer(); // the next test starts one that answers
}

namespace {
// The screen as quiredesk's capture takes it (F2): the root window's pixels.
QImage grabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

bool near(QColor a, QColor b, int tolerance) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of the part of the screen have (about) this colour.
int pixelsOf(const QImage& screen, QColor colour, const QRect& part) {
    int count = 0;
    const QRect area = part & screen.rect();
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            count += near(screen.pixelColor(x, y), colour, 30) ? 1 : 0;
    return count;
}

// Where the white paper lies on the screen: across the middle row, the run of white beside the
// black view; up and down from there, the page's white left margin.
QRect paperOnScreen(const QImage& screen) {
    const int middle = screen.height() / 2;
    const auto white = [&screen](int x, int y) { return qGray(screen.pixel(x, y)) > 245; };
    int left = 40;
    while (left < screen.width() && !white(left, middle))
        ++left;
    int right = screen.width() - 1;
    while (right > left && !white(right, middle))
        --right;
    const int column = left + 2;
    int top = middle, bottom = middle;
    while (top > 0 && white(column, top - 1))
        --top;
    while (bottom < screen.height() - 1 && white(column, bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
// The share of the pixels of `expected` that differ on the screen at `at` by more than a little
// anti-aliasing.
double differingShare(const QImage& screen, QPoint at, const QImage& expected) {
    int differing = 0, all = 0;
    for (int y = 0; y < expected.height(); y += 2)
        for (int x = 0; x < expected.width(); x += 2, ++all)
            differing +=
                near(screen.pixelColor(at.x() + x, at.y() + y), expected.pixelColor(x, y), 40) ? 0 : 1;
    return all ? double(differing) / all : 1;
}
} // namespace

// An exam paper opened from the command line (as "Open with" does): the first page shows, PageDown
// the second, the strip lists the pages, and the screen a capture takes holds the page as sharp
// as the page itself.
TEST_F(ViewerIpcX11, APdfOnTheCommandLineShowsPageByPageAndCapturesSharply) {
    endViewer();
    QTemporaryDir files;
    const QString exam = PdfFixture::writeExamPaper(files.filePath("exam.pdf"), 3);
    const ViewerWithFile viewer(exam);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewerPid() == viewer.pid() || !viewer.running(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ViewerState> state = queryState(client);
            return state && state->file == exam && state->page == "1/3" && state->maximized;
        },
        10000))
        << "the paper is not shown";
    const PdfPaper paper(exam);

    // The first page, rendered afresh for the screen once the window has its size.
    QImage screen;
    QRect page;
    double share = 1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = grabScreen();
            page = paperOnScreen(screen);
            if (page.height() < 300)
                return false;
            // The page's size on the screen is found to a pixel: the best of the sizes about it.
            share = 1;
            for (int dw = -1; dw <= 1; ++dw)
                for (int dh = -1; dh <= 1; ++dh)
                    share = std::min(share, differingShare(screen, page.topLeft(),
                                                           paper.render(0, page.size() + QSize(dw, dh))));
            return share < 0.005;
        },
        10000))
        << "the screen does not hold the page's pixels: " << share << " of them differ in " << page.width()
        << " × " << page.height() << " at " << page.x() << ", " << page.y()
        << qPrintable(screen.save(QDir::temp().filePath("lumiscope-pdf-screen.png")) ? "" : " (not saved)");
    screen.save(files.filePath("first.png"));
    EXPECT_GT(pixelsOf(screen, PdfFixture::colour(0), page), 1000);
    EXPECT_EQ(pixelsOf(screen, PdfFixture::colour(1), page), 0);

    // PageDown: the second page.
    const QString window = ProgramOutput(QStringLiteral("xdotool"),
                                         {"search", "--name", "^" + ViewerMessage::WindowCaption + "$"})
                               .section(u'\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    ProgramOutput(QStringLiteral("xdotool"), {"windowactivate", "--sync", window, "key", "Next"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<ViewerState> state = queryState(client);
            return state && state->page == "2/3";
        },
        5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = grabScreen();
            return pixelsOf(screen, PdfFixture::colour(1), page) > 1000;
        },
        5000))
        << "the second page does not show";
    EXPECT_EQ(pixelsOf(screen, PdfFixture::colour(0), page), 0);

    // The strip's tab under the pointer: the folder's file and the paper's pages, each in its colour.
    ProgramOutput(QStringLiteral("xdotool"), {"mousemove", "12", "70"});
    const QRect strip(0, 0, 220, screen.height() - 60);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            screen = grabScreen();
            return pixelsOf(screen, PdfFixture::colour(0), strip) > 200 &&
                   pixelsOf(screen, PdfFixture::colour(1), strip) > 200;
        },
        5000))
        << "the strip does not show the pages";
    screen.save(files.filePath("strip.png"));
    ProgramOutput(QStringLiteral("xdotool"), {"mousemove", "900", "400"});
}
