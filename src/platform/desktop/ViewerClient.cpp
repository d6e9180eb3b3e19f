/*
 * Client side of the viewer's local socket. connectOrStart reaches a viewer of this user,
 * launching the program and polling when none listens. send writes one framed message and feeds
 * the replies through ViewerMessageReader until one whole message arrives, the stream fails or the
 * deadline passes. m_error is cleared at each send and set on every failure.
 */
#include "platform/desktop/ViewerClient.h"

#include "platform/desktop/RuntimeFolder.h"
#include "platform/desktop/ViewerMessageReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

namespace {
// Aborting first lets the start-up loop reuse one socket across attempts. A listener run by
// another user is refused and the socket aborted.
bool tryConnect(QLocalSocket& socket, int waitMs) {
    socket.abort();
    socket.connectToServer(ViewerMessage::ServerName());
    if (!socket.waitForConnected(waitMs))
        return false;
    // A pupil's paths go only to a program of the same user.
    if (RuntimeFolder::peerIsThisUser(socket.socketDescriptor()))
        return true;
    socket.abort();
    return false;
}
} // namespace

// Native separators are turned into '/' and a trailing '/' is ensured, so programPath can just
// append the name.
ViewerClient::ViewerClient(const QString& programFolder) : m_folder(programFolder) {
    if (m_folder.isEmpty())
        m_folder = QCoreApplication::applicationDirPath();
    m_folder = QDir::fromNativeSeparators(m_folder);
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

QString ViewerClient::programPath() const {
    return m_folder + QStringLiteral("lumiscope");
}

bool ViewerClient::isViewerRunning() const {
    QLocalSocket socket;
    return tryConnect(socket, 1000);
}

bool ViewerClient::connectOrStart(QLocalSocket& socket) {
    if (tryConnect(socket, 1000))
        return true;
    if (!QProcess::startDetached(programPath(), {}, m_folder)) {
        m_error = QStringLiteral("无法启动看图工具：%1").arg(programPath());
        return false;
    }
    // Each round tries to connect for up to 200 ms, then sleeps 100 ms, until m_startTimeoutMs
    // (5000 by default) has passed.
    const QDeadlineTimer deadline(m_startTimeoutMs);
    while (!deadline.hasExpired()) {
        if (tryConnect(socket, 200))
            return true;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("看图工具没有响应。");
    return false;
}

std::optional<ViewerMessage> ViewerClient::send(const ViewerMessage& message) {
    m_error.clear();
    QLocalSocket socket;
    if (!connectOrStart(socket))
        return std::nullopt;
    socket.write(message.frame());
    const QDeadlineTimer deadline(m_replyTimeoutMs);
    ViewerMessageReader reader;
    bool more = true;
    // Reading stops on a whole reply, on a poisoned stream (reader.failed) or at the deadline. A
    // final round always reads what is buffered.
    while (more) {
        // A last wait that fails may still leave the answer in the buffer (the viewer closed after it).
        more = !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()));
        reader.append(socket.readAll());
        if (std::optional<ViewerMessage> reply = reader.next())
            return reply;
        if (reader.failed())
            break;
    }
    m_error = QStringLiteral("看图工具没有响应。");
    return std::nullopt;
}

bool ViewerClient::SendToViewer(const QString& path) {
    return send(ViewerMessage::ForPath(path)).has_value();
}
