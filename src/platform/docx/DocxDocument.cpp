/*
 * Builds a .docx package in memory from paragraphs of text runs and PNG pictures, and saves it.
 * The editing methods append to or change m_paragraphs and act on the last paragraph, which is
 * created on demand. toBytes renders the document, styles, header, footer and core-property XML
 * through the small Xml writer, and zips them with fixed settings, app and content-type parts.
 * Pictures are numbered by their order in the paragraphs; documentXml, the relationship list and
 * the media names all walk that order, so each r:embed reaches its own file. save writes
 * atomically and throws DocxError on failure.
 */
#include "platform/docx/DocxDocument.h"

#include "platform/docx/DocxError.h"
#include "platform/docx/ZipWriter.h"
#include "platform/imaging/PictureBytes.h"
#include "platform/richtext/AtomicFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QObject>
#include <QXmlStreamWriter>
#include <cmath>

namespace {
// Namespace URIs bound to the prefixes the element names are written with.
const QString NsW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString NsR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NsWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString NsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString NsPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString NsRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString RelBase =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Relationship ids of document.xml; pictures follow from PictureRelBase.
const QString RelStyles = QStringLiteral("rId1");
const QString RelSettings = QStringLiteral("rId2");
const QString RelHeader = QStringLiteral("rId3");
const QString RelFooter = QStringLiteral("rId4");
// Picture ids start at rId100, clear of rId1 to rId4; the third picture (index 2) is rId102.
constexpr int PictureRelBase = 100;

// Points to twentieths of a point: 12.5 pt gives 250. lround rounds halves away from zero.
int twips(double points) {
    return int(std::lround(points * 20));
}

QString pictureRel(int index) {
    return QStringLiteral("rId%1").arg(PictureRelBase + index);
}
// File names count from 1 while ids count from 100: index 0 is image1.png with rId100.
QString pictureFile(int index) {
    return QStringLiteral("image%1.png").arg(index + 1);
}

// Characters XML 1.0 cannot hold are dropped.
QString xmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Below 0x20, only tab, LF and CR are kept; U+FFFE and U+FFFF are dropped too. "a\x01b"
        // becomes "ab".
        if (u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == '\t' || u == '\n' || u == '\r'))
            out += c;
    }
    return out;
}

// Writes one XML part into a byte array. m_buffer is declared before w, so it exists when the
// writer is built on it. The destructor closes the document, which is why every caller scopes an
// Xml in a block before returning the bytes.
class Xml {
public:
    explicit Xml(QByteArray* out) : m_buffer(out), w(&m_buffer) {
        m_buffer.open(QIODevice::WriteOnly);
        w.writeStartDocument(QStringLiteral("1.0"), true);
    }
    ~Xml() { w.writeEndDocument(); }
    void start(const QString& name) { w.writeStartElement(name); }
    void end() { w.writeEndElement(); }
    void attr(const QString& name, const QString& value) { w.writeAttribute(name, value); }
    void attr(const QString& name, qint64 value) { w.writeAttribute(name, QString::number(value)); }
    // An element with attributes given as name/value pairs.
    void empty(const QString& name, std::initializer_list<std::pair<QString, QString>> attributes = {}) {
        w.writeEmptyElement(name);
        for (const auto& [key, value] : attributes)
            w.writeAttribute(key, value);
    }
    // Text elements pass through xmlSafe; attribute values written through attr and empty are not
    // filtered.
    void text(const QString& name, const QString& value) { w.writeTextElement(name, xmlSafe(value)); }
    QXmlStreamWriter& writer() { return w; }

private:
    QBuffer m_buffer;
    QXmlStreamWriter w;
};

QString n(qint64 v) {
    return QString::number(v);
}

// Justify maps to "both"; Left and any other value fall to "left".
QString alignmentValue(DocxDocument::Alignment a) {
    switch (a) {
    case DocxDocument::Alignment::Center:
        return QStringLiteral("center");
    case DocxDocument::Alignment::Right:
        return QStringLiteral("right");
    case DocxDocument::Alignment::Justify:
        return QStringLiteral("both");
    default:
        return QStringLiteral("left");
    }
}

