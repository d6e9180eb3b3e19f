#include "platform/richtext/RtfWriter.h"

#include "platform/richtext/AtomicFile.h"
#include "platform/richtext/CharsetCodec.h"
#include "platform/richtext/DocumentFormats.h"
#include "platform/richtext/RichTextError.h"

#include <QObject>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>

namespace {
// Pixels to twips, rounded to the nearest integer.
int twips(double pixels) {
    return int(std::lround(pixels * PageSetup::TwipsPerPixel));
}

class Writer {
public:
    // Both codecs are created once and reused for every character.
    explicit Writer(const QTextDocument& document)
        : m_doc(document), m_gb2312("GB2312"), m_gb18030("GB18030") {}

    QByteArray run(const PageSetup& page) {
        // Tables are filled before anything is written, since the header must already contain
        // every index the body uses.
        collectTables();
        m_out += "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\\uc1\n";
        writeFontTable();
        writeColorTable();
        m_out += "\\paperw" + QByteArray::number(PageSetup::mmToTwips(page.paperWidthMm)) + "\\paperh" +
                 QByteArray::number(PageSetup::mmToTwips(page.paperHeightMm)) + "\\margl" +
                 QByteArray::number(PageSetup::mmToTwips(page.leftMm)) + "\\margr" +
                 QByteArray::number(PageSetup::mmToTwips(page.rightMm)) + "\\margt" +
                 QByteArray::number(PageSetup::mmToTwips(page.topMm)) + "\\margb" +
                 QByteArray::number(PageSetup::mmToTwips(page.bottomMm)) + "\\viewkind4\n";
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            // Every paragraph ends with \par, so that an empty last paragraph is kept.
            writeBlock(block);
            m_out += "\\par\n";
        }
        m_out += "}\n";
        return m_out;
    }

private:
    void collectTables() {
        // The document's default font is collected first, so it becomes font 0, which the header
        // names with \deff0.
        fontIndex(DocumentFormats::fontFamily(QTextCharFormat(), m_doc));
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            // Block formats are collected too, because each paragraph mark writes its own
            // properties.
            collect(block.charFormat());
            for (auto it = block.begin(); !it.atEnd(); ++it)
                collect(it.fragment().charFormat());
        }
    }

    void collect(const QTextCharFormat& format) {
        fontIndex(DocumentFormats::fontFamily(format, m_doc));
        colorIndex(format);
    }

    // Returns the first index of the family, appending it when new.
    int fontIndex(const QString& family) {
        int index = int(m_fonts.indexOf(family));
        if (index < 0) {
            index = int(m_fonts.size());
            m_fonts << family;
        }
        return index;
    }

    // 0 is the automatic colour.
    int colorIndex(const QTextCharFormat& format) {
        const QBrush brush = format.foreground();
        if (brush.style() == Qt::NoBrush)
            return 0;
        // Alpha is dropped, so colours that differ only in transparency share one entry. The first
        // colour found is stored at 0 and returned as 1, because writeColorTable writes an empty
        // entry 0.
        const QRgb rgb = brush.color().rgb() & 0xFFFFFF;
        int index = int(m_colors.indexOf(rgb));
        if (index < 0) {
            index = int(m_colors.size());
            m_colors << rgb;
        }
        return index + 1;
    }

    void writeFontTable() {
        m_out += "{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            // CJK fonts are declared with charset 134 and get their non-ASCII characters as
            // GB18030 \'hh bytes.
            const bool cjk = DocumentFormats::isCjkFontName(m_fonts[i]);
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (cjk ? "134 " : "0 ");
            // Names in the font's own charset, as readers that know only the font table expect.
            for (const QChar c : m_fonts[i]) {
                const std::optional<QByteArray> bytes =
                    cjk && c.unicode() >= 0x80 ? m_gb18030.encode(c) : std::nullopt;
                if (bytes) {
                    for (const char b : *bytes)
                        hexByte(b);
                } else {
                    escapeChar(c, 1, false);
                }
            }
            m_out += ";}";
        }
        m_out += "}\n";
    }

    void writeColorTable() {
        // The leading ";" is the empty entry 0, meaning automatic colour.
        m_out += "{\\colortbl;";
        for (const QRgb rgb : m_colors)
            m_out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                     "\\blue" + QByteArray::number(qBlue(rgb)) + ";";
        m_out += "}\n";
    }

    void writeBlock(const QTextBlock& block) {
        const QTextBlockFormat f = block.blockFormat();
        // \pard\plain resets both paragraph and character properties, so nothing carries over from
        // the previous paragraph.
        m_out += "\\pard\\plain";
        // When several alignment bits are set, centre wins over justify, and justify wins over
        // right.
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            m_out += "\\qc";
        else if (align & Qt::AlignJustify)
            m_out += "\\qj";
        else if (align & Qt::AlignRight)
            m_out += "\\qr";
        else
            m_out += "\\ql";
        // Qt counts indent levels in multiples of the document's indentWidth; RTF has one left
        // indent, so both are added together.
        const double left = f.leftMargin() + f.indent() * m_doc.indentWidth();
        if (left != 0)
            m_out += "\\li" + QByteArray::number(twips(left));
        if (f.rightMargin() != 0)
            m_out += "\\ri" + QByteArray::number(twips(f.rightMargin()));
        if (f.textIndent() != 0)
            m_out += "\\fi" + QByteArray::number(twips(f.textIndent()));
        if (f.topMargin() != 0)
            m_out += "\\sb" + QByteArray::number(twips(f.topMargin()));
        if (f.bottomMargin() != 0)
            m_out += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
        // A proportional 150 % becomes \sl360\slmult1, a fixed height is written with a minus
        // sign, a minimum height with a plus sign, and single spacing writes nothing.
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            m_out += "\\sl" + QByteArray::number(std::lround(240.0 * f.lineHeight() / 100.0)) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            m_out += "\\sl-" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            m_out += "\\sl" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
        // The space ends the last control word, so the text after it is not read as part of it.
        m_out += ' ';
        if (block.textList()) {
            // Lists are written as their visible marker, which every reader shows.
            m_out += '{';
            charProperties(block.charFormat());
            m_out += ' ';
            // The marker and a tab are written as plain text in their own group; the list
            // structure itself is not written.
            text(DocumentFormats::listMarker(block) + QLatin1Char('\t'), block.charFormat());
            m_out += '}';
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Each object replacement character in an image fragment is one image, so repeated
                // images in one fragment are all written.
                for (qsizetype i = 0; i < fragment.text().size(); ++i)
                    picture(format.toImageFormat());
                continue;
            }
            m_out += '{';
            charProperties(format);
            m_out += ' ';
            text(fragment.text(), format);
            m_out += '}';
        }
        // The paragraph mark carries the block's own character format (the height of an empty line).
        charProperties(block.charFormat());
        m_out += ' ';
    }

    void charProperties(const QTextCharFormat& format) {
        const QString family = DocumentFormats::fontFamily(format, m_doc);
        // Sizes go out in rounded half points, e.g. 10.5 pt gives \fs21.
        m_out += "\\f" + QByteArray::number(fontIndex(family));
        m_out += "\\fs" + QByteArray::number(std::lround(DocumentFormats::fontPointSize(format, m_doc) * 2));
        // DemiBold and heavier weights all become \b.
        if (format.fontWeight() >= QFont::DemiBold)
            m_out += "\\b";
        if (format.fontItalic())
            m_out += "\\i";
        if (format.fontUnderline())
            m_out += "\\ul";
        if (format.fontStrikeOut())
            m_out += "\\strike";
        // Index 0 means no foreground brush, so no \cf is written.
        if (const int color = colorIndex(format))
            m_out += "\\cf" + QByteArray::number(color);
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            m_out += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            m_out += "\\sub";
        m_out += DocumentFormats::isCjkFontName(family) ? "\\uc2" : "\\uc1";
    }

    void text(const QString& text, const QTextCharFormat& format) {
        const bool cjk = DocumentFormats::isCjkFontName(DocumentFormats::fontFamily(format, m_doc));
        for (const QChar c : text)
            escapeChar(c, cjk ? 2 : 1, cjk);
    }

    // Writes a lower-case hex escape, e.g. the byte 0xB9 gives \'b9.
    void hexByte(char b) {
        static const char digits[] = "0123456789abcdef";
        const auto u = uchar(b);
        m_out += "\\'";
        m_out += digits[u >> 4];
        m_out += digits[u & 15];
    }

    // fallbackBytes must match the \ucN in effect.
    void escapeChar(QChar c, int fallbackBytes, bool gb2312Fallback) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            m_out += "\\\\";
            return;
        case '{':
            m_out += "\\{";
            return;
        case '}':
            m_out += "\\}";
            return;
        case '\t':
            m_out += "\\tab ";
            return;
        case '\n':
        case 0x2028:
        case 0x2029:
            m_out += "\\line ";
            return;
        case 0xA0:
            m_out += "\\~";
            return;
        default:
            break;
        }
        // Printable ASCII is written as is.
        if (u >= 0x20 && u < 0x7F) {
            m_out += char(u);
            return;
        }
        // Other control characters are dropped; tab and line breaks were handled above.
        if (u < 0x20)
            return;
        m_out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u));
        std::optional<QByteArray> fallback;
        if (gb2312Fallback && !c.isSurrogate())
            fallback = m_gb2312.encode(QString(c));
        if (fallback && fallback->size() == fallbackBytes) {
            for (const char b : *fallback)
                hexByte(b);
        } else {
            m_out += QByteArray(fallbackBytes, '?');
        }
    }

    void picture(const QTextImageFormat& format) {
        // An image that yields no PNG bytes is left out.
        const DocumentFormats::Png png = DocumentFormats::png(m_doc, format.name());
        if (png.bytes.isEmpty())
            return;
        const QSizeF shown = DocumentFormats::displaySize(format, png.pixels);
        // \picw/\pich give the image's pixel size; the goal values give the displayed size in
        // twips.
        m_out += "{\\pict\\pngblip\\picw" + QByteArray::number(png.pixels.width()) + "\\pich" +
                 QByteArray::number(png.pixels.height()) + "\\picwgoal" +
                 QByteArray::number(twips(shown.width())) + "\\pichgoal" +
                 QByteArray::number(twips(shown.height())) + "\n";
        const QByteArray hex = png.bytes.toHex();
        // Hex data is split into lines of 128 characters; readers ignore line breaks inside
        // picture data.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            m_out += hex.mid(i, 128) + '\n';
        m_out += '}';
    }

    const QTextDocument& m_doc;
    CharsetCodec m_gb2312;
    CharsetCodec m_gb18030;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    QByteArray m_out;
};
} // namespace

// A new Writer for each call, so tables never carry over between documents.
QByteArray RtfWriter::write(const QTextDocument& document, const PageSetup& page) {
    return Writer(document).run(page);
}

// The whole RTF text is built in memory first and then handed to AtomicFile::write; a non-empty
// reason becomes a RichTextError with the path.
void RtfWriter::writeFile(const QString& path, const QTextDocument& document, const PageSetup& page) {
    const QString reason = AtomicFile::write(path, write(document, page));
    if (!reason.isEmpty())
        throw RichTextError(QObject::tr("无法保存 RTF 文件 %1：%2").arg(path, reason));
}
