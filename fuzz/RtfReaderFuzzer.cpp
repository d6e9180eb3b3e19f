// RTF documents come from anywhere: the reader must refuse what it cannot read, never crash.
#include "FuzzApplication.h"

#include "platform/richtext/PageSetup.h"
#include "platform/richtext/RichTextError.h"
#include "platform/richtext/RtfReader.h"

#include <QTextDocument>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    QTextDocument document;
    PageSetup page;
    try {
        RtfReader::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &document, &page);
        document.toPlainText();
    } catch (const RichTextError&) {
    }
    return 0;
}
