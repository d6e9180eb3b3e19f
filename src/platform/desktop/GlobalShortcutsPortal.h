#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QVariantMap>

class PortalRequest;
class QDBusMessage;

// System-wide shortcuts on a Wayland desktop, where no client may grab keys: the desktop portal's
// org.freedesktop.portal.GlobalShortcuts binds them in a session of ours (the desktop may ask the
// user to confirm or choose the keys) and tells us when one is pressed.
class GlobalShortcutsPortal : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger; // in the desktop's notation, such as "CTRL+F2"; may be empty
    };
    // One shortcut as it travels on the bus: a(sa{sv}).
    struct Wire {
        QString id;
        QVariantMap properties;
    };

    explicit GlobalShortcutsPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    // Whether the desktop offers the interface at all (most Wayland desktops do not yet).
    bool offered() const;
    // Opens the session (once) and binds the shortcuts; bound() or failed() follows.
    void bind(const QList<Shortcut>& shortcuts);
    bool isBound() const { return m_bound; }

    // "Ctrl+Shift+F2" as the desktop writes it: "CTRL+SHIFT+F2".
    static QString triggerFromKeyText(const QString& keyText);

Q_SIGNALS:
    void bound();
    void failed(const QString& error);
    void activated(const QString& id);

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);

private:
    void bindInSession();
    void fail(const QString& error);
    QDBusConnection m_bus;
    PortalRequest* m_request;
    QString m_session;
    QList<Shortcut> m_shortcuts;
    bool m_bound = false;
};

Q_DECLARE_METATYPE(GlobalShortcutsPortal::Wire)
QDBusArgument& operator<<(QDBusArgument& out, const GlobalShortcutsPortal::Wire& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& in, GlobalShortcutsPortal::Wire& shortcut);
