/*
 * Drives the GlobalShortcuts desktop portal over D-Bus. bind() first creates a session through a
 * PortalRequest (CreateSession), keeps the session handle from its answer, then sends the stored
 * shortcuts with BindShortcuts; each step's result arrives through PortalRequest::finished, whose
 * one-shot handler is disconnected before the next step connects its own. The Activated signal,
 * subscribed for the object's whole life, is filtered to this session, and the destructor closes
 * the session.
 */
#include "platform/desktop/GlobalShortcutsPortal.h"

#include "platform/desktop/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
}

// Marshals one shortcut as the struct (sa{sv}); this operator and the one below must mirror each
// other.
QDBusArgument& operator<<(QDBusArgument& out, const GlobalShortcutsPortal::Wire& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, GlobalShortcutsPortal::Wire& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_request(new PortalRequest(m_bus, this)) {
    // Both the element and the list type are registered so a QList<Wire> can be marshalled as a
    // call argument.
    qDBusRegisterMetaType<Wire>();
    qDBusRegisterMetaType<QList<Wire>>();
    // The subscription is not tied to a session; onActivated does the filtering.
    m_bus.connect(PortalRequest::Service, PortalRequest::ObjectPath, kInterface, QStringLiteral("Activated"),
                  this, SLOT(onActivated(QDBusMessage)));
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    m_bus.disconnect(PortalRequest::Service, PortalRequest::ObjectPath, kInterface,
                     QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    // Close is sent blocking, for up to two seconds, so the portal drops the session even while
    // the program exits; its reply is ignored.
    if (!m_session.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(PortalRequest::Service, m_session,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")),
                   QDBus::Block, 2000);
    }
}

// The Get of the interface's version is answered with an error when the portal lacks the
// interface; the bus is checked first, so a disconnected bus makes no call, which otherwise blocks
// up to five seconds.
bool GlobalShortcutsPortal::offered() const {
    QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::Service, PortalRequest::ObjectPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({kInterface, QStringLiteral("version")});
    return m_bus.isConnected() && m_bus.call(get, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// "ctrl + shift+F2" splits into "ctrl ", " shift" and "F2", giving "CTRL+SHIFT+F2"; the last part
// is kept as it stands, spaces included.
QString GlobalShortcutsPortal::triggerFromKeyText(const QString& keyText) {
    QStringList parts = keyText.split(u'+', Qt::SkipEmptyParts);
    for (int i = 0; i + 1 < parts.size(); ++i) // the modifiers; the key keeps its name
        parts[i] = parts[i].trimmed().toUpper();
    return parts.join(u'+');
}

// Every failure clears m_bound, so isBound() is false after a failed rebind even when an earlier
// bind succeeded.
void GlobalShortcutsPortal::fail(const QString& error) {
    m_bound = false;
    Q_EMIT failed(error);
}

void GlobalShortcutsPortal::bind(const QList<Shortcut>& shortcuts) {
    m_shortcuts = shortcuts;
    // Drops any handler still waiting from an earlier bind(), so only the latest request's answer
    // is acted on.
    disconnect(m_request, &PortalRequest::finished, this, nullptr);
    // With a session already open, only BindShortcuts is sent again, with the new list.
    if (!m_session.isEmpty()) {
        bindInSession();
        return;
    }
    connect(m_request, &PortalRequest::finished, this, [this](const PortalRequest::Answer& answer) {
        disconnect(m_request, &PortalRequest::finished, this, nullptr);
        if (!answer.ok)
            return fail(answer.error);
        const QVariant handle = answer.results.value(QStringLiteral("session_handle"));
        // Both an object path and a plain string are accepted as the handle.
        m_session =
            handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
        if (m_session.isEmpty())
            return fail(QStringLiteral("桌面门户没有给出快捷键会话"));
        bindInSession();
    });
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), PortalRequest::newToken());
    QString error;
    // On an immediate failure the handler connected above is removed before failed() is emitted.
    if (!m_request->start(kInterface, QStringLiteral("CreateSession"), {options}, &error)) {
        disconnect(m_request, &PortalRequest::finished, this, nullptr);
        fail(error);
    }
}

void GlobalShortcutsPortal::bindInSession() {
    // Each shortcut becomes its id with a description and, only when set, a preferred_trigger.
    QList<Wire> wire;
    for (const Shortcut& s : m_shortcuts) {
        Wire w{s.id, {}};
        w.properties.insert(QStringLiteral("description"), s.description);
        if (!s.preferredTrigger.isEmpty())
            w.properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
        wire << w;
    }
    connect(m_request, &PortalRequest::finished, this, [this](const PortalRequest::Answer& answer) {
        disconnect(m_request, &PortalRequest::finished, this, nullptr);
        if (!answer.ok)
            return fail(answer.error);
        m_bound = true;
        Q_EMIT bound();
    });
    QString error;
    // The arguments are the session path, the a(sa{sv}) list, an empty parent window id and empty
    // options.
    if (!m_request->start(kInterface, QStringLiteral("BindShortcuts"),
                          {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(wire),
                           QString(), QVariantMap()},
                          &error)) {
        disconnect(m_request, &PortalRequest::finished, this, nullptr);
        fail(error);
    }
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options); only our own session counts.
    const QList<QVariant> args = message.arguments();
    // An argument that does not convert gives an empty path, which would equal an empty m_session
    // before any session exists; the emptiness check rules that out.
    if (args.size() >= 2 && args.at(0).value<QDBusObjectPath>().path() == m_session && !m_session.isEmpty())
        Q_EMIT activated(args.at(1).toString());
}
