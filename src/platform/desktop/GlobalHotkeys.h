#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>
#include <vector>

struct xcb_connection_t;

// System-wide hotkeys on X11: a passive grab of the key on the root window (once per NumLock and
// CapsLock variant, so the key works whatever their state) and a native event filter that turns the
// key press into the id of its registration. Without an X11 display (offscreen, Wayland without
// XWayland) the layer is unavailable and registers nothing.
class GlobalHotkeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotkeys(QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    bool available() const { return m_connection != nullptr; }
    // The id of the new hotkey (1, 2, …), or 0 when the text is not a valid shortcut, the layer is
    // unavailable, or the key is already taken (by an earlier registration here or by another
    // program): the first registration keeps it.
    int registerHotkey(const QString& shortcutText);
    void unregisterAll();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    // Delivered from the event loop, after the key press has been consumed.
    void activated(int id);

private:
    struct Grab {
        int id;
        quint8 keycode;
        quint16 modifiers;
    };
    quint16 numLockMask() const;
    bool grabVariants(quint8 keycode, quint16 modifiers);
    void ungrabVariants(quint8 keycode, quint16 modifiers);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint16 m_numLock = 0;
    std::vector<Grab> m_grabs;
    int m_lastId = 0;
};
