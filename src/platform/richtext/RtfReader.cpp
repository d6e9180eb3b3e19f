/*
 * Parses RTF bytes into a list of paragraphs, each holding formatted text runs and inline images,
 * and then loads that list into a QTextDocument. Parser::run reads the input one byte at a time.
 * Braces push and pop a stack of Group states, so character, paragraph and destination settings
 * are scoped by nesting. Backslashes go through control and keyword, and other bytes go through
 * byte, which routes them by the current destination. Text bytes wait in m_bytes until a
 * formatting change or paragraph end, when flushText decodes them in the current font's charset.
 * run must complete before build, and read calls them in that order and then copies the collected
 * page settings.
 */
#include "platform/richtext/RtfReader.h"

#include "platform/imaging/PictureBytes.h"
#include "platform/richtext/AtomicFile.h"
#include "platform/richtext/CharsetCodec.h"
#include "platform/richtext/RichTextError.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {
QString tr(const char* text) {
    return QObject::tr(text);
}

// Where the bytes and keywords of the current group go; a new group starts with its parent's
// destination.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

// A font of -1 means the \deff font; halfPoints 24 is 12 pt; color is an index into the colour
// table, where 0 usually gives no colour.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    // lineSpacing follows \sl: positive is a minimum, negative is an exact height, and with
    // lineMultiple it is a multiple of 240.
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
    int lineSpacing = 0;
    bool lineMultiple = false;
};

struct Group {
    Dest dest = Dest::Text;
    CharState chars;
    ParaState para;
    int uc = 1;
};

struct Font {
    QString name;
    // codecNameForCharset has no case for 1, so a font without \fcharset decodes with the
    // document's \ansicpg.
    int charset = 1;
};

struct Picture {
    bool supported = false;
    // picw/pich are the picture's own size, the goal sizes are in twips, and the scales are
    // percentages.
    int width = 0, height = 0, goalWidth = 0, goalHeight = 0;
    int scaleX = 100, scaleY = 100;
    // Hex digits gathered from the picture text; finishPicture uses binary instead whenever \bin
    // supplied any bytes.
    QByteArray hex;
    QByteArray binary;
};

struct Item {
    QString text;
    QTextCharFormat format; // an image format for pictures
};

struct Paragraph {
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    std::vector<Item> items;
};

// Any other positive code page becomes "CP" plus its number, e.g. 1251 gives "CP1251"; zero or
// negative gives CP1252.
QByteArray codecNameForCodePage(int codePage) {
    switch (codePage) {
    case 936:
        return "GB18030";
    case 950:
        return "BIG5";
    case 932:
        return "SHIFT_JIS";
    case 949:
        return "CP949";
    case 65001:
        return "UTF-8";
    default:
        return codePage > 0 ? "CP" + QByteArray::number(codePage) : QByteArray("CP1252");
    }
}

// Charsets not listed, including the Font default of 1, follow the ANSI code page; a listed
// charset wins over \ansicpg, e.g. 134 is GB18030 even under \ansicpg1252.
QByteArray codecNameForCharset(int charset, int ansiCodePage) {
    switch (charset) {
    case 0:
    case 2:
        return "CP1252";
    case 134:
        return "GB18030";
    case 136:
        return "BIG5";
    case 128:
        return "SHIFT_JIS";
    case 129:
        return "CP949";
    case 161:
        return "CP1253";
    case 162:
        return "CP1254";
    case 177:
        return "CP1255";
    case 178:
        return "CP1256";
    case 186:
        return "CP1257";
    case 204:
        return "CP1251";
    case 222:
        return "CP874";
    case 238:
        return "CP1250";
    default:
        return codecNameForCodePage(ansiCodePage);
    }
}

