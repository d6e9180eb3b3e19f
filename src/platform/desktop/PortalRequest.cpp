#include "platform/desktop/PortalRequest.h"

#include <QAtomicInt>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <unistd.h>

const QString PortalRequest::Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::ObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService(); // ":1.42" becomes "1_42"
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString PortalRequest::newToken() {
    static QAtomicInt counter;
    return QStringLiteral("quire%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

PortalRequest::Answer PortalRequest::call(const QString& interface, const QString& method,
                                          QVariantList arguments, int timeoutMs) {
    Answer answer;
    if (!m_bus.isConnected()) {
        answer.error = QStringLiteral("没有连接到 D-Bus 会话总线");
        return answer;
    }
    const QString token = newToken();
    const QString path = requestPath(m_bus, token);
    m_answered = false;
    m_bus.connect(Service, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"),
                  this, SLOT(response(uint, QVariantMap)));
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, interface, method);
    message.setArguments(arguments);
    const QDeadlineTimer deadline(timeoutMs);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        answer.error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    } else {
        // The Response normally follows within a fraction of a second; the deadline keeps a portal
        // that never answers from holding the program.
        QEventLoop loop;
        QTimer stop;
        stop.setSingleShot(true);
        connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &PortalRequest::answered, &loop, &QEventLoop::quit);
        if (!m_answered) {
            stop.start(std::max<qint64>(0, deadline.remainingTime()));
            loop.exec();
        }
        if (!m_answered)
            answer.error = QStringLiteral("桌面门户没有回应");
        else if (m_code != 0)
            answer.error = m_code == 1 ? QStringLiteral("已取消") : QStringLiteral("桌面门户拒绝了请求");
        else {
            answer.ok = true;
            answer.results = m_results;
        }
    }
    m_bus.disconnect(Service, path, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    return answer;
}

void PortalRequest::response(uint code, const QVariantMap& results) {
    m_answered = true;
    m_code = code;
    m_results = results;
    Q_EMIT answered();
}
