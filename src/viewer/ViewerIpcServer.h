#pragma once

#include "platform/desktop/ViewerMessage.h"

#include <QObject>
#include <functional>

class QLocalServer;

// The viewer's end of its socket: every message is handed to the handler and its answer written
// back, which ends the sender's blocking send. A stream whose header is out of bounds is dropped.
class ViewerIpcServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ViewerMessage(const ViewerMessage&)>;
    explicit ViewerIpcServer(Handler handler, QObject* parent = nullptr);
    ~ViewerIpcServer() override;

    // False when another viewer already answers on the name (it keeps it) or the socket cannot be
    // made. A socket file left by a crashed viewer is replaced.
    bool listen(const QString& name = ViewerMessage::ServerName());

    static constexpr qint64 MaxPendingAnswerBytes = 1024 * 1024;

private:
    void serve(class QLocalSocket* socket);

    Handler m_handler;
    QLocalServer* m_server;
};
