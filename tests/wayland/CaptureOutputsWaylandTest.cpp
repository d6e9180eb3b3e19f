// The capture on a Wayland desktop of two outputs: the portal's picture holds both, and each
// output's part of it shows on that output, where the pupil cuts from it.
#include "WaylandDesktop.h"

#include "capture/TfrmCapture.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

QImage grim(const QString& file) {
    QFile::remove(file);
    QProcess p;
    p.start(QStringLiteral("grim"), {file});
    p.waitForFinished(10000);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage dimmed(const QImage& part) {
    QImage out = part.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0, 0, 0, 90));
    return out;
}
} // namespace

// The outputs sway knows, enabled or not, by name.
QStringList outputs() {
    QStringList names;
    const QJsonArray all = QJsonDocument::fromJson(ProgramOutput(QStringLiteral("swaymsg"),
                                                                 {QStringLiteral("-r"), QStringLiteral("-t"),
                                                                  QStringLiteral("get_outputs")})
                                                       .toUtf8())
                               .array();
    for (const QJsonValue& output : all)
        names << output.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// A second headless output left of the first one, which stays the primary: the desktop starts at
// the second output, so the primary's part of the picture is not its top left corner.
class TwoOutputs : public WaylandDesktop {
protected:
    void SetUp() override {
        WaylandDesktop::SetUp();
        if (HasFatalFailure())
            return;
        // Made once per session, enabled for each test.
        QStringList names = outputs();
        if (names.size() < 2) {
            ProgramOutput(QStringLiteral("swaymsg"), {QStringLiteral("create_output")});
            names = outputs();
        }
        ASSERT_EQ(names.size(), 2) << "no second output";
        first = names.first();
        other = names.last();
        // Its own picture: the first output's turned upside down.
        second = known.mirrored(true, true);
        const QString file = WaylandSession() + QStringLiteral("/second.png");
        ASSERT_TRUE(second.save(file));
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther);
        ProgramOutput(QStringLiteral("swaymsg"),
                      {"output", other, "enable", "mode", "1280x720", "pos", "0", "0", "bg", file, "center"});
        ProgramOutput(QStringLiteral("swaymsg"), {"output", first, "pos", "1280", "0"});
        whole = QImage(2560, 720, QImage::Format_RGB32);
        {
            QPainter p(&whole);
            p.drawImage(0, 0, second);
            p.drawImage(1280, 0, known);
        }
        const QString check = work.filePath(QStringLiteral("both.png"));
        ASSERT_TRUE(PollUntil([&] { return grim(check) == whole; }, 20000))
            << "the two outputs do not show their pictures";
    }
    void TearDown() override {
        WaylandDesktop::TearDown();
        // The next test finds the one output it expects.
        if (!other.isEmpty())
            ProgramOutput(QStringLiteral("swaymsg"), {"output", other, "disable"});
        if (!first.isEmpty())
            ProgramOutput(QStringLiteral("swaymsg"), {"output", first, "pos", "0", "0"});
    }
    QString first, other;
    QImage second, whole;
};

// The capture window on the primary output and the other output's view each show their own part
// of the picture. A headless output is drawn only when asked (grim asks), so the test looks until
// both have drawn.
TEST_F(TwoOutputs, EachOutputShowsItsPartOfThePicture) {
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 20000))
        << "this program sees " << QGuiApplication::screens().size() << " outputs";
    QGuiApplication::setDesktopFileName(QStringLiteral("quire-onscreen")); // its windows stay on the screen
    TfrmCapture window;
    window.Init(whole);
    window.show();
    // Both outputs dimmed, each with its own part, above the hint in the middle.
    const QRect band(0, 0, 2560, 200);
    const QImage expected = dimmed(whole.copy(band));
    QImage seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            seen = grim(work.filePath(QStringLiteral("capture.png"))).copy(band);
            return seen == expected;
        },
        20000))
        << "left output "
        << (seen.copy(0, 0, 1280, 200) == expected.copy(0, 0, 1280, 200) ? "right" : "wrong")
        << ", right output "
        << (seen.copy(1280, 0, 1280, 200) == expected.copy(1280, 0, 1280, 200) ? "right" : "wrong");
}

// quiredesk's capture from the portal's picture of both outputs: a rectangle across the two is cut
// from both, pixel for pixel.
TEST_F(TwoOutputs, TheCaptureCutsAcrossBothOutputs) {
    const QRect cut(1100, 97, 400, 222); // the left output's right end and the primary's left end
    const QImage question = captureQuestion(cut);
    ASSERT_FALSE(question.isNull());
    EXPECT_EQ(question.size(), cut.size());
    EXPECT_TRUE(question == whole.copy(cut)) << "the question is not the cut region of the two outputs";
}
