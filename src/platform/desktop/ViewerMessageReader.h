#pragma once

#include "platform/desktop/ViewerMessage.h"

#include <QByteArray>
#include <optional>

// Splits the bytes arriving on a viewer socket into messages. A header announcing more than
// ViewerMessage::MaxDataSize bytes poisons the stream: nothing after it can be trusted, so the
// reader stops and the connection should be dropped.
class ViewerMessageReader {
public:
    void append(const QByteArray& bytes);
    // The next complete message, if one has arrived.
    std::optional<ViewerMessage> next();
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};
