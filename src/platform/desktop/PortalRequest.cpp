/*
 * Makes one portal method call and delivers the portal's answer. start computes the Request path
 * from a fresh handle token and subscribes to its Response signal before the blocking method call.
 * response unsubscribes and emits finished. call wraps start in a local event loop with a
 * deadline. m_path is non-empty exactly while a subscription is live, and stopListening clears it
 * before each start, on failure, on the answer, on timeout and on destruction.
 */
#include "platform/desktop/PortalRequest.h"

#include <QAtomicInt>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>
#include <unistd.h>

namespace {
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
}

const QString PortalRequest::Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::ObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

PortalRequest::~PortalRequest() {
    stopListening();
}

// The leading ':' is removed only when present, so the path becomes, for example,
// ".../request/1_42/quire1234_1".
QString PortalRequest::requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService(); // ":1.42" becomes "1_42"
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The process id plus a process-wide atomic counter starting at 1, so concurrent requests in one
// process get distinct tokens. Only letters, digits and '_' are used, so the token fits in an
// object path.
QString PortalRequest::newToken() {
    static QAtomicInt counter;
    return QStringLiteral("quire%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool PortalRequest::start(const QString& interface, const QString& method, QVariantList arguments,
                          QString* error) {
    // Any earlier subscription is dropped, so one object follows at most one request.
    stopListening();
    if (!m_bus.isConnected()) {
        if (error)
            *error = QStringLiteral("没有连接到 D-Bus 会话总线");
        return false;
    }
    const QString token = newToken();
    m_path = requestPath(m_bus, token);
    m_bus.connect(Service, m_path, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(response(uint, QVariantMap)));
    // The caller's options map is taken off the end and put back with handle_token added. With no
    // arguments at all, the options map becomes the only argument.
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, interface, method);
    message.setArguments(arguments);
    // Blocks for at most 10 s. Only an error reply is acted on; the path listened to stays the one
    // computed from the token.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return true;
    // After a failed call no Response will come, so the subscription goes and finished is not
    // emitted. The error text prefers the readable message over the error name.
    stopListening();
    if (error)
        *error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

// The lambda writes into locals by reference, so it is connected before start and disconnected
// before returning. If start fails, the answer carries start's error with ok false.
PortalRequest::Answer PortalRequest::call(const QString& interface, const QString& method,
                                          QVariantList arguments, int timeoutMs) {
    Answer answer;
    bool answered = false;
    const QMetaObject::Connection keep =
        connect(this, &PortalRequest::finished, this, [&answer, &answered](const Answer& a) {
            answer = a;
            answered = true;
        });
    if (start(interface, method, std::move(arguments), &answer.error)) {
        // The Response normally follows within a fraction of a second; the deadline keeps a portal
        // that never answers from holding the program.
        QEventLoop loop;
        connect(this, &PortalRequest::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // A Response already delivered during start sets answered, so the loop is not entered for
        // nothing.
        if (!answered)
            loop.exec();
        // On timeout the subscription is dropped so that a late Response is ignored, and the
        // answer keeps ok false.
        if (!answered) {
            stopListening();
            answer.error = QStringLiteral("桌面门户没有回应");
        }
    }
    disconnect(keep);
    return answer;
}

// Unsubscribing first makes each request answer once. Code 0 is success with results, 1 is
// cancelled, and any other code is a refusal.
void PortalRequest::response(uint code, const QVariantMap& results) {
    stopListening();
    Answer answer;
    answer.ok = code == 0;
    if (code == 0)
        answer.results = results;
    else
        answer.error = code == 1 ? QStringLiteral("已取消") : QStringLiteral("桌面门户拒绝了请求");
    Q_EMIT finished(answer);
}

void PortalRequest::stopListening() {
    if (m_path.isEmpty())
        return;
    m_bus.disconnect(Service, m_path, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    m_path.clear();
}
