#include "viewer/ViewerIpcServer.h"

#include "platform/desktop/ViewerMessageReader.h"
#include "ui/ErrorDisplay.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

ViewerIpcServer::ViewerIpcServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QLocalServer(this)) {
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

ViewerIpcServer::~ViewerIpcServer() {
    m_server->close();
}

bool ViewerIpcServer::listen(const QString& name) {
    if (name.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void ViewerIpcServer::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // At most one whole message waits in memory per connection; the rest stays in the kernel.
    socket->setReadBufferSize(ViewerMessage::HeaderSize + ViewerMessage::MaxDataSize);
    auto reader = std::make_shared<ViewerMessageReader>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
        reader->append(socket->readAll());
        while (std::optional<ViewerMessage> message = reader->next()) {
            ViewerMessage answer;
            try {
                answer = m_handler(*message);
            } catch (...) {
                // The error box is modal: shown here, its event loop would let the sender hang up and
                // free this socket (and this handler) under us. It is shown once this handler is done,
                // and the sender gets its empty answer at once.
                QMetaObject::invokeMethod(
                    this, [error = std::current_exception()] { ShowErrorText(ExceptionMessage(error)); },
                    Qt::QueuedConnection);
            }
            socket->write(answer.frame());
            // A sender that never reads its answers is dropped before they pile up here.
            if (socket->bytesToWrite() > MaxPendingAnswerBytes) {
                socket->abort();
                return;
            }
        }
        if (reader->failed())
            socket->abort();
    });
}
