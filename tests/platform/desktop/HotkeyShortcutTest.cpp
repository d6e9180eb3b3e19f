/*
 * Checks that HotkeyShortcut::Parse turns text into the Qt key, the modifiers, the X11 keysym and
 * a canonical text, and gives nothing for text it cannot read.
 */
#include "platform/desktop/HotkeyShortcut.h"

#include <gtest/gtest.h>

TEST(HotkeyShortcut, ValidTexts) {
    struct Case {
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 keysym;
        QString canonical;
    };
    // Default-constructed flags: no modifiers.
    const Qt::KeyboardModifiers none;
    // Canonical text puts the modifiers in the order Shift, Ctrl, Alt and normalises letter case.
    // Keypad keys are written with a "Num " prefix and carry KeypadModifier. Letter keys give the
    // lowercase keysym, 'q' for Q.
    const Case cases[] = {
        {"F2", Qt::Key_F2, none, 0xFFBF, "F2"},
        {"F24", Qt::Key_F24, none, 0xFFD5, "F24"},
        {"Ctrl+F2", Qt::Key_F2, Qt::ControlModifier, 0xFFBF, "Ctrl+F2"},
        {"Shift+Ctrl+Alt+F5", Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 0xFFC2,
         "Shift+Ctrl+Alt+F5"},
        // Other orders and letter cases name the same shortcut.
        {"Ctrl+Shift+F2", Qt::Key_F2, Qt::ShiftModifier | Qt::ControlModifier, 0xFFBF, "Shift+Ctrl+F2"},
        {"ctrl+f3", Qt::Key_F3, Qt::ControlModifier, 0xFFC0, "Ctrl+F3"},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, 'q', "Ctrl+Q"},
        {"Alt+7", Qt::Key_7, Qt::AltModifier, '7', "Alt+7"},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, 0x20, "Shift+Space"},
        {"PgDn", Qt::Key_PageDown, none, 0xFF56, "PgDn"},
        {"Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier, 0xFFFF, "Ctrl+Del"},
        // Every key the keyboard sends: Print, Pause, F13 and beyond, the keypad, punctuation.
        {"Print", Qt::Key_Print, none, 0xFF61, "Print"},
        {"Pause", Qt::Key_Pause, none, 0xFF13, "Pause"},
        {"F13", Qt::Key_F13, none, 0xFFCA, "F13"},
        {"Num 5", Qt::Key_5, Qt::KeypadModifier, 0xFFB5, "Num 5"},
        {"Ctrl+Num +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 0xFFAB, "Ctrl+Num +"},
        {"Num Enter", Qt::Key_Enter, Qt::KeypadModifier, 0xFF8D, "Num Enter"},
        {"Alt+;", Qt::Key_Semicolon, Qt::AltModifier, ';', "Alt+;"},
        {"Ctrl+/", Qt::Key_Slash, Qt::ControlModifier, '/', "Ctrl+/"},
    };
    for (const Case& c : cases) {
        const std::optional<HotkeyShortcut> shortcut = HotkeyShortcut::Parse(c.text);
        // Stops at the first text that fails to parse, because the lines after it dereference the
        // optional.
        ASSERT_TRUE(shortcut.has_value()) << qPrintable(c.text);
        EXPECT_EQ(shortcut->key(), c.key) << qPrintable(c.text);
        EXPECT_EQ(shortcut->modifiers(), c.modifiers) << qPrintable(c.text);
        EXPECT_EQ(shortcut->keysym(), c.keysym) << qPrintable(c.text);
        EXPECT_EQ(shortcut->toString(), c.canonical) << qPrintable(c.text);
    }
}

TEST(HotkeyShortcut, InvalidTextsGiveNothing) {
    // Rejected: lone modifiers, a trailing plus, spaces around the text or around a plus, F0 and
    // F25, a modifier after the key, Win, multi-letter names and non-Latin characters.
    for (const char* text : {"", "Ctrl+", "Shift", "Ctrl", "F25", "F0", "Ctrl+Foo", "Ctrl + F2", " F2", "F2 ",
                             "Ctrl+F2+", "F2+Ctrl", "Win+F2", "Ctrl+AB", "无"})
        EXPECT_FALSE(HotkeyShortcut::Parse(QString::fromUtf8(text)).has_value()) << text;
}
