#pragma once

#include <QString>
#include <Qt>
#include <QtGlobal>
#include <optional>

// A configured hotkey text ("F2", "Ctrl+F2", "Shift+Ctrl+Alt+A") as a key and modifiers, with the
// X11 key symbol the grab needs. Modifier prefixes may come in any order and any letter case; the
// key name is one of the shortcut names ("F1"…"F24", "A"…"Z", "0"…"9", "Space", "Enter", "Esc",
// "Tab", "BkSp", "Ins", "Del", "Home", "End", "PgUp", "PgDn", "Left", "Up", "Right", "Down",
// "Print", "Pause", "ScrollLock", the punctuation keys by their character, and the keypad's keys
// "Num 0"…"Num 9", "Num *", "Num +", "Num -", "Num .", "Num /", "Num Enter").
class HotkeyShortcut {
public:
    // Nothing for an empty text, a modifier without a key, an unknown key name or a stray blank.
    static std::optional<HotkeyShortcut> Parse(const QString& text);
    // The hotkey of a key as the keyboard sends it (Qt key; Shift, Ctrl, Alt and the keypad flag);
    // nothing for a key that cannot be a hotkey.
    static std::optional<HotkeyShortcut> FromKey(int key, Qt::KeyboardModifiers modifiers);

    Qt::Key key() const { return m_key; }
    // Shift, Ctrl and Alt, and the keypad flag for a key of the keypad.
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }
    quint32 keysym() const { return m_keysym; }
    // The canonical text ("Shift+Ctrl+Alt+" order).
    QString toString() const;

    bool operator==(const HotkeyShortcut& other) const = default;

private:
    Qt::Key m_key = Qt::Key_unknown;
    Qt::KeyboardModifiers m_modifiers;
    quint32 m_keysym = 0;
    QString m_keyName;
};
