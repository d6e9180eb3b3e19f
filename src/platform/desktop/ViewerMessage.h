#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// One copy-data message between quiredesk and the image viewer, as it travels over the viewer's
// local socket: dwData (64-bit, little-endian), cbData (32-bit, little-endian), then cbData bytes.
// For a path the bytes are its UTF-16LE code units and one zero code unit.
class ViewerMessage {
public:
    // The viewer's window identity; the socket name is derived from both.
    static const QString WindowClassName; // "TfrmImageViewer_Mindora_Main"
    static const QString WindowCaption;   // "翠岚思笺看图工具"

    static constexpr int HeaderSize = 12;
    // No path comes near this; a larger cbData means the peer is not one of ours.
    static constexpr quint32 MaxDataSize = 64 * 1024;
    // dwData of the viewer's state query (used by tests to observe the viewer); the viewer ignores
    // every other dwData value, as it always has. A viewer answers it only when it was started with
    // the environment variable StateQueryVariable set to "1"; otherwise the answer is empty.
    static constexpr quint64 QueryStateTag = 0x4C554D49'53544154ULL; // "LUMISTAT"
    static constexpr const char* StateQueryVariable = "QUIRE_TEST_VIEWER_STATE";

    quint64 dwData = 0;
    QByteArray data; // cbData == data.size()

    ViewerMessage() = default;
    ViewerMessage(quint64 tag, QByteArray bytes) : dwData(tag), data(std::move(bytes)) {}

    // dwData 0, cbData = 2 × n + 2.
    static ViewerMessage ForPath(const QString& path);
    // The state query, with an empty (zero-terminated) text.
    static ViewerMessage StateQuery();

    QByteArray frame() const;
    // The text up to the first zero code unit within cbData; nothing when no zero code unit lies
    // inside cbData (the text would run past the message). A trailing odd byte is not read.
    std::optional<QString> text() const;

    // Per-user socket name of the viewer.
    static QString ServerName();
};
