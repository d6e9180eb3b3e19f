// Global shortcuts on a Wayland desktop that offers them: the real xdg-desktop-portal with a fake
// GlobalShortcuts backend of the test (FakeShortcutsBackend) on the private session bus.
#include "WaylandDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>

namespace {
// The shortcuts quiredesk asked the desktop to bind: id → "description\tpreferred trigger".
QMap<QString, QString> boundShortcuts() {
    QMap<QString, QString> bound;
    QFile f(WaylandSession() + QStringLiteral("/bound-shortcuts.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return bound;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        bound.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
    return bound;
}

// The desktop reports a press of the shortcut; false when the backend has no session for it.
bool press(const QString& id) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.impl.portal.desktop.quiretest"),
                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.quiredesk.FakeBackend"), QStringLiteral("Press"));
    call.setArguments({id});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}
} // namespace

TEST_F(WaylandDesktop, PortalShortcutStartsTheCapture) {
    const QRect cut(640, 360, 250, 120);
    startQuiredesk({}, cut);
    ASSERT_TRUE(quiredesk.waitForStarted());

    // Every command is offered to the desktop, with its name and the pupil's configured key.
    ASSERT_TRUE(PollUntil([] { return boundShortcuts().size() == 7; }, 30000))
        << "quiredesk did not bind its shortcuts through the portal";
    const QMap<QString, QString> bound = boundShortcuts();
    EXPECT_EQ(bound.value(QStringLiteral("capture-question")), QStringLiteral("截取题目\tF2"));
    EXPECT_EQ(bound.value(QStringLiteral("capture-answer")), QStringLiteral("截取答案\tF3"));
    EXPECT_EQ(bound.value(QStringLiteral("capture-annex")), QStringLiteral("截取附加内容\tF5"));
    EXPECT_EQ(bound.value(QStringLiteral("capture-join-question")),
              QStringLiteral("截取附加到题目\tCTRL+F2"));
    EXPECT_EQ(bound.value(QStringLiteral("restore-window")), QStringLiteral("查看截取结果\tF4"));
    EXPECT_FALSE(QFile::exists(handedFile())) << "a capture started before any shortcut was pressed";

    // The press reaches quiredesk through the portal and starts the question's capture.
    ASSERT_TRUE(press(QStringLiteral("capture-question")));
    ASSERT_TRUE(waitForHandedPicture(60000)) << "the shortcut started no capture";
    EXPECT_TRUE(QImage(handedFile()).convertToFormat(QImage::Format_RGB32) == known.copy(cut));
    EXPECT_FALSE(Probed(probe.path()).contains(QStringLiteral("quiredesk --capture question")))
        << "told to bind by hand although the desktop binds the shortcuts";
}
