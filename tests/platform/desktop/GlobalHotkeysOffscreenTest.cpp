#include "platform/desktop/GlobalHotkeys.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Offscreen there is no X11 display: the layer says so and every call is harmless.
TEST(GlobalHotkeysOffscreen, UnavailableAndHarmless) {
    GlobalHotkeys hotkeys;
    QSignalSpy spy(&hotkeys, &GlobalHotkeys::activated);
    EXPECT_FALSE(hotkeys.available());
    EXPECT_EQ(hotkeys.registerHotkey(QStringLiteral("F2")), 0);
    hotkeys.unregisterAll();
    EXPECT_EQ(spy.count(), 0);
}
