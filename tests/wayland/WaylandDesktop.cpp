/*
 * Sets up a headless sway desktop for quiredesk tests. SetUp copies the built programs into a
 * private folder and builds an environment that keeps their data, config, home and temp files
 * under a temporary work folder and forces Wayland. It then sets a generated picture as the
 * background and polls grim until the screen matches it. startQuiredesk adds capture and probe
 * variables to that shared env and launches the copy, and waitForHandedPicture and captureQuestion
 * poll for the picture it writes. The free helpers read sway's tree through swaymsg and gather the
 * probe's JSON reports, and TearDown kills whatever is still running.
 */
#include "WaylandDesktop.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <functional>

QString WaylandSession() {
    return qEnvironmentVariable("QUIRE_WAYLAND_SESSION");
}

// Everything the UI probe of the running programs reports, as text.
QString Probed(const QString& folder) {
    // Joins the contents of every .json file directly in the folder; files that cannot be opened
    // are skipped, and a folder with no reports gives an empty string.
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
static QImage knownScreen() {
    // The ramp alone already tells regions apart: pixel (300, 500) gets red 44, green 244 and blue
    // (1*40 + 1*90) % 256 = 130, while pixel (44, 244), with the same red and green, gets blue 0.
    QImage image(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 * 40 + y / 256 * 90) % 256));
    QPainter p(&image);
    for (int i = 0; i < 12; ++i) {
        // Twelve blocks in three rows at y 120, 270 and 420; the last, i = 11, starts at x 1105
        // and ends at 1175, inside the 1280-wide picture.
        p.fillRect(QRect(60 + i * 95, 120 + (i % 3) * 150, 70, 50), QColor::fromHsv(i * 30, 255, 200));
        p.setPen(Qt::white);
        p.drawText(QRect(60 + i * 95, 120 + (i % 3) * 150, 70, 50), Qt::AlignCenter, QString::number(i));
    }
    return image;
}

// What the screen shows now, taken with grim (the compositor's own screen copy, as the portal uses).
static QImage screenNow(const QString& file) {
    // Removing the old file first means a failed grim run yields a null image, so a poll cannot
    // match on a stale screenshot.
    QFile::remove(file);
    QProcess grim;
    grim.start(QStringLiteral("grim"), {file});
    grim.waitForFinished(10000);
    // Converted to RGB32 so it compares with the known picture in the same format.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The windows of a process in sway's tree, with the protocol each speaks ("xdg_shell" for a native
// Wayland client, "xwayland" for an X11 one).
QStringList WindowShells(qint64 pid) {
    // swaymsg -r prints the raw JSON tree; if it fails, the parsed object is empty and no shells
    // are returned.
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
                  {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    swaymsg.waitForFinished(10000);
    QStringList shells;
    // Recurses through both tiled and floating children, because a window can sit in either list
    // at any depth.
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

void WaylandDesktop::SetUp() {
    // Every path below lives in the session folder, so nothing can work without it.
    ASSERT_FALSE(WaylandSession().isEmpty()) << "run through tests/waylandsession.sh";
    for (const char* program : {"quiredesk", "lumiscope"}) {
        const QString from = OutputDir() + u'/' + QString::fromLatin1(program);
        ASSERT_TRUE(QFile::copy(from, folder.file(QString::fromLatin1(program))));
        // The copy gets the original's permissions so it stays executable.
        QFile::setPermissions(folder.file(QString::fromLatin1(program)), QFile::permissions(from));
    }
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), work.filePath(QStringLiteral("xdg-data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("xdg-config")));
    env.insert(QStringLiteral("HOME"), work.path());
    env.insert(QStringLiteral("TMPDIR"), work.path()); // the programs' sockets stay private
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Without DISPLAY the programs cannot reach an X server, which keeps them on the Wayland
    // platform set above.
    env.remove(QStringLiteral("DISPLAY"));

    // The known picture as the desktop's background; sway's own user reads it.
    known = knownScreen();
    const QString file = WaylandSession() + QStringLiteral("/known.png");
    ASSERT_TRUE(known.save(file));
    // Other users need read access to the file.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther);
    ProgramOutput(QStringLiteral("swaymsg"), {QStringLiteral("output"), QStringLiteral("*"),
                                              QStringLiteral("bg"), file, QStringLiteral("center")});
    const QString check = work.filePath(QStringLiteral("screen.png"));
    // Tests compare captures against known, so they are only meaningful once the screen really
    // shows it.
    ASSERT_TRUE(PollUntil([&] { return screenNow(check) == known; }, 20000))
        << "the headless screen does not show the known picture";
}

void WaylandDesktop::TearDown() {
    // Waiting after the kill lets each process end before the next test's fixture starts.
    for (QProcess* p : {&quiredesk, &lumiscope})
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
}

void WaylandDesktop::startQuiredesk(const QStringList& arguments, const QRect& cut) {
    // The cut becomes "x,y,w,h", e.g. QRect(640, 360, 250, 120) gives "640,360,250,120"; a second
    // call overwrites the same keys in env.
    env.insert(QStringLiteral("QUIRE_TEST_CAPTURE_SELECTION"),
               QStringLiteral("%1,%2,%3,%4").arg(cut.x()).arg(cut.y()).arg(cut.width()).arg(cut.height()));
    env.insert(QStringLiteral("QUIRE_TEST_CAPTURE_OUT"), handedFile());
    env.insert(QStringLiteral("QUIRE_UI_PROBE"), probe.path());
    quiredesk.setProcessEnvironment(env);
    quiredesk.setWorkingDirectory(folder.path());
    // Forwarded channels send quiredesk's output to the test log, so nothing is left to read from
    // the QProcess.
    quiredesk.setProcessChannelMode(QProcess::ForwardedChannels);
    quiredesk.start(folder.file(QStringLiteral("quiredesk")), arguments);
}

QString WaylandDesktop::handedFile() const {
    return work.filePath(QStringLiteral("question.png"));
}

QImage WaylandDesktop::captureQuestion(const QRect& cut) {
    startQuiredesk({QStringLiteral("--capture"), QStringLiteral("question")}, cut);
    if (!quiredesk.waitForStarted() || !waitForHandedPicture(60000)) {
        ADD_FAILURE() << "no question picture was handed on; quiredesk state " << quiredesk.state();
        return {};
    }
    return QImage(handedFile()).convertToFormat(QImage::Format_RGB32);
}

bool WaylandDesktop::waitForHandedPicture(int ms) {
    // The poll also stops when quiredesk exits, so the final check tells the cases apart: an exit
    // without writing the file ends the poll early but returns false.
    return PollUntil([&] { return QFile::exists(handedFile()) || quiredesk.state() == QProcess::NotRunning; },
                     ms) &&
           QFile::exists(handedFile());
}
