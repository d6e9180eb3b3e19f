#include "platform/desktop/SingleInstance.h"

#include "platform/desktop/DisplaySession.h"
#include "platform/desktop/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace {
const QString kRestoreRequest = QStringLiteral("restore");

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    // Socket names must be plain; the name itself holds blanks and "!".
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // Private to this user (the runtime folder) and to this display session.
    m_serverName = RuntimeFolder::filePath(
        DisplaySession::localName(QStringLiteral("quire-") + QString::fromLatin1(hash)));
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim() {
    if (m_serverName.isEmpty()) {
        // No private folder for the lock and the socket: this copy runs unguarded rather than not at all.
        qWarning("No private runtime folder: a second copy of the program cannot be prevented.");
        return true;
    }
    m_lock = std::make_unique<QLockFile>(m_serverName + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // staleness by the holder's process id only
    if (!m_lock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(2000) && RuntimeFolder::peerIsThisUser(socket.socketDescriptor())) {
            const QString request = m_request.isEmpty() ? kRestoreRequest : m_request;
            socket.write(request.simplified().toUtf8() + '\n');
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_serverName); // a socket left by a crashed copy
    if (!m_server->listen(m_serverName)) {
        // The lock is ours, so this copy still runs alone; a later copy will find no one to raise.
        qWarning("Cannot listen on %s: %s", qPrintable(m_serverName), qPrintable(m_server->errorString()));
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                    if (request == kRestoreRequest)
                        Q_EMIT restoreRequested();
                    else if (!request.isEmpty())
                        Q_EMIT requested(request);
                }
            });
        }
    });
    return true;
}
