#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// Converts between Unicode and one legacy character set through iconv (e.g. "GB18030" for the
// simplified Chinese font charset of RTF, "GB2312" for its fallback bytes, "CP1252" for Western).
class CharsetCodec {
public:
    explicit CharsetCodec(const QByteArray& charset);
    ~CharsetCodec();
    CharsetCodec(const CharsetCodec&) = delete;
    CharsetCodec& operator=(const CharsetCodec&) = delete;

    bool isValid() const;
    // Bytes that do not decode become U+FFFD.
    QString decode(const QByteArray& bytes) const;
    // Nothing when the text holds a character that the charset lacks.
    std::optional<QByteArray> encode(const QString& text) const;

private:
    struct Handles;
    std::unique_ptr<Handles> d;
};
