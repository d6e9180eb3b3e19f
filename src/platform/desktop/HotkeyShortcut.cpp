/*
 * Turns hotkey text and key presses into a Qt key, modifiers and an X key symbol, using one table
 * of key names. Parse strips "Shift+", "Ctrl+" and "Alt+" prefixes in any order and letter case,
 * then matches what is left against the table. FromKey looks up a Qt key together with the keypad
 * flag. toString writes the prefixes in table order, then the stored name. Both factories copy the
 * name from the table, so a parsed "ctrl+f2" prints back as "Ctrl+F2".
 */
#include "platform/desktop/HotkeyShortcut.h"

#include <vector>

namespace {
struct KeyName {
    QString name;
    Qt::Key key;
    quint32 keysym;
    bool keypad = false;
};

// The table is built once, on the first call, by the initialiser of a function-local static. Its
// order matters to FromKey: the main digits and punctuation share Qt keys with some keypad
// entries, and FromKey takes the first suitable entry.
const std::vector<KeyName>& keyNames() {
    static const std::vector<KeyName> names = [] {
        std::vector<KeyName> list;
        // F1 gets keysym 0xFFBE and each later key one more, so F24 gets 0xFFBE + 23.
        for (int i = 0; i < 24; ++i)
            list.push_back({QStringLiteral("F%1").arg(i + 1), Qt::Key(Qt::Key_F1 + i), 0xFFBEu + quint32(i)});
        for (char c = 'A'; c <= 'Z'; ++c) // X names letters by their lower-case symbol
            list.push_back({QString(QChar(c)), Qt::Key(c), quint32(c - 'A' + 'a')});
        for (char c = '0'; c <= '9'; ++c)
            list.push_back({QString(QChar(c)), Qt::Key(c), quint32(c)});
        const std::vector<KeyName> named = {
            {QStringLiteral("Space"), Qt::Key_Space, 0x0020},
            {QStringLiteral("Enter"), Qt::Key_Return, 0xFF0D},
            {QStringLiteral("Esc"), Qt::Key_Escape, 0xFF1B},
            {QStringLiteral("Tab"), Qt::Key_Tab, 0xFF09},
            {QStringLiteral("BkSp"), Qt::Key_Backspace, 0xFF08},
            {QStringLiteral("Ins"), Qt::Key_Insert, 0xFF63},
            {QStringLiteral("Del"), Qt::Key_Delete, 0xFFFF},
            {QStringLiteral("Home"), Qt::Key_Home, 0xFF50},
            {QStringLiteral("End"), Qt::Key_End, 0xFF57},
            {QStringLiteral("PgUp"), Qt::Key_PageUp, 0xFF55},
            {QStringLiteral("PgDn"), Qt::Key_PageDown, 0xFF56},
            {QStringLiteral("Left"), Qt::Key_Left, 0xFF51},
            {QStringLiteral("Up"), Qt::Key_Up, 0xFF52},
            {QStringLiteral("Right"), Qt::Key_Right, 0xFF53},
            {QStringLiteral("Down"), Qt::Key_Down, 0xFF54},
            {QStringLiteral("Print"), Qt::Key_Print, 0xFF61},
            {QStringLiteral("Pause"), Qt::Key_Pause, 0xFF13},
            {QStringLiteral("ScrollLock"), Qt::Key_ScrollLock, 0xFF14},
            {QStringLiteral("Num *"), Qt::Key_Asterisk, 0xFFAA, true},
            {QStringLiteral("Num +"), Qt::Key_Plus, 0xFFAB, true},
            {QStringLiteral("Num -"), Qt::Key_Minus, 0xFFAD, true},
            {QStringLiteral("Num ."), Qt::Key_Period, 0xFFAE, true},
            {QStringLiteral("Num /"), Qt::Key_Slash, 0xFFAF, true},
            {QStringLiteral("Num Enter"), Qt::Key_Enter, 0xFF8D, true},
        };
        list.insert(list.end(), named.begin(), named.end());
        // The keypad digits reuse the Qt keys of the main digits and differ only in the keypad
        // field; "Num 7" gets keysym 0xFFB0 + 7.
        for (char c = '0'; c <= '9'; ++c)
            list.push_back(
                {QStringLiteral("Num %1").arg(QChar(c)), Qt::Key(c), 0xFFB0u + quint32(c - '0'), true});
        // The unshifted punctuation keys; X names them by their ASCII symbol.
        for (char c : {';', '=', ',', '-', '.', '/', '`', '[', '\\', ']', '\''})
            list.push_back({QString(QChar(c)), Qt::Key(c), quint32(c)});
        return list;
    }();
    return names;
}

// One modifier prefix as it appears in text; the prefix includes the trailing "+".
struct Prefix {
    QString text;
    Qt::KeyboardModifier modifier;
};
// This order is the canonical order toString writes, whatever order Parse accepted.
const Prefix kPrefixes[] = {{QStringLiteral("Shift+"), Qt::ShiftModifier},
                            {QStringLiteral("Ctrl+"), Qt::ControlModifier},
                            {QStringLiteral("Alt+"), Qt::AltModifier}};
} // namespace

