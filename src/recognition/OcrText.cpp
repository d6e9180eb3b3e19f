/*
 * Joins and tidies recognised text: JoinPieces puts a line's pieces together, KeptFormat
 * normalises a whole page line by line, and both use IsWide to decide where Chinese needs no
 * blank.
 */
#include "recognition/OcrText.h"

#include <QStringList>

namespace {
const QChar kFullWidthSpace(0x3000);

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == kFullWidthSpace;
}
} // namespace

bool OcrText::IsWide(QChar c) {
    const char16_t u = c.unicode();
    return c.script() == QChar::Script_Han || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}

QString OcrText::JoinPieces(const QString& left, const QString& right) {
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    if (IsWide(left.back()) && IsWide(right.front()))
        return left + right;
    // Two spaces rather than one, so that KeptFormat later sees a gap and turns it into a
    // full-width space.
    return left + QStringLiteral("  ") + right;
}

QString OcrText::KeptFormat(const QString& text) {
    QStringList lines;
    for (QString line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QString kept;
        for (qsizetype i = 0; i < line.size();) {
            if (!isBlank(line[i])) {
                kept += line[i++];
                continue;
            }
            qsizetype end = i;
            while (end < line.size() && isBlank(line[end]))
                ++end;
            // The line was trimmed, so a blank run always sits between non-blank characters and
            // both line[i - 1] and line[end] exist.
            const bool gap = end - i >= 2 || line[i] == kFullWidthSpace;
            if (gap)
                kept += kFullWidthSpace;
            else if (!(IsWide(line[i - 1]) && IsWide(line[end])))
                kept += u' ';
            i = end;
        }
        lines.append(kept);
    }
    return lines.join(QStringLiteral("\r\n"));
}
