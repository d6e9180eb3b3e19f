#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusMessage;

// One call of an xdg-desktop-portal method that answers through a Request object: the caller
// listens for the Request's Response signal before the call (on the path the portal will use for
// our handle token), so a quick answer cannot be missed, and waits for it with the event loop
// running.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    static const QString Service;    // org.freedesktop.portal.Desktop
    static const QString ObjectPath; // /org/freedesktop/portal/desktop

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);

    // The path the portal gives the request with this token, for this connection.
    static QString requestPath(const QDBusConnection& bus, const QString& token);
    // A token unique within this process.
    static QString newToken();

    struct Answer {
        bool ok = false;     // the portal answered with response 0 (success)
        QString error;       // why not, for the pupil
        QVariantMap results; // the Response's results
    };
    // Calls `method` of `interface` with `arguments`, whose last one is the options map to which the
    // handle token is added; waits at most `timeoutMs` for the Response.
    Answer call(const QString& interface, const QString& method, QVariantList arguments, int timeoutMs);

Q_SIGNALS:
    void answered();

private Q_SLOTS:
    void response(uint code, const QVariantMap& results);

private:
    QDBusConnection m_bus;
    bool m_answered = false;
    uint m_code = 0;
    QVariantMap m_results;
};