std::optional<HotkeyShortcut> HotkeyShortcut::Parse(const QString& text) {
    HotkeyShortcut result;
    QStringView rest(text);
    // Passes repeat until one pass strips nothing, so prefixes in any order are consumed. For
    // "Alt+Ctrl+A", pass 1 strips "Alt+", pass 2 strips "Ctrl+", and pass 3 finds none. A repeated
    // prefix such as "Ctrl+Ctrl+A" is accepted, and the flag is set once.
    for (bool found = true; found;) {
        found = false;
        for (const Prefix& prefix : kPrefixes) {
            if (rest.startsWith(prefix.text, Qt::CaseInsensitive)) {
                result.m_modifiers |= prefix.modifier;
                rest = rest.mid(prefix.text.size());
                found = true;
            }
        }
    }
    // What remains must equal a whole name, ignoring case. An empty rest (text "Ctrl+"), a
    // trailing blank or an unknown name matches nothing and gives nullopt.
    for (const KeyName& name : keyNames()) {
        if (rest.compare(name.name, Qt::CaseInsensitive) == 0) {
            result.m_key = name.key;
            result.m_keysym = name.keysym;
            result.m_keyName = name.name;
            // The keypad flag is added so that a parsed "Num 5" compares equal to what FromKey
            // gives for keypad 5.
            if (name.keypad)
                result.m_modifiers |= Qt::KeypadModifier;
            return result;
        }
    }
    return std::nullopt;
}

// For key '0' with the keypad flag, the main "0" entry is met first and kept as a fallback; "Num
// 0" then matches exactly and wins. For '-' without the flag, "Num -" is skipped, and the main "-"
// matches exactly.
std::optional<HotkeyShortcut> HotkeyShortcut::FromKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const KeyName* found = nullptr;
    for (const KeyName& name : keyNames()) {
        if (int(name.key) != key)
            continue;
        // A keypad key is its own hotkey; one without a keypad name is the main key of the same name.
        if (name.keypad == keypad) {
            found = &name;
            break;
        }
        if (!name.keypad && !found)
            found = &name;
    }
    if (!found)
        return std::nullopt;
    HotkeyShortcut result;
    // Only Shift, Ctrl and Alt are kept from the incoming modifiers. The keypad flag comes back
    // only when the chosen entry is a keypad one, so keypad Home (no keypad entry) becomes plain
    // "Home".
    result.m_modifiers = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (found->keypad)
        result.m_modifiers |= Qt::KeypadModifier;
    result.m_key = found->key;
    result.m_keysym = found->keysym;
    result.m_keyName = found->name;
    return result;
}

// The keypad flag has no prefix, because the "Num …" name already carries it. "alt+shift+a" parses
// and prints as "Shift+Alt+A".
QString HotkeyShortcut::toString() const {
    QString text;
    for (const Prefix& prefix : kPrefixes)
        if (m_modifiers.testFlag(prefix.modifier))
            text += prefix.text;
    return text + m_keyName;
}