// Elements in the order the schema requires.
void runProperties(Xml& x, const DocxDocument::RunFormat& f) {
    // A run with the default format gets no w:rPr at all.
    if (f == DocxDocument::RunFormat())
        return;
    x.start(QStringLiteral("w:rPr"));
    // A single font fills both slots: with only eastAsiaFont "X" set, all four attributes become
    // "X".
    if (!f.font.isEmpty() || !f.eastAsiaFont.isEmpty()) {
        const QString latin = f.font.isEmpty() ? f.eastAsiaFont : f.font;
        const QString eastAsia = f.eastAsiaFont.isEmpty() ? f.font : f.eastAsiaFont;
        x.empty(QStringLiteral("w:rFonts"), {{QStringLiteral("w:ascii"), latin},
                                             {QStringLiteral("w:hAnsi"), latin},
                                             {QStringLiteral("w:eastAsia"), eastAsia},
                                             {QStringLiteral("w:cs"), latin}});
    }
    if (f.bold) {
        x.empty(QStringLiteral("w:b"));
        x.empty(QStringLiteral("w:bCs"));
    }
    if (f.italic) {
        x.empty(QStringLiteral("w:i"));
        x.empty(QStringLiteral("w:iCs"));
    }
    if (f.strike)
        x.empty(QStringLiteral("w:strike"));
    if (f.color.isValid())
        x.empty(QStringLiteral("w:color"), {{QStringLiteral("w:val"), f.color.name().mid(1).toUpper()}});
    if (f.sizePt > 0) {
        // Sizes are in half points: 10.5 pt gives 21, and 10.3 pt rounds 20.6 to 21.
        const QString halfPoints = n(std::lround(f.sizePt * 2));
        x.empty(QStringLiteral("w:sz"), {{QStringLiteral("w:val"), halfPoints}});
        x.empty(QStringLiteral("w:szCs"), {{QStringLiteral("w:val"), halfPoints}});
    }
    if (f.underline)
        x.empty(QStringLiteral("w:u"), {{QStringLiteral("w:val"), QStringLiteral("single")}});
    if (f.vertical != DocxDocument::RunFormat::Vertical::Baseline)
        x.empty(QStringLiteral("w:vertAlign"),
                {{QStringLiteral("w:val"), f.vertical == DocxDocument::RunFormat::Vertical::Superscript
                                               ? QStringLiteral("superscript")
                                               : QStringLiteral("subscript")}});
    x.end();
}

// Always writes w:pPr with an explicit w:jc, even for left alignment. Spacing and indents appear
// only when they differ from zero or single spacing.
void paragraphProperties(Xml& x, const DocxDocument::Paragraph& p, const QString& style = QString()) {
    const DocxDocument::ParagraphFormat& f = p.format;
    x.start(QStringLiteral("w:pPr"));
    if (!style.isEmpty())
        x.empty(QStringLiteral("w:pStyle"), {{QStringLiteral("w:val"), style}});
    using Rule = DocxDocument::ParagraphFormat::LineRule;
    if (f.spaceBeforePt != 0 || f.spaceAfterPt != 0 || f.lineRule != Rule::Single) {
        x.start(QStringLiteral("w:spacing"));
        x.attr(QStringLiteral("w:before"), twips(f.spaceBeforePt));
        x.attr(QStringLiteral("w:after"), twips(f.spaceAfterPt));
        switch (f.lineRule) {
        case Rule::Multiple:
            // For Multiple, lineSpacing is a percentage of 240: 150 gives 360. For Exact and
            // AtLeast it is in points and goes through twips.
            x.attr(QStringLiteral("w:line"), std::lround(240 * f.lineSpacing / 100.0));
            x.attr(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
            break;
        case Rule::Exact:
            x.attr(QStringLiteral("w:line"), twips(f.lineSpacing));
            x.attr(QStringLiteral("w:lineRule"), QStringLiteral("exact"));
            break;
        case Rule::AtLeast:
            x.attr(QStringLiteral("w:line"), twips(f.lineSpacing));
            x.attr(QStringLiteral("w:lineRule"), QStringLiteral("atLeast"));
            break;
        case Rule::Single:
            break;
        }
        x.end();
    }
    if (f.leftIndentPt != 0 || f.rightIndentPt != 0 || f.firstLineIndentPt != 0) {
        x.start(QStringLiteral("w:ind"));
        x.attr(QStringLiteral("w:left"), twips(f.leftIndentPt));
        x.attr(QStringLiteral("w:right"), twips(f.rightIndentPt));
        // A negative first-line indent becomes a hanging one: -21 pt gives w:hanging 420.
        if (f.firstLineIndentPt >= 0)
            x.attr(QStringLiteral("w:firstLine"), twips(f.firstLineIndentPt));
        else
            x.attr(QStringLiteral("w:hanging"), twips(-f.firstLineIndentPt));
        x.end();
    }
    x.empty(QStringLiteral("w:jc"), {{QStringLiteral("w:val"), alignmentValue(f.alignment)}});
    // The mark format is written as the paragraph mark's run properties and is omitted when it is
    // the default.
    runProperties(x, p.markFormat);
    x.end();
}

// One w:r per Run, its text split into w:t pieces around tabs and breaks. "a\tb\nc" becomes t "a",
// tab, t "b", br, t "c".
void textRun(Xml& x, const DocxDocument::Run& run) {
    x.start(QStringLiteral("w:r"));
    runProperties(x, run.format);
    QString pending;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        x.start(QStringLiteral("w:t"));
        // preserve keeps leading and trailing blanks of the piece.
        x.attr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writer().writeCharacters(xmlSafe(pending));
        x.end();
        pending.clear();
    };
    for (const QChar c : run.text) {
        if (c == QLatin1Char('\t')) {
            flush();
            x.empty(QStringLiteral("w:tab"));
        } else if (c == QChar::LineSeparator || c == QLatin1Char('\v') || c == QLatin1Char('\n')) {
            flush();
            x.empty(QStringLiteral("w:br"));
        } else {
            pending += c;
        }
    }
    flush();
    x.end();
}

