// A stand-in for a desktop's GlobalShortcuts portal backend (only KDE's offers one on Debian 12),
// owned by the test: the real xdg-desktop-portal talks to it as to any backend. It accepts every
// binding, writes what it was asked to bind to "$QUIRE_WAYLAND_SESSION/bound-shortcuts.txt", and
// presses a bound shortcut when the test calls org.quiredesk.FakeBackend.Press(id).
#include "platform/desktop/GlobalShortcutsPortal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {
const QString kImpl = QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts");
// Registered with SubPath, so calls on object paths below this one also reach handleMessage.
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Answers every D-Bus call to kPath and the paths below it by hand in handleMessage, with no
// generated adaptor.
class FakeBackend : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    // Dispatches on member name and answers each handled call itself; returning false leaves every
    // other call unanswered here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection bus(connection);
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (message.interface() == kImpl && member == QLatin1String("CreateSession")) {
            // Argument 1 is the session's object path, kept for the Activated signal; the reply
            // (0, {}) is the portal's response code 0 with no results.
            m_session = args.value(1).value<QDBusObjectPath>().path();
            bus.send(message.createReply({0u, QVariantMap()}));
        } else if (message.interface() == kImpl && member == QLatin1String("BindShortcuts")) {
            m_session = args.value(1).value<QDBusObjectPath>().path();
            // Argument 2 is the list of shortcuts, decoded with the Wire metatypes registered in
            // main.
            auto shortcuts = qdbus_cast<QList<GlobalShortcutsPortal::Wire>>(args.value(2));
            QFile log(qEnvironmentVariable("QUIRE_WAYLAND_SESSION") + QStringLiteral("/bound-shortcuts.txt"));
            // Truncated on every bind, so the file holds only the latest request: one line per
            // shortcut, with id, description and preferred_trigger separated by tabs.
            if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                QTextStream out(&log);
                for (const auto& s : shortcuts)
                    out << s.id << '\t' << s.properties.value(QStringLiteral("description")).toString()
                        << '\t' << s.properties.value(QStringLiteral("preferred_trigger")).toString() << '\n';
            }
            // Each shortcut is returned with trigger_description set to its preferred trigger.
            for (auto& s : shortcuts) // what a desktop shows as the key now bound
                s.properties.insert(QStringLiteral("trigger_description"),
                                    s.properties.value(QStringLiteral("preferred_trigger")).toString());
            QVariantMap results;
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts));
            bus.send(message.createReply({0u, results}));
        } else if (message.interface() == kImpl && member == QLatin1String("ListShortcuts")) {
            bus.send(message.createReply({0u, QVariantMap()}));
        } else if (member == QLatin1String("Press")) {
            QDBusMessage signal = QDBusMessage::createSignal(kPath, kImpl, QStringLiteral("Activated"));
            // Activated carries the remembered session, the shortcut id given as Press's first
            // argument, a millisecond timestamp and empty options.
            signal.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), args.value(0).toString(),
                                 QVariant::fromValue(qulonglong(QDateTime::currentMSecsSinceEpoch())),
                                 QVariantMap()});
            bus.send(signal);
            // The signal is sent in any case, but the reply is true only if a session was created
            // or bound before.
            bus.send(message.createReply(QVariant(!m_session.isEmpty())));
        } else if (member == QLatin1String("Close")) {
            bus.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }

private:
    // Empty until CreateSession or BindShortcuts has been called.
    QString m_session;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Both registrations are needed before qdbus_cast can decode the shortcut list in
    // BindShortcuts.
    qDBusRegisterMetaType<GlobalShortcutsPortal::Wire>();
    qDBusRegisterMetaType<QList<GlobalShortcutsPortal::Wire>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeBackend backend;
    // Exits with code 1 and the bus's error message if the object path cannot be registered or the
    // service name cannot be taken.
    if (!bus.registerVirtualObject(kPath, &backend, QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("org.freedesktop.impl.portal.desktop.quiretest"))) {
        std::fprintf(stderr, "fake backend: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}
