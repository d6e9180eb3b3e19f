#pragma once

#include "platform/docx/DocxDocument.h"
#include "platform/richtext/PageSetup.h"

class QTextDocument;

// Turns a rich-text document into a Word document: page size and margins from the page setup,
// each paragraph with its alignment, indents, spacing and line spacing, each run with its font,
// size, bold, italic, underline, strike-out, colour and super/subscript, and each picture (from
// the document's image resources) at its shown size, at most the text width.
class TextDocumentToDocx {
public:
    static DocxDocument convert(const QTextDocument& document, const PageSetup& page = PageSetup());
    // Throws DocxError when the file cannot be written.
    static void save(const QTextDocument& document, const QString& path, const PageSetup& page = PageSetup());
};
