// The desktop portal clients' own logic, without a portal.
#include "platform/desktop/GlobalShortcutsPortal.h"
#include "platform/desktop/PortalRequest.h"
#include "platform/desktop/ScreenshotPortal.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

TEST(PortalRequest, RequestPathFollowsTheSendersUniqueName) {
    // Not connected: no unique name, but the token still names the last element.
    const QDBusConnection none(QStringLiteral("quire-no-bus"));
    EXPECT_TRUE(PortalRequest::requestPath(none, QStringLiteral("t1")).endsWith(QStringLiteral("/t1")));
    const QString a = PortalRequest::newToken(), b = PortalRequest::newToken();
    EXPECT_NE(a, b);
    for (const QString& token : {a, b})
        for (QChar c : token) // a D-Bus object path element
            EXPECT_TRUE((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_') << token.toStdString();
}

TEST(GlobalShortcutsPortal, TriggerIsWrittenInTheDesktopsNotation) {
    const struct {
        const char* key;
        const char* trigger;
    } cases[] = {
        {"F2", "F2"},       {"Ctrl+F2", "CTRL+F2"}, {"Ctrl+Shift+F5", "CTRL+SHIFT+F5"},
        {"Alt+a", "ALT+a"}, // the key keeps its own name
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlobalShortcutsPortal::triggerFromKeyText(QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.trigger))
            << c.key;
}

// Without a session bus the capture is refused with a reason, at once, instead of waiting.
TEST(ScreenshotPortal, WithoutABusThePictureIsNullWithAReason) {
    ScreenshotPortal portal(QDBusConnection(QStringLiteral("quire-no-bus")));
    QString error;
    EXPECT_TRUE(portal.take(60000, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法通过桌面门户截取屏幕"))) << error.toStdString();
}

TEST(GlobalShortcutsPortal, WithoutABusNothingIsOfferedAndBindingFails) {
    GlobalShortcutsPortal portal(QDBusConnection(QStringLiteral("quire-no-bus")));
    EXPECT_FALSE(portal.offered());
    QString failure;
    QObject::connect(&portal, &GlobalShortcutsPortal::failed, [&failure](const QString& e) { failure = e; });
    portal.bind({{QStringLiteral("capture-question"), QStringLiteral("截取题目"), QStringLiteral("F2")}});
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(portal.isBound());
}
