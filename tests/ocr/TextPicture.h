#pragma once

#include <QImage>
#include <QStringList>

// Black text on white, one line per entry, in Noto CJK at a screen-like pixel size: what a
// captured question looks like before it is enlarged for recognition.
QImage TextPicture(const QStringList& lines, int pixelSize = 22);
// The rectangle of a line of TextPicture (with its share of the spacing).
QRect TextLineRect(const QStringList& lines, int line, int pixelSize = 22);

// Two lines each, known to the tests.
extern const QStringList kChineseLines;
extern const QStringList kEnglishLines;

// Readable failure messages for Qt strings.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* os) {
    QString shown = text;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    *os << '"' << shown.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
