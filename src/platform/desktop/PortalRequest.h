#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

// One call of an xdg-desktop-portal method that answers through a Request object: the caller
// listens for the Request's Response signal before the call (on the path the portal will use for
// our handle token), so a quick answer cannot be missed.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    static const QString Service;    // org.freedesktop.portal.Desktop
    static const QString ObjectPath; // /org/freedesktop/portal/desktop

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;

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
    // handle token is added. False (and `finished` is not emitted) when the call itself fails;
    // otherwise `finished` follows with the Response.
    bool start(const QString& interface, const QString& method, QVariantList arguments,
               QString* error = nullptr);
    // The same, waiting at most `timeoutMs` for the Response with the event loop running.
    Answer call(const QString& interface, const QString& method, QVariantList arguments, int timeoutMs);

Q_SIGNALS:
    void finished(const PortalRequest::Answer& answer);

private Q_SLOTS:
    void response(uint code, const QVariantMap& results);

private:
    void stopListening();
    QDBusConnection m_bus;
    QString m_path; // the Request listened to
};