void pictureRun(Xml& x, const DocxDocument::Picture& picture, int index) {
    // The 1-based id is shared by wp:docPr and pic:cNvPr, and the EMU size is written both in
    // wp:extent and in a:ext.
    const QString id = n(index + 1);
    const QString cx = n(picture.widthEmu);
    const QString cy = n(picture.heightEmu);
    x.start(QStringLiteral("w:r"));
    x.start(QStringLiteral("w:drawing"));
    x.start(QStringLiteral("wp:inline"));
    for (const char* d : {"distT", "distB", "distL", "distR"})
        x.attr(QString::fromLatin1(d), QStringLiteral("0"));
    x.empty(QStringLiteral("wp:extent"), {{QStringLiteral("cx"), cx}, {QStringLiteral("cy"), cy}});
    x.empty(QStringLiteral("wp:effectExtent"), {{QStringLiteral("l"), QStringLiteral("0")},
                                                {QStringLiteral("t"), QStringLiteral("0")},
                                                {QStringLiteral("r"), QStringLiteral("0")},
                                                {QStringLiteral("b"), QStringLiteral("0")}});
    x.empty(QStringLiteral("wp:docPr"),
            {{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("图片 ") + id}});
    x.start(QStringLiteral("wp:cNvGraphicFramePr"));
    x.empty(QStringLiteral("a:graphicFrameLocks"), {{QStringLiteral("noChangeAspect"), QStringLiteral("1")}});
    x.end();
    x.start(QStringLiteral("a:graphic"));
    x.start(QStringLiteral("a:graphicData"));
    x.attr(QStringLiteral("uri"), NsPic);
    x.start(QStringLiteral("pic:pic"));
    x.start(QStringLiteral("pic:nvPicPr"));
    x.empty(QStringLiteral("pic:cNvPr"),
            {{QStringLiteral("id"), id}, {QStringLiteral("name"), pictureFile(index)}});
    x.empty(QStringLiteral("pic:cNvPicPr"));
    x.end();
    x.start(QStringLiteral("pic:blipFill"));
    // pictureRel(index) must match the id toBytes gives the same picture.
    x.empty(QStringLiteral("a:blip"), {{QStringLiteral("r:embed"), pictureRel(index)}});
    x.start(QStringLiteral("a:stretch"));
    x.empty(QStringLiteral("a:fillRect"));
    x.end();
    x.end();
    x.start(QStringLiteral("pic:spPr"));
    x.start(QStringLiteral("a:xfrm"));
    x.empty(QStringLiteral("a:off"),
            {{QStringLiteral("x"), QStringLiteral("0")}, {QStringLiteral("y"), QStringLiteral("0")}});
    x.empty(QStringLiteral("a:ext"), {{QStringLiteral("cx"), cx}, {QStringLiteral("cy"), cy}});
    x.end();
    x.start(QStringLiteral("a:prstGeom"));
    x.attr(QStringLiteral("prst"), QStringLiteral("rect"));
    x.empty(QStringLiteral("a:avLst"));
    x.end();
    x.end(); // spPr
    x.end(); // pic
    x.end(); // graphicData
    x.end(); // graphic
    x.end(); // inline
    x.end(); // drawing
    x.end(); // r
}

