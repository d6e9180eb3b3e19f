#pragma once

#include <QByteArray>
#include <QString>

namespace TextCodec {
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), otherwise GBK/GB18030.
QString decodeUtf8OrGbk(const QByteArray& bytes);
QString decodeGbk(const QByteArray& bytes);
QByteArray encodeGbk(const QString& text);
} // namespace TextCodec
