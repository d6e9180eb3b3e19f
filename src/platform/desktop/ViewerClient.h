#pragma once

#include "platform/desktop/ViewerMessage.h"
#include "platform/desktop/ViewerSender.h"

#include <QString>
#include <optional>

class QLocalSocket;

// The sending side of the viewer's socket: finds the running viewer, starts "lumiscope" from the
// program folder when there is none (waiting a bounded time for it to listen), sends one message
// and waits, bounded, for the viewer's answer, as a blocking send does. Needs no display.
class ViewerClient : public ViewerSender {
public:
    // programFolder: where "lumiscope" lives; empty means the running program's own folder.
    explicit ViewerClient(const QString& programFolder = QString());

    bool SendToViewer(const QString& path) override;
    // Sends any message; the viewer's answer, or nothing (see errorString()).
    std::optional<ViewerMessage> send(const ViewerMessage& message);

    bool isViewerRunning() const;
    QString programPath() const;
    QString errorString() const { return m_error; }

    void setStartTimeout(int ms) { m_startTimeoutMs = ms; }
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }

private:
    bool connectOrStart(QLocalSocket& socket);

    QString m_folder;
    QString m_error;
    int m_startTimeoutMs = 5000;
    int m_replyTimeoutMs = 5000;
};
