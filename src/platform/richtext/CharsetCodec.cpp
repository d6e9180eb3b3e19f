/*
 * Wraps two iconv descriptors, one into UTF-8 and one out of it, opened together in the
 * constructor and closed by Handles when the codec goes away. decode and encode both run the
 * shared convert loop. Decoding replaces bad bytes and always yields text, while encoding gives up
 * at the first character the charset lacks.
 */
#include "platform/richtext/CharsetCodec.h"

#include <cerrno>
#include <iconv.h>

namespace {
const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t open(const char* to, const char* from) {
    return iconv_open(to, from);
}

// Runs one conversion from the start state; returns false on a character that cannot be
// converted (stopAtInvalid) or skips it with a replacement otherwise.
bool convert(iconv_t cd, const QByteArray& in, QByteArray& out, bool stopAtInvalid,
             const QByteArray& replacement) {
    // Resets the descriptor's shift state so each call starts fresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(sizeof buffer - dstLeft));
        if (r != size_t(-1))
            continue;
        // E2BIG only means the 1 KiB buffer filled; its contents were already appended, so the
        // loop converts on.
        if (errno == E2BIG)
            continue;
        if (stopAtInvalid)
            return false;
        // EILSEQ or an incomplete sequence at the end: skip one byte.
        out.append(replacement);
        ++src;
        --srcLeft;
    }
    // Flushes any final shift sequence the target charset needs.
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, qsizetype(sizeof buffer - dstLeft));
    return true;
}
} // namespace

struct CharsetCodec::Handles {
    iconv_t toUnicode = NoConverter;
    iconv_t fromUnicode = NoConverter;
    ~Handles() {
        if (toUnicode != NoConverter)
            iconv_close(toUnicode);
        if (fromUnicode != NoConverter)
            iconv_close(fromUnicode);
    }
};

CharsetCodec::CharsetCodec(const QByteArray& charset) : d(std::make_unique<Handles>()) {
    d->toUnicode = open("UTF-8", charset.constData());
    d->fromUnicode = open(charset.constData(), "UTF-8");
}

CharsetCodec::~CharsetCodec() = default;

bool CharsetCodec::isValid() const {
    return d->toUnicode != NoConverter && d->fromUnicode != NoConverter;
}

QString CharsetCodec::decode(const QByteArray& bytes) const {
    // Without converters the bytes are read as Latin-1, one character per byte.
    if (!isValid())
        return QString::fromLatin1(bytes);
    QByteArray utf8;
    // Each unconvertible byte becomes the given replacement sequence, so decoding never fails.
    convert(d->toUnicode, bytes, utf8, false, QByteArray("\xEF\xBF\xBD"));
    return QString::fromUtf8(utf8);
}

std::optional<QByteArray> CharsetCodec::encode(const QString& text) const {
    if (!isValid())
        return std::nullopt;
    QByteArray out;
    if (!convert(d->fromUnicode, text.toUtf8(), out, true, {}))
        return std::nullopt;
    return out;
}
