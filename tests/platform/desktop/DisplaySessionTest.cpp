/*
 * Checks how the display environment becomes a session tag, and how that tag, with the user's id,
 * keeps socket names apart. DisplaySession::tag and localName get their environment passed in,
 * built by environment(). SingleInstance and ViewerMessage read the process's own variables, so
 * DisplayVariables changes those for one scope and then restores them. The last test runs one loop
 * iteration per session and compares every pair of the names it collected.
 */
#include "platform/desktop/DisplaySession.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/ViewerMessage.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Holds only the variables given. A null pointer leaves a variable out, while an empty string sets
// it to empty; the case {"", ":2"} relies on that difference.
QProcessEnvironment environment(const char* wayland, const char* x11) {
    QProcessEnvironment env;
    if (wayland)
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromUtf8(wayland));
    if (x11)
        env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(x11));
    return env;
}

// Sets the display variables of this process for the names computed from it, and puts them back.
class DisplayVariables {
public:
    DisplayVariables(const char* wayland, const char* x11)
        : m_wayland(qgetenv("WAYLAND_DISPLAY")), m_x11(qgetenv("DISPLAY")),
          m_hadWayland(qEnvironmentVariableIsSet("WAYLAND_DISPLAY")),
          m_hadX11(qEnvironmentVariableIsSet("DISPLAY")) {
        set("WAYLAND_DISPLAY", wayland);
        set("DISPLAY", x11);
    }
    // The m_had flags tell an unset variable from one set to empty. A variable that was empty is
    // put back as empty instead of being removed.
    ~DisplayVariables() {
        set("WAYLAND_DISPLAY", m_hadWayland ? m_wayland.constData() : nullptr);
        set("DISPLAY", m_hadX11 ? m_x11.constData() : nullptr);
    }

private:
    static void set(const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QByteArray m_wayland, m_x11;
    bool m_hadWayland, m_hadX11;
};
} // namespace

TEST(DisplaySession, TagNamesTheSessionsDisplay) {
    struct Case {
        const char* wayland;
        const char* x11;
        const char* tag;
    };
    // The X11 tag drops the screen number after the dot. A set WAYLAND_DISPLAY wins over DISPLAY,
    // but an empty one counts as absent. With neither variable the tag is "nodisplay".
    const Case cases[] = {
        {nullptr, ":0", "x11-0"},
        {nullptr, ":0.0", "x11-0"}, // another screen of the same display
        {nullptr, ":1", "x11-1"},
        {nullptr, "localhost:10.0", "x11-localhost-10"},
        {"wayland-0", nullptr, "wl-wayland-0"},
        {"wayland-0", ":0", "wl-wayland-0"}, // Xwayland's DISPLAY belongs to the Wayland session
        {"wayland-1", ":0", "wl-wayland-1"},
        {"", ":2", "x11-2"},
        {nullptr, nullptr, "nodisplay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplaySession::tag(environment(c.wayland, c.x11)), QString::fromUtf8(c.tag))
            << (c.wayland ? c.wayland : "-") << " " << (c.x11 ? c.x11 : "-");
}

// A socket path or an overlong name must still give a tag of letters, digits and hyphens, at most
// 40 characters long. Two paths differing only in their folder must give different tags.
TEST(DisplaySession, AbsoluteOrLongDisplaysGiveShortPlainDistinctTags) {
    const QString a = DisplaySession::tag(environment("/tmp/sway-a/wayland-1", nullptr));
    const QString b = DisplaySession::tag(environment("/tmp/sway-b/wayland-1", nullptr));
    const QString longName = DisplaySession::tag(environment(std::string(200, 'w').c_str(), nullptr));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]+$"));
    for (const QString& tag : {a, b, longName}) {
        EXPECT_TRUE(plain.match(tag).hasMatch()) << tag.toStdString();
        EXPECT_LE(tag.size(), 40);
        EXPECT_TRUE(tag.startsWith(QStringLiteral("wl-")));
    }
    EXPECT_NE(a, b);
}

TEST(DisplaySession, LocalNameHoldsUserAndSession) {
    EXPECT_EQ(DisplaySession::localName(QStringLiteral("p"), environment(nullptr, ":3")),
              QStringLiteral("p-%1-x11-3").arg(getuid()));
}

// The two names that matter: the running quiredesk's and the viewer's, each apart per session.
TEST(DisplaySession, ProgramSocketsDifferBetweenSessionsOfOneUser) {
    QString quire[3], viewer[3];
    const char* sessions[3][2] = {{nullptr, ":0"}, {nullptr, ":1"}, {"wayland-0", ":0"}};
    for (int i = 0; i < 3; ++i) {
        // Lives for one iteration only, so each session's variables are gone before the next
        // session's are set.
        const DisplayVariables set(sessions[i][0], sessions[i][1]);
        quire[i] = SingleInstance(QStringLiteral("quiredesk!")).serverName();
        viewer[i] = ViewerMessage::ServerName();
        // Asking a second time within the same session must give the same name.
        EXPECT_EQ(quire[i], SingleInstance(QStringLiteral("quiredesk!")).serverName());
        EXPECT_EQ(viewer[i], ViewerMessage::ServerName());
    }
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_NE(quire[i], quire[j]);
            EXPECT_NE(viewer[i], viewer[j]);
        }
    EXPECT_NE(quire[0], viewer[0]);
    // The guard's name ends with the same uid and tag that localName gives for display ":0".
    EXPECT_TRUE(quire[0].endsWith(QStringLiteral("-%1-x11-0").arg(getuid())));
}
