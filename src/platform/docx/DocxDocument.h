#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <variant>
#include <vector>

// Parts of a Word document, in points unless a name says otherwise.
enum class DocxAlignment { Left, Center, Right, Justify };

// Empty names and zero sizes leave the value to the document defaults (Times New Roman,
// East Asian 宋体, 10.5 pt).
struct DocxRunFormat {
    QString font;         // Latin text
    QString eastAsiaFont; // Chinese text; the Latin font when empty
    double sizePt = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor color; // invalid: automatic
    enum class Vertical { Baseline, Superscript, Subscript } vertical = Vertical::Baseline;
    bool operator==(const DocxRunFormat&) const = default;
};

struct DocxParagraphFormat {
    DocxAlignment alignment = DocxAlignment::Left;
    double leftIndentPt = 0;
    double rightIndentPt = 0;
    double firstLineIndentPt = 0; // negative: hanging
    double spaceBeforePt = 0;
    double spaceAfterPt = 0;
    enum class LineRule { Single, Multiple, Exact, AtLeast } lineRule = LineRule::Single;
    double lineSpacing = 0; // percent for Multiple, points for Exact and AtLeast
};

struct DocxRun {
    QString text; // "\t" is a tab, U+2028 or "\v" a line break
    DocxRunFormat format;
};

struct DocxPicture {
    QByteArray png;
    QSize pixels;
    qint64 widthEmu = 0;
    qint64 heightEmu = 0;
};

struct DocxParagraph {
    DocxParagraphFormat format;
    DocxRunFormat markFormat; // the paragraph mark's own format (height of an empty line)
    std::vector<std::variant<DocxRun, DocxPicture>> items;
};

// A Word document (DOCX, Office Open XML) built the way Word's automation builds one: page
// size and margins, paragraphs of text runs and inline pictures, paragraph alignment, indents
// and spacing, a footer with the page number and the header style's borders. Lengths are in
// points unless a name says otherwise. The parts are written by hand into a zip archive.
class DocxDocument {
public:
    using Alignment = DocxAlignment;
    using RunFormat = DocxRunFormat;
    using ParagraphFormat = DocxParagraphFormat;
    using Run = DocxRun;
    using Picture = DocxPicture;
    using Paragraph = DocxParagraph;

    static constexpr qint64 EmuPerPoint = 12700;

    DocxDocument();

    void setPageSize(double widthPt, double heightPt); // A4 by default
    void setPageMargins(double topPt, double bottomPt, double leftPt, double rightPt);
    double pageWidthPt() const { return m_pageWidth; }
    double pageHeightPt() const { return m_pageHeight; }
    double topMarginPt() const { return m_top; }
    double bottomMarginPt() const { return m_bottom; }
    double leftMarginPt() const { return m_left; }
    double rightMarginPt() const { return m_right; }
    double textWidthPt() const { return m_pageWidth - m_left - m_right; }

    void setTitle(const QString& title) { m_title = title; }
    void setAuthor(const QString& author) { m_author = author; }

    // A new, empty paragraph at the end.
    void addParagraph(const ParagraphFormat& format = ParagraphFormat());
    // Text at the end of the last paragraph (one is made when there is none); "\r\n", "\r" and
    // "\n" end the paragraph and open a new one with the same paragraph format, as Word's
    // InsertAfter does at the end of a document.
    void insertAfter(const QString& text, const RunFormat& format = RunFormat());
    // An inline picture at the end of the last paragraph. Shown at its own resolution (96 dpi
    // when the image has none), scaled down to the text width when wider, aspect kept; a
    // positive displaySizePt is used instead, also limited to the text width.
    void addPicture(const QImage& image, QSizeF displaySizePt = QSizeF());
    // The same for a picture already encoded as PNG, which goes into the document as it is: its
    // size in pixels and its resolution in dots per metre (0: 96 dpi).
    void addPng(const QByteArray& png, QSize pixels, QSize dotsPerMeter, QSizeF displaySizePt = QSizeF());

    int paragraphCount() const { return int(m_paragraphs.size()); }
    Paragraph& paragraph(int index) { return m_paragraphs.at(size_t(index)); }
    const Paragraph& paragraph(int index) const { return m_paragraphs.at(size_t(index)); }
    Paragraph& lastParagraph();
    // Word's Range.Font.Name and Range.Font.Size on a whole paragraph: every run and the mark.
    void setParagraphFont(int index, const QString& font, double sizePt);
    void setParagraphAlignment(int index, Alignment alignment);
    int pictureCount() const;

    // A centred (or otherwise aligned) PAGE field in the footer, on every page including the first.
    void setFooterPageNumbers(bool on, Alignment alignment = Alignment::Center);
    bool footerPageNumbers() const { return m_pageNumbers; }
    // Word's Chinese template draws a line under the header; the export switches it off.
    void setHeaderStyleBorders(bool on) { m_headerBorders = on; }
    bool headerStyleBorders() const { return m_headerBorders; }

    // The whole .docx file.
    QByteArray toBytes() const;
    // Throws DocxError when the file cannot be written; a failed save leaves no file behind.
    void save(const QString& path) const;

private:
    QByteArray documentXml() const;
    QByteArray stylesXml() const;
    QByteArray headerXml() const;
    QByteArray footerXml() const;
    QByteArray coreXml() const;

    double m_pageWidth;
    double m_pageHeight;
    double m_top = 72, m_bottom = 72, m_left = 90, m_right = 90; // Word's defaults
    QString m_title;
    QString m_author;
    bool m_pageNumbers = false;
    Alignment m_pageNumberAlignment = Alignment::Center;
    bool m_headerBorders = true;
    std::vector<Paragraph> m_paragraphs;
};