// Destinations whose content is not document text.
const QSet<QByteArray>& skippedDestinations() {
    // Built once; keyword marks a matching group as Dest::Skip whether or not \* preceded the
    // word.
    static const QSet<QByteArray> names = {"stylesheet",   "info",
                                           "header",       "headerl",
                                           "headerr",      "headerf",
                                           "footer",       "footerl",
                                           "footerr",      "footerf",
                                           "footnote",     "nonshppict",
                                           "xe",           "tc",
                                           "txe",          "rxe",
                                           "themedata",    "colorschememapping",
                                           "latentstyles", "datastore",
                                           "xmlnstbl",     "rsidtbl",
                                           "generator",    "revtbl",
                                           "listtable",    "listoverridetable",
                                           "pgdsctbl",     "fldinst",
                                           "bkmkstart",    "bkmkend",
                                           "template",     "objdata",
                                           "objclass",     "author",
                                           "operator",     "title",
                                           "subject",      "keywords",
                                           "comment",      "doccomm",
                                           "company",      "ftnsep",
                                           "ftnsepc",      "aftnsep",
                                           "aftnsepc",     "shpinst",
                                           "userprops",    "mmathPr",
                                           "pntxta",       "pntxtb",
                                           "annotation",   "atnid",
                                           "atnauthor",    "background",
                                           "defchp",       "defpap",
                                           "fchars",       "lchars",
                                           "wgrffmtfilter"};
    return names;
}

class Parser {
public:
    // m_data is a reference, so the byte array must outlive the parser.
    Parser(const QByteArray& data) : m_data(data) {}

    // Throws RichTextError for input without the RTF signature or nested too deeply; afterwards
    // m_paragraphs holds at least one paragraph.
    void run() {
        if (!m_data.startsWith("{\\rtf"))
            throw RichTextError(tr("不是 RTF 文档"));
        // A base group below the document group; closeGroup never pops it, so state() always has a
        // group to return.
        m_groups.push_back(Group{});
        const qsizetype n = m_data.size();
        while (m_pos < n && !m_done) {
            const char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                // Pending bytes are decoded with the outer group's font before the child group can
                // change it.
                flushText();
                m_skip = 0;
                // The size includes the base group, so at most MaxGroupDepth braces can be open at
                // once.
                if (int(m_groups.size()) > RtfReader::MaxGroupDepth)
                    throw RichTextError(tr("RTF 文档嵌套过深"));
                // The child starts as a full copy of its parent, destination included.
                m_groups.push_back(m_groups.back());
                // A \* counts only inside the group it opens, so one left over from earlier must
                // not mark this group.
                m_ignorable = false;
            } else if (c == '}') {
                ++m_pos;
                flushText();
                m_skip = 0;
                closeGroup();
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks in RTF are not text.
                ++m_pos;
            } else {
                ++m_pos;
                if (consumeSkipped())
                    continue;
                byte(c);
            }
        }
        // Input ending without its closing brace still keeps its last text.
        flushText();
        // Remaining runs become a last paragraph; an input without any \par gets one paragraph so
        // build has a block to format.
        if (!m_runs.empty() || m_paragraphs.empty())
            endParagraph();
    }

    // Loads the parsed paragraphs with undo disabled, so the load is not an undo step, and then
    // restores the previous undo setting and marks the document unmodified.
    void build(QTextDocument* document) {
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        document->clear();
        // Each picture is registered under the name its image format refers to.
        for (const auto& [name, image] : m_images)
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        bool first = true;
        for (const Paragraph& p : m_paragraphs) {
            // After clear() the document still holds one empty block; the first paragraph formats
            // it instead of inserting, which would leave an empty paragraph in front.
            if (first) {
                cursor.setBlockFormat(p.format);
                cursor.setBlockCharFormat(p.charFormat);
                first = false;
            } else {
                cursor.insertBlock(p.format, p.charFormat);
            }
            for (const Item& item : p.items) {
                if (item.format.isImageFormat())
                    cursor.insertImage(item.format.toImageFormat());
                else
                    cursor.insertText(item.text, item.format);
            }
        }
        cursor.endEditBlock();
        document->setUndoRedoEnabled(undo);
        document->setModified(false);
    }

    // Filled from \paperw, \paperh and \marg* keywords; anything the RTF does not set keeps
    // PageSetup's defaults.
    PageSetup page;