void wordNamespaces(Xml& x) {
    x.writer().writeNamespace(NsW, QStringLiteral("w"));
    x.writer().writeNamespace(NsR, QStringLiteral("r"));
}

// Each entry is an id with its relationship type and target.
QByteArray relationships(const std::vector<std::pair<QString, std::pair<QString, QString>>>& rels) {
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("Relationships"));
        x.attr(QStringLiteral("xmlns"), NsRel);
        for (const auto& [id, typeAndTarget] : rels)
            x.empty(QStringLiteral("Relationship"), {{QStringLiteral("Id"), id},
                                                     {QStringLiteral("Type"), typeAndTarget.first},
                                                     {QStringLiteral("Target"), typeAndTarget.second}});
        x.end();
    }
    return out;
}

// Prepends the XML declaration to a part written out by hand.
QByteArray fixedPart(const char* xml) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + xml;
}
} // namespace

// Stored in points, these convert back through twips() to exactly 11906 by 16838 twips.
DocxDocument::DocxDocument() : m_pageWidth(11906 / 20.0), m_pageHeight(16838 / 20.0) {}

void DocxDocument::setPageSize(double widthPt, double heightPt) {
    m_pageWidth = widthPt;
    m_pageHeight = heightPt;
}

void DocxDocument::setPageMargins(double topPt, double bottomPt, double leftPt, double rightPt) {
    m_top = topPt;
    m_bottom = bottomPt;
    m_left = leftPt;
    m_right = rightPt;
}

void DocxDocument::addParagraph(const ParagraphFormat& format) {
    Paragraph p;
    p.format = format;
    m_paragraphs.push_back(std::move(p));
}

// Creates the first paragraph when there is none, so the appending methods never need to check.
DocxDocument::Paragraph& DocxDocument::lastParagraph() {
    if (m_paragraphs.empty())
        addParagraph();
    return m_paragraphs.back();
}

// Splits text at CR, LF and U+2029 into new paragraphs, each inheriting the format and mark format
// of the one before. "a\r\nb" adds run "a" to the last paragraph, starts one new paragraph and
// adds run "b" to it.
void DocxDocument::insertAfter(const QString& text, const RunFormat& format) {
    QString piece;
    const auto flush = [&] {
        if (!piece.isEmpty())
            lastParagraph().items.emplace_back(Run{piece, format});
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            flush();
            // A CR directly followed by LF ends only one paragraph.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            // Both formats are copied by value before addParagraph, because push_back may move the
            // vector and a reference from lastParagraph() would dangle.
            const ParagraphFormat carried = lastParagraph().format;
            const RunFormat mark = lastParagraph().markFormat;
            addParagraph(carried);
            m_paragraphs.back().markFormat = mark;
        } else {
            piece += c;
        }
    }
    flush();
    // Even empty text leaves the document with one paragraph.
    if (m_paragraphs.empty())
        addParagraph();
}

// A null image is ignored; otherwise it is PNG-encoded and passed on with its own resolution.
void DocxDocument::addPicture(const QImage& image, QSizeF displaySizePt) {
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    addPng(png, image.size(), QSize(image.dotsPerMeterX(), image.dotsPerMeterY()), displaySizePt);
}

