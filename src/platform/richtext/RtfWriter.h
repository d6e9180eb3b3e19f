#pragma once

#include "platform/richtext/PageSetup.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Writes a QTextDocument as RTF: font table (Chinese families with the GB2312 charset), colour
// table, page size and margins, paragraphs with alignment, indents, spacing and line spacing,
// runs with font, size, bold, italic, underline, strike-out, colour and super/subscript, and
// pictures as PNG. Text beyond ASCII is written as \uN with a GB2312 (or "?") fallback.
class RtfWriter {
public:
    static QByteArray write(const QTextDocument& document, const PageSetup& page = PageSetup());
    // Throws RichTextError when the file cannot be written; no partial file is left.
    static void writeFile(const QString& path, const QTextDocument& document,
                          const PageSetup& page = PageSetup());
};
