/*
 * Implements X11 global hotkeys over XCB. The constructor takes the X connection and root window
 * from Qt and finds which modifier bit NumLock sits on; registerHotkey turns a parsed shortcut
 * into a keycode and modifier mask and grabs it on the root in four lock variants;
 * nativeEventFilter matches key presses on the root against the recorded grabs. A program-wide set
 * of grabbed keys is shared by every instance, and registrations and unregisterAll keep it in step
 * with each object's m_grabs.
 */
#include "platform/desktop/GlobalHotkeys.h"

#include "platform/desktop/HotkeyShortcut.h"

#include <QGuiApplication>
#include <QSet>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {
// The keysym of the NumLock key; its keycode is looked up to find NumLock's modifier bit.
constexpr quint32 kNumLockKeysym = 0xFF7F;

// Grabs made by any instance in this program: X lets a client grab the same key twice silently,
// so "taken" has to be known here too.
QSet<quint32>& grabbedKeys() {
    static QSet<quint32> keys;
    return keys;
}
// Packs keycode and mask into one set key: keycode 38 with Control (mask 4) becomes 0x00260004.
quint32 grabKey(quint8 keycode, quint16 modifiers) {
    return (quint32(keycode) << 16) | modifiers;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* p) const { xcb_key_symbols_free(p); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// Only Shift, Control and Alt are mapped, Alt as Mod1; any other Qt modifier is dropped.
quint16 toX11Modifiers(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.testFlag(Qt::ControlModifier))
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.testFlag(Qt::AltModifier))
        mask |= XCB_MOD_MASK_1;
    return mask;
}

// Returns 0 when no keycode produces the keysym; only the first of libxcb's malloc'd list is used,
// and the list is freed here.
quint8 firstKeycode(xcb_key_symbols_t* symbols, quint32 keysym) {
    std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    return codes ? quint8(*codes) : 0;
}
} // namespace

GlobalHotkeys::GlobalHotkeys(QObject* parent) : QObject(parent) {
    // Without a GUI application or an X11 connection, m_connection stays null, so available() is
    // false and no filter is installed.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Only the first screen's root window is used.
    m_root = screens.data->root;
    m_numLock = numLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter was installed only when available, so the same check guards its removal.
GlobalHotkeys::~GlobalHotkeys() {
    if (!available())
        return;
    unregisterAll();
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The modifier map has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier
// keycodes each; the row holding NumLock's keycode gives its bit, e.g. row 4 gives 1 << 4, which
// is Mod2.
quint16 GlobalHotkeys::numLockMask() const {
    KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const quint8 numLock = firstKeycode(symbols.get(), kNumLockKeysym);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, FreeDeleter> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping || numLock == 0)
        return XCB_MOD_MASK_2; // the usual place of NumLock
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i)
            if (codes[modifier * perModifier + i] == numLock)
                return quint16(1u << modifier);
    return XCB_MOD_MASK_2;
}

bool GlobalHotkeys::grabVariants(quint8 keycode, quint16 modifiers) {
    // Never AnyModifier: under a window manager that fails with BadAccess.
    const quint16 variants[] = {0, m_numLock, XCB_MOD_MASK_LOCK, quint16(m_numLock | XCB_MOD_MASK_LOCK)};
    // Each variant is checked at once; a single failure, such as another client already holding
    // that combination, ungrabs all four, so a key is grabbed in every lock state or in none.
    bool ok = true;
    for (quint16 variant : variants) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers | variant, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            ok = false;
        }
    }
    if (!ok)
        ungrabVariants(keycode, modifiers);
    return ok;
}

// These requests are unchecked; the flush sends them now instead of with the next request.
void GlobalHotkeys::ungrabVariants(quint8 keycode, quint16 modifiers) {
    const quint16 variants[] = {0, m_numLock, XCB_MOD_MASK_LOCK, quint16(m_numLock | XCB_MOD_MASK_LOCK)};
    for (quint16 variant : variants)
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers | variant);
    xcb_flush(m_connection);
}

int GlobalHotkeys::registerHotkey(const QString& shortcutText) {
    if (!available())
        return 0;
    const std::optional<HotkeyShortcut> shortcut = HotkeyShortcut::Parse(shortcutText);
    if (!shortcut)
        return 0;
    KeySymbols symbols(xcb_key_symbols_alloc(m_connection));
    const quint8 keycode = firstKeycode(symbols.get(), shortcut->keysym());
    const quint16 modifiers = toX11Modifiers(shortcut->modifiers());
    // Keycode 0 means the keysym is not on the current keyboard map; the set check catches a
    // duplicate that X would silently accept from this same client.
    if (keycode == 0 || grabbedKeys().contains(grabKey(keycode, modifiers)))
        return 0;
    if (!grabVariants(keycode, modifiers))
        return 0;
    grabbedKeys().insert(grabKey(keycode, modifiers));
    // Ids start at 1 and are never reused, even after unregisterAll().
    m_grabs.push_back({++m_lastId, keycode, modifiers});
    return m_lastId;
}

// Clearing the shared set's entries lets the same keys be registered again, here or by another
// instance.
void GlobalHotkeys::unregisterAll() {
    for (const Grab& grab : m_grabs) {
        ungrabVariants(grab.keycode, grab.modifiers);
        grabbedKeys().remove(grabKey(grab.keycode, grab.modifiers));
    }
    m_grabs.clear();
}

bool GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent with SendEvent; masking it lets such presses match too.
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // A passive grab on the root reports the root as the event window; presses for other windows
    // are not hotkeys.
    if (press->event != m_root)
        return false;
    // Only the modifiers a hotkey can carry; NumLock, CapsLock and mouse buttons do not count.
    const quint16 state = press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    for (const Grab& grab : m_grabs) {
        // The state was masked above, so a press with CapsLock or NumLock on still matches a grab
        // stored without them.
        if (grab.keycode == press->detail && grab.modifiers == state) {
            // Queued: the handler may open a modal window, which must not run inside the filter.
            QMetaObject::invokeMethod(
                this, [this, id = grab.id] { Q_EMIT activated(id); }, Qt::QueuedConnection);
            // Returning true consumes the press so Qt does not deliver it further.
            return true;
        }
    }
    return false;
}