void DocxDocument::addPng(const QByteArray& png, QSize pixels, QSize dotsPerMeter, QSizeF displaySizePt) {
    // Empty bytes or an empty pixel size add nothing.
    if (png.isEmpty() || pixels.isEmpty())
        return;
    Picture picture;
    picture.png = png;
    picture.pixels = pixels;
    QSizeF size = displaySizePt;
    // With no display size, the size comes from the resolution. 3780 dots per metre gives
    // round(96.012) = 96 dpi, so 960 px is 960 × 72 / 96 = 720 pt.
    if (size.width() <= 0 || size.height() <= 0) {
        // Whole dots per inch: Qt stores 96 dpi as 3780 dots per metre.
        const double dpiX = std::round(PictureBytes::saneDotsPerMeter(dotsPerMeter.width()) * 0.0254);
        const double dpiY = std::round(PictureBytes::saneDotsPerMeter(dotsPerMeter.height()) * 0.0254);
        size = QSizeF(pixels.width() * 72.0 / dpiX, pixels.height() * 72.0 / dpiY);
    }
    // A picture wider than the text is scaled down keeping its aspect ratio: 720 × 540 pt into 400
    // pt becomes 400 × 300.
    if (size.width() > textWidthPt() && textWidthPt() > 0)
        size = QSizeF(textWidthPt(), size.height() * textWidthPt() / size.width());
    // Converted to EMU and kept at least 1 in each direction.
    picture.widthEmu = std::max<qint64>(1, std::llround(size.width() * EmuPerPoint));
    picture.heightEmu = std::max<qint64>(1, std::llround(size.height() * EmuPerPoint));
    lastParagraph().items.emplace_back(std::move(picture));
}

// The new font goes to the mark format and every text run; pictures are untouched. Through the
// mark format, paragraphs later started by insertAfter inherit it.
void DocxDocument::setParagraphFont(int index, const QString& font, double sizePt) {
    Paragraph& p = paragraph(index);
    const auto apply = [&](RunFormat& f) {
        f.font = font;
        f.eastAsiaFont = font;
        f.sizePt = sizePt;
    };
    apply(p.markFormat);
    for (auto& item : p.items)
        if (auto* run = std::get_if<Run>(&item))
            apply(run->format);
}

void DocxDocument::setParagraphAlignment(int index, Alignment alignment) {
    paragraph(index).format.alignment = alignment;
}

// toBytes relies on this count to add one relationship per picture.
int DocxDocument::pictureCount() const {
    int count = 0;
    for (const Paragraph& p : m_paragraphs)
        for (const auto& item : p.items)
            count += std::holds_alternative<Picture>(item) ? 1 : 0;
    return count;
}

void DocxDocument::setFooterPageNumbers(bool on, Alignment alignment) {
    m_pageNumbers = on;
    m_pageNumberAlignment = alignment;
}

QByteArray DocxDocument::documentXml() const {
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("w:document"));
        wordNamespaces(x);
        x.writer().writeNamespace(NsWp, QStringLiteral("wp"));
        x.writer().writeNamespace(NsA, QStringLiteral("a"));
        x.writer().writeNamespace(NsPic, QStringLiteral("pic"));
        x.start(QStringLiteral("w:body"));
        int picture = 0;
        // An empty document is still written with one default paragraph.
        const std::vector<Paragraph> empty(1);
        for (const Paragraph& p : m_paragraphs.empty() ? empty : m_paragraphs) {
            x.start(QStringLiteral("w:p"));
            paragraphProperties(x, p);
            for (const auto& item : p.items) {
                if (const auto* run = std::get_if<Run>(&item))
                    textRun(x, *run);
                else
                    pictureRun(x, std::get<Picture>(item), picture++);
            }
            x.end();
        }
        // The section properties come after the last paragraph in the body. The header and footer
        // references always point to rId3 and rId4.
        x.start(QStringLiteral("w:sectPr"));
        x.empty(QStringLiteral("w:headerReference"),
                {{QStringLiteral("w:type"), QStringLiteral("default")}, {QStringLiteral("r:id"), RelHeader}});
        x.empty(QStringLiteral("w:footerReference"),
                {{QStringLiteral("w:type"), QStringLiteral("default")}, {QStringLiteral("r:id"), RelFooter}});
        x.empty(QStringLiteral("w:pgSz"), {{QStringLiteral("w:w"), n(twips(m_pageWidth))},
                                           {QStringLiteral("w:h"), n(twips(m_pageHeight))}});
        // Header and footer sit halfway into their margins, so that they never push the text.
        x.empty(QStringLiteral("w:pgMar"), {{QStringLiteral("w:top"), n(twips(m_top))},
                                            {QStringLiteral("w:right"), n(twips(m_right))},
                                            {QStringLiteral("w:bottom"), n(twips(m_bottom))},
                                            {QStringLiteral("w:left"), n(twips(m_left))},
                                            {QStringLiteral("w:header"), n(twips(m_top / 2))},
                                            {QStringLiteral("w:footer"), n(twips(m_bottom / 2))},
                                            {QStringLiteral("w:gutter"), QStringLiteral("0")}});
        x.empty(QStringLiteral("w:cols"), {{QStringLiteral("w:space"), QStringLiteral("425")}});
        x.end(); // sectPr
        x.end(); // body
        x.end(); // document
    }
    return out;
}

