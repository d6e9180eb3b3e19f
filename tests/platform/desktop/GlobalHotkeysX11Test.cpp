#include "common/TestSupport.h"
#include "platform/desktop/GlobalHotkeys.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
// A real key press through the X server, as a pupil's keyboard makes it.
void pressKeys(const QString& keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
}

// Waits for the first activation; nothing when none comes in time.
std::optional<int> nextActivation(QSignalSpy& spy, int timeoutMs = 2000) {
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return std::nullopt;
    return spy.takeFirst().at(0).toInt();
}

// No activation arrives within a short while.
bool staysQuiet(QSignalSpy& spy) {
    QTest::qWait(400);
    return spy.isEmpty();
}
} // namespace

class GlobalHotkeysX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hotkeys.available())
            GTEST_SKIP() << "no X11 display";
    }
    GlobalHotkeys hotkeys;
    QSignalSpy spy{&hotkeys, &GlobalHotkeys::activated};
};

TEST_F(GlobalHotkeysX11, KeyPressGivesTheIdOfItsRegistration) {
    const int f2 = hotkeys.registerHotkey(QStringLiteral("F2"));
    const int ctrlF2 = hotkeys.registerHotkey(QStringLiteral("Ctrl+F2"));
    ASSERT_GT(f2, 0);
    ASSERT_GT(ctrlF2, 0);
    EXPECT_NE(f2, ctrlF2);

    pressKeys(QStringLiteral("F2"));
    EXPECT_EQ(nextActivation(spy), f2);
    EXPECT_TRUE(staysQuiet(spy));

    pressKeys(QStringLiteral("ctrl+F2"));
    EXPECT_EQ(nextActivation(spy), ctrlF2);
    EXPECT_TRUE(staysQuiet(spy));

    // A modifier combination nobody registered is not taken for the plain key.
    pressKeys(QStringLiteral("shift+F2"));
    EXPECT_TRUE(staysQuiet(spy));
}

TEST_F(GlobalHotkeysX11, WorksWithNumLockAndCapsLockOn) {
    const int f2 = hotkeys.registerHotkey(QStringLiteral("F2"));
    ASSERT_GT(f2, 0);
    pressKeys(QStringLiteral("Num_Lock"));
    pressKeys(QStringLiteral("Caps_Lock"));
    pressKeys(QStringLiteral("F2"));
    const std::optional<int> withLocks = nextActivation(spy);
    pressKeys(QStringLiteral("Caps_Lock"));
    pressKeys(QStringLiteral("Num_Lock"));
    EXPECT_EQ(withLocks, f2);
}

TEST_F(GlobalHotkeysX11, SharedKeyStaysWithTheFirstRegistration) {
    const int first = hotkeys.registerHotkey(QStringLiteral("F3"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(hotkeys.registerHotkey(QStringLiteral("F3")), 0);
    EXPECT_EQ(hotkeys.registerHotkey(QStringLiteral("f3")), 0);
    GlobalHotkeys other; // another part of the program asking for the same key
    EXPECT_EQ(other.registerHotkey(QStringLiteral("F3")), 0);

    pressKeys(QStringLiteral("F3"));
    EXPECT_EQ(nextActivation(spy), first);
}

TEST_F(GlobalHotkeysX11, InvalidTextRegistersNothing) {
    EXPECT_EQ(hotkeys.registerHotkey(QStringLiteral("Ctrl+")), 0);
    EXPECT_EQ(hotkeys.registerHotkey(QString()), 0);
    pressKeys(QStringLiteral("ctrl"));
    EXPECT_TRUE(staysQuiet(spy));
}

TEST_F(GlobalHotkeysX11, KeyHeldByAnotherProgramIsNotRegistered) {
    // A second X client (as another program) grabs F7 first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xFFC4); // F7
    ASSERT_NE(codes, nullptr);
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, 0, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    free(error);
    free(codes);
    xcb_key_symbols_free(symbols);

    EXPECT_EQ(hotkeys.registerHotkey(QStringLiteral("F7")), 0);
    xcb_disconnect(other);
    // Its grabs go with it, once the server has seen the connection close.
    EXPECT_TRUE(PollUntil([&] { return hotkeys.registerHotkey(QStringLiteral("F7")) > 0; }, 5000));
}

TEST_F(GlobalHotkeysX11, UnregisterAllReleasesEveryKey) {
    ASSERT_GT(hotkeys.registerHotkey(QStringLiteral("F2")), 0);
    ASSERT_GT(hotkeys.registerHotkey(QStringLiteral("Ctrl+F2")), 0);
    hotkeys.unregisterAll();
    pressKeys(QStringLiteral("F2"));
    pressKeys(QStringLiteral("ctrl+F2"));
    EXPECT_TRUE(staysQuiet(spy));

    // Released keys can be registered again, as after every modal dialog.
    const int again = hotkeys.registerHotkey(QStringLiteral("F2"));
    ASSERT_GT(again, 0);
    pressKeys(QStringLiteral("F2"));
    EXPECT_EQ(nextActivation(spy), again);
}
