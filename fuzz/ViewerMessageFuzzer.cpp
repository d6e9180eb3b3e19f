// Any program of the user can write to the viewer's socket: the message reader must split any
// stream, arriving in any pieces, without reading past what it holds.
#include "platform/desktop/ViewerMessageReader.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the size of the pieces the rest arrives in.
    const size_t piece = 1 + data[0];
    ViewerMessageReader reader;
    for (size_t at = 1; at < size && !reader.failed(); at += piece) {
        const size_t length = std::min(piece, size - at);
        reader.append(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(length)));
        while (std::optional<ViewerMessage> message = reader.next())
            message->text();
    }
    return 0;
}