// Writes the defaults (fonts, 21 half points, justified paragraphs) and three paragraph styles:
// Normal, Header and Footer.
QByteArray DocxDocument::stylesXml() const {
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("w:styles"));
        wordNamespaces(x);
        x.start(QStringLiteral("w:docDefaults"));
        x.start(QStringLiteral("w:rPrDefault"));
        x.start(QStringLiteral("w:rPr"));
        x.empty(QStringLiteral("w:rFonts"), {{QStringLiteral("w:ascii"), QStringLiteral("Times New Roman")},
                                             {QStringLiteral("w:hAnsi"), QStringLiteral("Times New Roman")},
                                             {QStringLiteral("w:eastAsia"), QStringLiteral("宋体")},
                                             {QStringLiteral("w:cs"), QStringLiteral("Times New Roman")}});
        x.empty(QStringLiteral("w:kern"), {{QStringLiteral("w:val"), QStringLiteral("2")}});
        x.empty(QStringLiteral("w:sz"), {{QStringLiteral("w:val"), QStringLiteral("21")}});
        x.empty(QStringLiteral("w:szCs"), {{QStringLiteral("w:val"), QStringLiteral("21")}});
        x.empty(QStringLiteral("w:lang"), {{QStringLiteral("w:val"), QStringLiteral("en-US")},
                                           {QStringLiteral("w:eastAsia"), QStringLiteral("zh-CN")}});
        x.end();
        x.end();
        x.start(QStringLiteral("w:pPrDefault"));
        x.start(QStringLiteral("w:pPr"));
        x.empty(QStringLiteral("w:jc"), {{QStringLiteral("w:val"), QStringLiteral("both")}});
        x.end();
        x.end();
        x.end(); // docDefaults

        // Leaves w:style open; each caller adds its pPr and rPr and then closes it with end().
        const auto style = [&](const QString& id, const QString& name, bool isDefault) {
            x.start(QStringLiteral("w:style"));
            x.attr(QStringLiteral("w:type"), QStringLiteral("paragraph"));
            if (isDefault)
                x.attr(QStringLiteral("w:default"), QStringLiteral("1"));
            x.attr(QStringLiteral("w:styleId"), id);
            x.empty(QStringLiteral("w:name"), {{QStringLiteral("w:val"), name}});
            // Only non-default styles inherit from Normal.
            if (!isDefault)
                x.empty(QStringLiteral("w:basedOn"), {{QStringLiteral("w:val"), QStringLiteral("Normal")}});
        };
        // Header and footer: a centre and a right tab stop, 9 pt text.
        const auto tabStops = [&] {
            x.start(QStringLiteral("w:tabs"));
            x.empty(QStringLiteral("w:tab"), {{QStringLiteral("w:val"), QStringLiteral("center")},
                                              {QStringLiteral("w:pos"), QStringLiteral("4153")}});
            x.empty(QStringLiteral("w:tab"), {{QStringLiteral("w:val"), QStringLiteral("right")},
                                              {QStringLiteral("w:pos"), QStringLiteral("8306")}});
            x.end();
        };
        const auto smallText = [&] {
            x.start(QStringLiteral("w:rPr"));
            x.empty(QStringLiteral("w:sz"), {{QStringLiteral("w:val"), QStringLiteral("18")}});
            x.end();
        };
        // Normal is the default style and turns widow control off.
        style(QStringLiteral("Normal"), QStringLiteral("Normal"), true);
        x.empty(QStringLiteral("w:qFormat"));
        x.start(QStringLiteral("w:pPr"));
        x.empty(QStringLiteral("w:widowControl"), {{QStringLiteral("w:val"), QStringLiteral("0")}});
        x.end();
        x.end();

        // Header: centred, and with a line below only when the borders are on.
        style(QStringLiteral("Header"), QStringLiteral("header"), false);
        x.start(QStringLiteral("w:pPr"));
        x.start(QStringLiteral("w:pBdr"));
        for (const char* side : {"top", "left", "bottom", "right"}) {
            // All four sides are written; only the bottom one gets a line, and only when
            // m_headerBorders is set.
            const bool line = m_headerBorders && QLatin1String(side) == QLatin1String("bottom");
            x.empty(QStringLiteral("w:") + QLatin1String(side),
                    {{QStringLiteral("w:val"), line ? QStringLiteral("single") : QStringLiteral("none")},
                     {QStringLiteral("w:sz"), line ? QStringLiteral("6") : QStringLiteral("0")},
                     {QStringLiteral("w:space"), line ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("w:color"), QStringLiteral("auto")}});
        }
        x.end();
        tabStops();
        x.empty(QStringLiteral("w:jc"), {{QStringLiteral("w:val"), QStringLiteral("center")}});
        x.end();
        smallText();
        x.end();

        style(QStringLiteral("Footer"), QStringLiteral("footer"), false);
        x.start(QStringLiteral("w:pPr"));
        tabStops();
        x.end();
        smallText();
        x.end();
        x.end(); // styles
    }
    return out;
}

