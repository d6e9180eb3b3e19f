/*
 * Collects incoming bytes and hands out one complete message per next() call, leaving the rest
 * buffered. Once a too-large size has been seen, the buffer is dropped, further bytes are ignored
 * and next() gives nothing.
 */
#include "platform/desktop/ViewerMessageReader.h"

#include <QtEndian>

void ViewerMessageReader::append(const QByteArray& bytes) {
    if (!m_failed)
        m_buffer += bytes;
}

std::optional<ViewerMessage> ViewerMessageReader::next() {
    if (m_failed || m_buffer.size() < ViewerMessage::HeaderSize)
        return std::nullopt;
    // The size is checked as soon as the header is in, before waiting for a body that could be
    // huge.
    const quint32 cbData = qFromLittleEndian<quint32>(m_buffer.constData() + 8);
    if (cbData > ViewerMessage::MaxDataSize) {
        m_failed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    // With cbData 6, 18 bytes are needed; any surplus stays for the next call.
    const qsizetype total = ViewerMessage::HeaderSize + qsizetype(cbData);
    if (m_buffer.size() < total)
        return std::nullopt;
    ViewerMessage message(qFromLittleEndian<quint64>(m_buffer.constData()),
                          m_buffer.mid(ViewerMessage::HeaderSize, cbData));
    m_buffer.remove(0, total);
    return message;
}
