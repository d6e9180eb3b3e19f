/*
 * Converts a QTextDocument into a DocxDocument block by block: each block becomes one paragraph
 * with its block formatting, an optional list-marker run, then one run per text fragment or one
 * picture per image character. The helpers turn Qt's pixel-based formats into the point values the
 * Word model holds, and page size and margins are turned from millimetres into points. save only
 * converts and leaves writing to DocxDocument::save.
 */
#include "platform/docx/TextDocumentToDocx.h"

#include "platform/richtext/DocumentFormats.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
// A point is 1/72 inch, so one pixel is 72/PixelsPerInch points and one millimetre is 72/MmPerInch
// points.
constexpr double PointsPerPixel = 72.0 / PageSetup::PixelsPerInch;
constexpr double PointsPerMm = 72.0 / PageSetup::MmPerInch;

DocxDocument::RunFormat runFormat(const QTextCharFormat& f, const QTextDocument& document) {
    DocxDocument::RunFormat run;
    run.font = DocumentFormats::fontFamily(f, document);
    // The East Asian font gets the same family, so CJK text in the run shows in it too.
    run.eastAsiaFont = run.font;
    run.sizePt = DocumentFormats::fontPointSize(f, document);
    // Weights from DemiBold up count as bold; Medium and lighter stay regular.
    run.bold = f.fontWeight() >= QFont::DemiBold;
    run.italic = f.fontItalic();
    run.underline = f.fontUnderline();
    run.strike = f.fontStrikeOut();
    // Colour is written only when a foreground brush is set; otherwise RunFormat's default stays.
    if (f.foreground().style() != Qt::NoBrush)
        run.color = f.foreground().color();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        run.vertical = DocxDocument::RunFormat::Vertical::Superscript;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        run.vertical = DocxDocument::RunFormat::Vertical::Subscript;
    return run;
}

DocxDocument::ParagraphFormat paragraphFormat(const QTextBlockFormat& f, const QTextDocument& document) {
    DocxDocument::ParagraphFormat p;
    // Only the horizontal bits count; left alignment matches no branch and keeps the default.
    const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        p.alignment = DocxDocument::Alignment::Center;
    else if (align & Qt::AlignJustify)
        p.alignment = DocxDocument::Alignment::Justify;
    else if (align & Qt::AlignRight)
        p.alignment = DocxDocument::Alignment::Right;
    // The indent level counts in document indent widths and adds to the margin: margin 10 px,
    // indent 2, indentWidth 40 gives 90 px before conversion.
    p.leftIndentPt = (f.leftMargin() + f.indent() * document.indentWidth()) * PointsPerPixel;
    p.rightIndentPt = f.rightMargin() * PointsPerPixel;
    p.firstLineIndentPt = f.textIndent() * PointsPerPixel;
    p.spaceBeforePt = f.topMargin() * PointsPerPixel;
    p.spaceAfterPt = f.bottomMargin() * PointsPerPixel;
    using Rule = DocxDocument::ParagraphFormat::LineRule;
    switch (f.lineHeightType()) {
    // Proportional heights are percentages (150 means one and a half lines), so no pixel
    // conversion applies.
    case QTextBlockFormat::ProportionalHeight:
        p.lineRule = Rule::Multiple;
        p.lineSpacing = f.lineHeight();
        break;
    case QTextBlockFormat::FixedHeight:
        p.lineRule = Rule::Exact;
        p.lineSpacing = f.lineHeight() * PointsPerPixel;
        break;
    case QTextBlockFormat::MinimumHeight:
        p.lineRule = Rule::AtLeast;
        p.lineSpacing = f.lineHeight() * PointsPerPixel;
        break;
    // Single and line-distance heights set no rule, keeping the default spacing.
    default:
        break;
    }
    return p;
}
} // namespace

DocxDocument TextDocumentToDocx::convert(const QTextDocument& document, const PageSetup& page) {
    DocxDocument docx;
    // No rule under the header, as in the Word export: the workspace's pages have none either.
    docx.setHeaderStyleBorders(false);
    docx.setPageSize(page.paperWidthMm * PointsPerMm, page.paperHeightMm * PointsPerMm);
    docx.setPageMargins(page.topMm * PointsPerMm, page.bottomMm * PointsPerMm, page.leftMm * PointsPerMm,
                        page.rightMm * PointsPerMm);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        docx.addParagraph(paragraphFormat(block.blockFormat(), document));
        // The block's character format styles the paragraph mark, apart from the runs.
        docx.lastParagraph().markFormat = runFormat(block.charFormat(), document);
        if (block.textList())
            docx.lastParagraph().items.emplace_back(
                DocxDocument::Run{DocumentFormats::listMarker(block) + QLatin1Char('\t'),
                                  runFormat(block.charFormat(), document)});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Qt merges adjacent image characters of equal format into one fragment, so the loop
            // below adds the picture once per character of it.
            if (format.isImageFormat()) {
                const DocumentFormats::Png png =
                    DocumentFormats::png(document, format.toImageFormat().name());
                const QSizeF shown =
                    DocumentFormats::displaySize(format.toImageFormat(), png.pixels) * PointsPerPixel;
                for (qsizetype i = 0; i < fragment.text().size(); ++i)
                    docx.addPng(png.bytes, png.pixels, {}, shown);
                continue;
            }
            // Paragraph separators cannot occur inside a block; line separators become breaks.
            DocxDocument::Run run{fragment.text(), runFormat(format, document)};
            docx.lastParagraph().items.emplace_back(std::move(run));
        }
    }
    return docx;
}

void TextDocumentToDocx::save(const QTextDocument& document, const QString& path, const PageSetup& page) {
    convert(document, page).save(path);
}