// The header holds a single empty paragraph styled Header, centred.
QByteArray DocxDocument::headerXml() const {
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("w:hdr"));
        wordNamespaces(x);
        x.start(QStringLiteral("w:p"));
        paragraphProperties(x, Paragraph{ParagraphFormat{Alignment::Center}, {}, {}},
                            QStringLiteral("Header"));
        x.end();
        x.end();
    }
    return out;
}

// The footer holds one paragraph styled Footer, with the chosen alignment and, when m_pageNumbers
// is set, a PAGE field.
QByteArray DocxDocument::footerXml() const {
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("w:ftr"));
        wordNamespaces(x);
        x.start(QStringLiteral("w:p"));
        paragraphProperties(x, Paragraph{ParagraphFormat{m_pageNumberAlignment}, {}, {}},
                            QStringLiteral("Footer"));
        if (m_pageNumbers) {
            // Each fldChar sits in its own run. The sequence begin, instruction, separate, shown
            // result, end forms one complex field.
            const auto fieldChar = [&](const QString& type) {
                x.start(QStringLiteral("w:r"));
                x.empty(QStringLiteral("w:fldChar"), {{QStringLiteral("w:fldCharType"), type}});
                x.end();
            };
            fieldChar(QStringLiteral("begin"));
            x.start(QStringLiteral("w:r"));
            x.start(QStringLiteral("w:instrText"));
            x.attr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writer().writeCharacters(QStringLiteral(" PAGE "));
            x.end();
            x.end();
            fieldChar(QStringLiteral("separate"));
            x.start(QStringLiteral("w:r"));
            // The result shown until the field is updated.
            x.text(QStringLiteral("w:t"), QStringLiteral("1"));
            x.end();
            fieldChar(QStringLiteral("end"));
        }
        x.end();
        x.end();
    }
    return out;
}

// created and modified both get the same current UTC time. Title and author are written only when
// set.
QByteArray DocxDocument::coreXml() const {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QByteArray out;
    {
        Xml x(&out);
        x.start(QStringLiteral("cp:coreProperties"));
        x.writer().writeNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties"),
            QStringLiteral("cp"));
        x.writer().writeNamespace(QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc"));
        x.writer().writeNamespace(QStringLiteral("http://purl.org/dc/terms/"), QStringLiteral("dcterms"));
        x.writer().writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                  QStringLiteral("xsi"));
        if (!m_title.isEmpty())
            x.text(QStringLiteral("dc:title"), m_title);
        if (!m_author.isEmpty()) {
            x.text(QStringLiteral("dc:creator"), m_author);
            x.text(QStringLiteral("cp:lastModifiedBy"), m_author);
        }
        for (const char* name : {"dcterms:created", "dcterms:modified"}) {
            x.start(QString::fromLatin1(name));
            x.attr(QStringLiteral("xsi:type"), QStringLiteral("dcterms:W3CDTF"));
            x.writer().writeCharacters(now);
            x.end();
        }
        x.end();
    }
    return out;
}

