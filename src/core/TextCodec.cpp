/*
 * Converts text between Unicode and GB18030 through iconv, and decodes bytes of unknown origin by
 * trying strict UTF-8 first and falling back to GB18030.
 */
#include "core/TextCodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace {
// glibc's iconv always knows GB18030, whatever Qt was built with.
QByteArray convert(const char* to, const char* from, const QByteArray& input) {
    iconv_t cd = iconv_open(to, from);
    // A conversion that iconv cannot open gives an empty result.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    // The buffer allows four output bytes per input byte plus slack, so 10 input bytes get 56,
    // trimmed after the loop to what was written.
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) { // skip one bad byte, as a lenient reader would
                ++in;
                --inLeft;
                continue;
            }
            // Any other error, such as a full buffer, ends the conversion and keeps what was
            // written so far.
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}
} // namespace

QString TextCodec::decodeGbk(const QByteArray& bytes) {
    return QString::fromUtf8(convert("UTF-8", "GB18030", bytes));
}

QByteArray TextCodec::encodeGbk(const QString& text) {
    return convert("GB18030", "UTF-8", text.toUtf8());
}

QString TextCodec::decodeUtf8OrGbk(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    // In a stateless strict decode any invalid sequence sets hasError, and then the whole input is
    // read as GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return decodeGbk(body);
}
