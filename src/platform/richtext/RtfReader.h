#pragma once

#include "platform/richtext/PageSetup.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads RTF into a QTextDocument: fonts (names and charsets), sizes, bold, italic, underline,
// strike-out, colours, super/subscript, paragraph alignment, indents, spacing and line spacing,
// \par, \line, \tab, \uN with its fallback, \'hh in the font's charset (GB18030 for Chinese) and
// PNG/JPEG pictures. Destinations it does not know are skipped.
class RtfReader {
public:
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
    static constexpr int MaxGroupDepth = 1000;

    // Replaces the document's content; throws RichTextError for input that is not RTF (the
    // document is left unchanged then). The page size and margins go to page when given.
    static void read(const QByteArray& rtf, QTextDocument* document, PageSetup* page = nullptr);
    static void readFile(const QString& path, QTextDocument* document, PageSetup* page = nullptr);
};
