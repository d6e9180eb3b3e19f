// .rvf documents are the program's own format but open from any folder. The checksum would stop
// almost every mutation at the door, so the payload is also sealed afresh to reach the parser.
#include "FuzzApplication.h"

#include "platform/richtext/PageSetup.h"
#include "platform/richtext/RichTextError.h"
#include "platform/richtext/RvfFormat.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QTextDocument>
#include <cmath>
#include <cstdint>

namespace {
// The header as RvfFormat.h lays it out: magic, version, payload length, SHA-256 of the payload.
const QByteArray kMagic = QByteArrayLiteral("QUIRERVF");
constexpr qsizetype kHeaderSize = 8 + 4 + 8 + 32;

void load(const QByteArray& bytes) {
    QTextDocument document;
    PageSetup page;
    try {
        RvfFormat::load(bytes, &document, &page);
        document.toPlainText();
        // What loads must be a page the layout and the printer can take.
        for (double mm :
             {page.paperWidthMm, page.paperHeightMm, page.leftMm, page.topMm, page.rightMm, page.bottomMm})
            if (!std::isfinite(mm) || mm < 0)
                __builtin_trap();
    } catch (const RichTextError&) {
    }
}

QByteArray sealed(const QByteArray& payload) {
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << RvfFormat::Version << quint64(payload.size());
    return kMagic + header + QCryptographicHash::hash(payload, QCryptographicHash::Sha256) + payload;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    load(bytes);
    // Whole files in the corpus carry their own header; the payload after it is sealed again.
    const QByteArray payload = bytes.startsWith(kMagic) ? bytes.mid(kHeaderSize) : bytes;
    load(sealed(payload));
    return 0;
}