private:
    // The innermost open group.
    Group& state() { return m_groups.back(); }

    // After \uN, the next uc characters are the fallback for readers without Unicode.
    bool consumeSkipped() {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    // Ends a group and does the work its destination left pending: a picture, a font name, or the
    // document's last paragraph.
    void closeGroup() {
        if (m_groups.size() <= 1)
            return; // a stray closing brace
        // Text after the last \par of the document still forms a paragraph, with the
        // document group's properties.
        if (m_groups.size() == 2 && !m_runs.empty())
            endParagraph();
        // Copied before popping because the closed group's destination decides what follows.
        const Group closing = m_groups.back();
        m_groups.pop_back();
        if (m_groups.size() == 1)
            m_done = true; // what follows the document group is not part of the document
        // Nested groups inside \pict also have Dest::Picture, so the picture ends only with its
        // outermost group; finishPicture then drops it unless the parent is text.
        if (closing.dest == Dest::Picture && state().dest != Dest::Picture)
            finishPicture();
        if (closing.dest == Dest::FontTable) {
            // A font entry may end with its group instead of ";".
            flushFontBytes();
            // A name already stored at ";" is not overwritten by an empty one.
            if (m_fontInTable >= 0 && !m_fontName.trimmed().isEmpty())
                m_fonts[m_fontInTable].name = m_fontName.trimmed();
            m_fontName.clear();
            // The entry number survives the closing of groups inside the table and is cleared only
            // when the whole font table closes.
            if (state().dest != Dest::FontTable)
                m_fontInTable = -1;
        }
    }

    // Reads a control symbol or a control word with its optional signed number, then hands it on.
    void control() {
        const qsizetype n = m_data.size();
        ++m_pos; // the backslash
        // A backslash at the very end of the input does nothing.
        if (m_pos >= n)
            return;
        const char c = m_data[m_pos];
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            if (c == '\'') {
                // The two characters after \' are taken even when they are not hex digits; then
                // the escape yields no byte. \'b9\'fa yields two bytes that flushText later
                // decodes in the font's charset.
                const QByteArray hex = m_data.mid(m_pos, 2);
                m_pos += 2;
                // The escape is fully consumed before it may count as a fallback character.
                if (consumeSkipped())
                    return;
                bool ok = hex.size() == 2 && std::isxdigit(uchar(hex[0])) && std::isxdigit(uchar(hex[1]));
                const int value = ok ? hex.toInt(&ok, 16) : 0;
                if (ok)
                    byte(char(value));
                return;
            }
            if (c == '*') {
                // Marks the next control word as an optional destination; keyword clears the mark
                // after reading it.
                m_ignorable = true;
                return;
            }
            if (consumeSkipped())
                return;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                byte(c);
                break;
            case '~':
                unicode(0xA0);
                break;
            case '_':
                unicode(0x2011);
                break;
            // A backslash before a line break acts as \par.
            case '\r':
            case '\n':
                flushText();
                endParagraph();
                break;
            default: // \- optional hyphen, \| \: index entries
                break;
            }
            return;
        }
        const qsizetype start = m_pos;
        // At most 32 letters form the word; longer runs continue as the next word.
        while (m_pos < n && m_pos - start < 32 && std::isalpha(uchar(m_data[m_pos])))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        bool hasParam = false;
        int param = 0;
        if (m_pos < n && (m_data[m_pos] == '-' || std::isdigit(uchar(m_data[m_pos])))) {
            const qsizetype numberStart = m_pos;
            ++m_pos;
            // The sign or first digit plus up to ten digits are read.
            while (m_pos < n && m_pos - numberStart < 11 && std::isdigit(uchar(m_data[m_pos])))
                ++m_pos;
            bool ok = false;
            // A bare "-" or a number too large for int fails toInt, so the keyword acts as if it
            // had no parameter.
            param = m_data.mid(numberStart, m_pos - numberStart).toInt(&ok);
            hasParam = ok;
        }
        // One space after a control word is its delimiter and not text.
        if (m_pos < n && m_data[m_pos] == ' ')
            ++m_pos;
        if (word == "bin") {
            // Raw bytes follow; they are data, never control words.
            const qsizetype length = std::clamp<qsizetype>(hasParam ? param : 0, 0, n - m_pos);
            if (state().dest == Dest::Picture)
                m_picture.binary += m_data.mid(m_pos, length);
            m_pos += length;
            return;
        }
        // A whole control word also counts as one fallback character.
        if (consumeSkipped())
            return;
        keyword(word, hasParam, param);
    }

    // Applies one control word to the innermost group, the tables or the page settings, depending
    // on the destination.
    void keyword(const QByteArray& word, bool hasParam, int param) {
        Group& g = state();
        // \* applies only to this word.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        // Inside a skipped group no keyword has any effect, not even a destination word.
        if (g.dest == Dest::Skip)
            return;
        if (word != "u" && word != "uc")
            flushText();
        // Without a number, \b and \b1 switch on, and \b0 switches off.
        const int value = hasParam ? param : 1;
        const bool on = !hasParam || param != 0;

        // Destinations.
        if (word == "fonttbl") {
            // Entries nested in the table inherit this destination.
            g.dest = Dest::FontTable;
            return;
        }
        if (word == "colortbl") {
            g.dest = Dest::ColorTable;
            // A second colour table replaces the first.
            m_colors.clear();
            m_color = QColor(0, 0, 0);
            m_colorSet = false;
            return;
        }
        if (word == "pict") {
            g.dest = Dest::Picture;
            m_picture = Picture{};
            return;
        }
        // The \pict inside \shppict is read, while \nonshppict is skipped, so a picture given in
        // both forms appears once.
        if (word == "shppict")
            return; // the picture inside is the one to show
        if (skippedDestinations().contains(word)) {
            // For example {\info ...} or {\*\generator ...}.
            g.dest = Dest::Skip;
            return;
        }

        switch (g.dest) {
        case Dest::FontTable:
            if (word == "f") {
                // A font number seen twice keeps only its later entry.
                m_fontInTable = param;
                m_fonts[param] = Font{};
                m_fontName.clear();
            } else if (word == "fcharset" && m_fontInTable >= 0) {
                m_fonts[m_fontInTable].charset = param;
            } else if (word == "u" && hasParam) {
                unicode(char16_t(param));
                m_skip = g.uc;
            } else if (ignorable) {
                g.dest = Dest::Skip;
            }
            return;
        case Dest::ColorTable:
            if (word == "red" || word == "green" || word == "blue") {
                // Colour components are clamped to 0–255.
                const int component = qBound(0, param, 255);
                if (word == "red")
                    m_color.setRed(component);
                else if (word == "green")
                    m_color.setGreen(component);
                else
                    m_color.setBlue(component);
                m_colorSet = true;
            }
            return;
        // Only PNG and JPEG mark a picture as usable; other formats still gather data, which
        // finishPicture then discards. Unknown optional groups are skipped so their hex digits
        // stay out of the picture data.
        case Dest::Picture:
            if (word == "pngblip" || word == "jpegblip")
                m_picture.supported = true;
            else if (word == "picw")
                m_picture.width = param;
            else if (word == "pich")
                m_picture.height = param;
            else if (word == "picwgoal")
                m_picture.goalWidth = param;
            else if (word == "pichgoal")
                m_picture.goalHeight = param;
            else if (word == "picscalex")
                m_picture.scaleX = param;
            else if (word == "picscaley")
                m_picture.scaleY = param;
            else if (ignorable)
                g.dest = Dest::Skip;
            return;
        case Dest::Skip:
            return;
        case Dest::Text:
            break;
        }
        if (ignorable) {
            // An optional destination this reader does not know.
            g.dest = Dest::Skip;
            return;
        }

        CharState& ch = g.chars;
        ParaState& para = g.para;
        if (word == "ansicpg")
            m_ansiCodePage = param;
        else if (word == "deff")
            m_defaultFont = param;
        else if (word == "uc")
            g.uc = qBound(0, param, 8);
        else if (word == "u" && hasParam) {
            // A signed 16-bit value; surrogate pairs come as two of them.
            unicode(char16_t(param));
            m_skip = g.uc;
        } else if (word == "par" || word == "sect" || word == "row")
            endParagraph();
        else if (word == "line")
            unicode(0x2028);
        else if (word == "tab" || word == "cell")
            unicode('\t');
        else if (word == "emdash")
            unicode(0x2014);
        else if (word == "endash")
            unicode(0x2013);
        else if (word == "lquote")
            unicode(0x2018);
        else if (word == "rquote")
            unicode(0x2019);
        else if (word == "ldblquote")
            unicode(0x201C);
        else if (word == "rdblquote")
            unicode(0x201D);
        else if (word == "bullet")
            unicode(0x2022);
        else if (word == "plain")
            ch = CharState{};
        else if (word == "f")
            ch.font = param;
        else if (word == "fs")
            ch.halfPoints = qBound(2, value, 3276);
        else if (word == "b")
            ch.bold = on;
        else if (word == "i")
            ch.italic = on;
        else if (word == "ulnone")
            ch.underline = false;
        else if (word.startsWith("ul") && word != "ulc")
            ch.underline = on;
        else if (word == "strike")
            ch.strike = on;
        else if (word == "cf")
            ch.color = param;
        else if (word == "super")
            ch.vertical = QTextCharFormat::AlignSuperScript;
        else if (word == "sub")
            ch.vertical = QTextCharFormat::AlignSubScript;
        else if (word == "nosupersub")
            ch.vertical = QTextCharFormat::AlignNormal;
        else if (word == "pard")
            para = ParaState{};
        else if (word == "ql")
            para.align = Qt::AlignLeft;
        else if (word == "qc")
            para.align = Qt::AlignHCenter;
        else if (word == "qr")
            para.align = Qt::AlignRight;
        else if (word == "qj")
            para.align = Qt::AlignJustify;
        else if (word == "li")
            para.left = param;
        else if (word == "ri")
            para.right = param;
        else if (word == "fi")
            para.first = param;
        else if (word == "sb")
            para.before = param;
        else if (word == "sa")
            para.after = param;
        else if (word == "sl")
            para.lineSpacing = param;
        else if (word == "slmult")
            para.lineMultiple = param != 0;
        else if (word == "paperw" && param > 0)
            page.paperWidthMm = PageSetup::twipsToMm(param);
        else if (word == "paperh" && param > 0)
            page.paperHeightMm = PageSetup::twipsToMm(param);
        else if (word == "margl")
            page.leftMm = PageSetup::twipsToMm(param);
        else if (word == "margr")
            page.rightMm = PageSetup::twipsToMm(param);
        else if (word == "margt")
            page.topMm = PageSetup::twipsToMm(param);
        else if (word == "margb")
            page.bottomMm = PageSetup::twipsToMm(param);
    }

    // Routes one plain or escaped byte by destination: text bytes wait for decoding, font bytes
    // build a name, colour and picture tables read only what they need.
    void byte(char c) {
        switch (state().dest) {
        case Dest::Text:
            m_bytes += c;
            return;
        case Dest::FontTable:
            // The name's bytes are decoded only now, in the charset of this entry, because
            // \fcharset comes before the name.
            if (c == ';') {
                flushFontBytes();
                if (m_fontInTable >= 0)
                    m_fonts[m_fontInTable].name = m_fontName.trimmed();
                m_fontName.clear();
            } else {
                m_fontBytes += c;
            }
            return;
        case Dest::ColorTable:
            if (c == ';') {
                // An entry without components is stored as an invalid colour, so
                // "{\colortbl;\red255\green0\blue0;}" gives [no colour, red].
                m_colors.push_back(m_colorSet ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
            }
            return;
        case Dest::Picture:
            // Only hex digits are kept, so line breaks and spaces inside picture data are dropped.
            if (std::isxdigit(uchar(c)))
                m_picture.hex += c;
            return;
        case Dest::Skip:
            return;
        }
    }

    // Adds one UTF-16 code unit; a zero value is dropped.
    void unicode(char16_t u) {
        if (u == 0)
            return;
        if (state().dest == Dest::FontTable) {
            flushFontBytes();
            m_fontName += QChar(u);
            return;
        }
        // The colour table, pictures and skipped groups take no characters.
        if (state().dest != Dest::Text)
            return;
        flushText();
        appendText(QString(QChar(u)));
    }

    // One codec per name, created on first use; unique_ptr keeps the returned reference valid as
    // the map grows.
    CharsetCodec& codec(const QByteArray& name) {
        auto& slot = m_codecs[name];
        if (!slot)
            slot = std::make_unique<CharsetCodec>(name);
        return *slot;
    }

    int fontCharset(int font) const {
        const auto it = m_fonts.find(font);
        // An unknown font gives charset 1, which means the ANSI code page.
        return it == m_fonts.end() ? 1 : it->second.charset;
    }

    void flushFontBytes() {
        if (m_fontBytes.isEmpty())
            return;
        m_fontName +=
            codec(codecNameForCharset(fontCharset(m_fontInTable), m_ansiCodePage)).decode(m_fontBytes);
        m_fontBytes.clear();
    }

    void flushText() {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        // Font -1 means the \deff font, or font 0 when \deff is absent.
        const int font = state().chars.font >= 0 ? state().chars.font : m_defaultFont;
        appendText(codec(codecNameForCharset(fontCharset(font), m_ansiCodePage)).decode(bytes));
    }

    // Sets the size always and each other property only when it differs from the default, so runs
    // compare equal whenever their RTF state matches. For example, \fs21 gives 10.5 pt.
    QTextCharFormat charFormat(const CharState& ch) const {
        QTextCharFormat f;
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        if (const auto it = m_fonts.find(font); it != m_fonts.end() && !it->second.name.isEmpty())
            f.setFontFamilies({it->second.name});
        f.setFontPointSize(ch.halfPoints / 2.0);
        if (ch.bold)
            f.setFontWeight(QFont::Bold);
        if (ch.italic)
            f.setFontItalic(true);
        if (ch.underline)
            f.setFontUnderline(true);
        if (ch.strike)
            f.setFontStrikeOut(true);
        // Entry 0 of the colour table is normally the automatic colour (an empty entry).
        if (ch.color >= 0 && ch.color < int(m_colors.size()) && m_colors[size_t(ch.color)].isValid())
            f.setForeground(m_colors[size_t(ch.color)]);
        // Normal vertical alignment is left unset for the same reason.
        if (ch.vertical != QTextCharFormat::AlignNormal)
            f.setVerticalAlignment(ch.vertical);
        return f;
    }

    void appendText(const QString& text) {
        const QTextCharFormat format = charFormat(state().chars);
        // Text joins the previous run when the formats are equal; an image run never takes text.
        if (!m_runs.empty() && !m_runs.back().format.isImageFormat() && m_runs.back().format == format)
            m_runs.back().text += text;
        else
            m_runs.push_back(Item{text, format});
    }

    // Turns the finished \pict into an image resource and an inline image run, unless it is
    // unsupported, undecodable or not in text.
    void finishPicture() {
        const Picture p = m_picture;
        m_picture = Picture{};
        if (!p.supported || state().dest != Dest::Text)
            return;
        // Bytes from \bin win; otherwise the hex digits are decoded.
        const QByteArray data = p.binary.isEmpty() ? QByteArray::fromHex(p.hex) : p.binary;
        const QImage image = PictureBytes::decode(data);
        if (image.isNull())
            return; // an unreadable picture is left out, the text stays
        // Names count up from 1 by the images kept so far: rtfpicture1.png, rtfpicture2.png and so
        // on.
        const QString name = QStringLiteral("rtfpicture%1.png").arg(m_images.size() + 1);
        m_images[name] = image;
        QTextImageFormat format;
        format.setName(name);
        // \picwgoal/\pichgoal is the shown size in twips.
        const double w = p.goalWidth > 0 ? p.goalWidth / PageSetup::TwipsPerPixel : image.width();
        const double h = p.goalHeight > 0 ? p.goalHeight / PageSetup::TwipsPerPixel : image.height();
        // The scales are percentages, so \picscalex50 halves the width derived above.
        format.setWidth(w * p.scaleX / 100.0);
        format.setHeight(h * p.scaleY / 100.0);
        format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
        // The object replacement character is how QTextDocument holds an inline image.
        m_runs.push_back(Item{QString(QChar::ObjectReplacementCharacter), format});
    }

    // Builds a block format from the paragraph state and moves the current runs into a new
    // paragraph; \par inside a skipped or table group does nothing.
    void endParagraph() {
        if (state().dest != Dest::Text && !m_groups.empty())
            return;
        const ParaState& para = state().para;
        Paragraph p;
        p.format.setAlignment(para.align);
        // Indents and spacing in twips become pixels.
        const auto pixels = [](int twips) { return twips / PageSetup::TwipsPerPixel; };
        if (para.left)
            p.format.setLeftMargin(pixels(para.left));
        if (para.right)
            p.format.setRightMargin(pixels(para.right));
        if (para.first)
            p.format.setTextIndent(pixels(para.first));
        if (para.before)
            p.format.setTopMargin(pixels(para.before));
        if (para.after)
            p.format.setBottomMargin(pixels(para.after));
        // \sl360\slmult1 gives 360 × 100 / 240 = 150 % proportional height; \sl360 alone is a
        // minimum height, and \sl-360 is an exact height.
        if (para.lineSpacing > 0 && para.lineMultiple)
            p.format.setLineHeight(para.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (para.lineSpacing > 0)
            p.format.setLineHeight(pixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
        else if (para.lineSpacing < 0)
            p.format.setLineHeight(pixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);
        // The paragraph mark's format, which build uses as the block's character format.
        p.charFormat = charFormat(state().chars);
        // clear() leaves the moved-from vector empty, ready for the next paragraph.
        p.items = std::move(m_runs);
        m_runs.clear();
        m_paragraphs.push_back(std::move(p));
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    std::vector<Group> m_groups;
    bool m_ignorable = false;
    bool m_done = false;
    int m_skip = 0;
    // Used until \ansicpg sets it.
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    std::map<int, Font> m_fonts;
    // Number of the font table entry being read, or -1 outside the table.
    int m_fontInTable = -1;
    // The decoded part of the current font name.
    QString m_fontName;
    // Raw name bytes not decoded yet.
    QByteArray m_fontBytes;
    std::vector<QColor> m_colors;
    // The colour table entry being built from \red, \green and \blue.
    QColor m_color;
    // Whether the entry has any component; if not, it is stored as "no colour".
    bool m_colorSet = false;
    Picture m_picture;
    // Raw text bytes in the current format, not decoded yet.
    QByteArray m_bytes;
    // Runs of the paragraph being read.
    std::vector<Item> m_runs;
    std::vector<Paragraph> m_paragraphs;
    // Images by resource name.
    std::map<QString, QImage> m_images;
    std::map<QByteArray, std::unique_ptr<CharsetCodec>> m_codecs;
};
} // namespace

// The size check comes before parsing, and the document is touched only in build after run
// succeeds, so a thrown error leaves it as it was.
void RtfReader::read(const QByteArray& rtf, QTextDocument* document, PageSetup* page) {
    if (rtf.size() > MaxFileSize)
        throw RichTextError(tr("RTF 文件过大"));
    Parser parser(rtf);
    parser.run();
    parser.build(document);
    // Page settings are copied only when the caller passes a target.
    if (page)
        *page = parser.page;
}

// Reads at most MaxFileSize bytes; a non-empty reason from AtomicFile::read is treated as failure
// and reported with the path.
void RtfReader::readFile(const QString& path, QTextDocument* document, PageSetup* page) {
    QByteArray bytes;
    const QString reason = AtomicFile::read(path, MaxFileSize, bytes);
    if (!reason.isEmpty())
        throw RichTextError(tr("无法打开 RTF 文件 %1：%2").arg(path, reason));
    read(bytes, document, page);
}