// Assembles the zip. The content types, package relationships, parts, document relationships with
// one entry per picture, media files and properties must agree on the names used here.
QByteArray DocxDocument::toBytes() const {
    const int pictures = pictureCount();
    ZipWriter zip;
    QString overrides;
    // Builds an Override element for each XML part; the .rels and .png files are covered by the
    // Default entries below.
    const auto override = [&](const char* part, const char* type) {
        overrides += QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>")
                         .arg(QLatin1String(part), QLatin1String(type));
    };
    override("/word/document.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    override("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    override("/word/settings.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    override("/word/header1.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
    override("/word/footer1.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
    override("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    override("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    zip.add(QStringLiteral("[Content_Types].xml"),
            fixedPart("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"png\" ContentType=\"image/png\"/>") +
                overrides.toUtf8() + "</Types>");
    zip.add(
        QStringLiteral("_rels/.rels"),
        relationships(
            {{QStringLiteral("rId1"),
              {RelBase + QStringLiteral("officeDocument"), QStringLiteral("word/document.xml")}},
             {QStringLiteral("rId2"),
              {QStringLiteral(
                   "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
               QStringLiteral("docProps/core.xml")}},
             {QStringLiteral("rId3"),
              {RelBase + QStringLiteral("extended-properties"), QStringLiteral("docProps/app.xml")}}}));
    zip.add(QStringLiteral("word/document.xml"), documentXml());
    zip.add(QStringLiteral("word/styles.xml"), stylesXml());
    zip.add(QStringLiteral("word/settings.xml"),
            fixedPart("<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"420\"/>"
                      "<w:characterSpacingControl w:val=\"compressPunctuation\"/>"
                      "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                      "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
                      "</w:settings>"));
    zip.add(QStringLiteral("word/header1.xml"), headerXml());
    zip.add(QStringLiteral("word/footer1.xml"), footerXml());
    std::vector<std::pair<QString, std::pair<QString, QString>>> rels = {
        {RelStyles, {RelBase + QStringLiteral("styles"), QStringLiteral("styles.xml")}},
        {RelSettings, {RelBase + QStringLiteral("settings"), QStringLiteral("settings.xml")}},
        {RelHeader, {RelBase + QStringLiteral("header"), QStringLiteral("header1.xml")}},
        {RelFooter, {RelBase + QStringLiteral("footer"), QStringLiteral("footer1.xml")}}};
    // Picture i gets rId(100 + i) and media/image(i + 1).png, matching pictureRun.
    for (int i = 0; i < pictures; ++i)
        rels.push_back(
            {pictureRel(i), {RelBase + QStringLiteral("image"), QStringLiteral("media/") + pictureFile(i)}});
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), relationships(rels));
    // Walks the paragraphs in the same order as documentXml, so the numbering lines up.
    int index = 0;
    for (const Paragraph& p : m_paragraphs)
        for (const auto& item : p.items)
            if (const auto* picture = std::get_if<Picture>(&item))
                zip.add(QStringLiteral("word/media/") + pictureFile(index++), picture->png, false);
    zip.add(QStringLiteral("docProps/core.xml"), coreXml());
    zip.add(
        QStringLiteral("docProps/app.xml"),
        fixedPart(
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
            "<Application>quiredesk</Application><DocSecurity>0</DocSecurity></Properties>"));
    // Returns the finished archive's bytes.
    return zip.finish();
}

// AtomicFile::write returns an empty reason on success; any other reason is thrown with the path.
void DocxDocument::save(const QString& path) const {
    const QString reason = AtomicFile::write(path, toBytes());
    if (!reason.isEmpty())
        throw DocxError(QObject::tr("无法保存 Word 文档 %1：%2").arg(path, reason));
}
