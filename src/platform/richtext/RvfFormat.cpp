/*
 * Stores a QTextDocument and its page setup in a checked binary file and rebuilds the document
 * from such a file. save serialises the page setup, default font, root frame format, pictures,
 * list formats and blocks with their runs into a QDataStream payload, then puts the magic,
 * version, payload length and SHA-256 in front of it. load checks that header, parses the whole
 * payload into local values through Reader, which throws on any truncated or out-of-range value,
 * and only then clears and refills the document. Both directions must keep exactly the same field
 * order. saveFile and loadFile add atomic file access and turn I/O failures into RichTextError.
 */
#include "platform/richtext/RvfFormat.h"

#include "platform/imaging/PictureBytes.h"
#include "platform/richtext/AtomicFile.h"
#include "platform/richtext/DocumentFormats.h"
#include "platform/richtext/RichTextError.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextList>
#include <QUrl>
#include <cmath>
#include <map>
#include <vector>

namespace {
const QByteArray Magic = QByteArrayLiteral("QUIRERVF");
// Magic (8) + quint32 version (4) + quint64 payload length (8) + SHA-256 (32) = 52, so the payload
// starts at byte 52.
constexpr int HeaderSize = 8 + 4 + 8 + 32;
// Writer and reader pin the same stream version, so doubles, QString and QColor keep one byte
// encoding.
constexpr auto StreamVersion = QDataStream::Qt_6_4;

// These tag numbers are stored in files, so existing values must never be renumbered. The reader
// rejects any tag it does not list.
enum class Kind : quint8 {
    Bool = 1,
    Int = 2,
    Double = 3,
    String = 4,
    StringList = 5,
    Color = 6,
    Brush = 7,
    Pen = 8,
    Length = 9,
    LengthList = 10,
    LongLong = 11,
    UInt = 12
};

QString tr(const char* text) {
    return QObject::tr(text);
}

// Throws a RichTextError and never returns, so each check that calls it stops all reading at that
// point.
[[noreturn]] void fail(const QString& reason) {
    throw RichTextError(tr("无法打开文档：%1").arg(reason));
}

// Only the style and colour of a brush are written. Gradient, texture or transformed brushes could
// not be rebuilt from them, so they are not stored. The reader enforces the same DiagCrossPattern
// bound.
bool storableBrush(const QBrush& brush) {
    return brush.style() <= Qt::DiagCrossPattern && brush.transform().isIdentity();
}

void writeLength(QDataStream& out, const QTextLength& length) {
    out << quint8(length.type()) << length.rawValue();
}

// Works in two passes: it first filters the properties, then writes the count, then the entries.
// This is because the count must come before the entries and must equal the number actually
// written.
void writeFormat(QDataStream& out, const QTextFormat& format) {
    QMap<int, QVariant> properties = format.properties();
    properties.remove(QTextFormat::ObjectIndex); // object numbers are per document; lists are stored apart
    std::vector<std::pair<int, QVariant>> kept;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant& v = it.value();
        const int type = v.typeId();
        const bool known = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::Double ||
                           type == QMetaType::QString || type == QMetaType::QStringList ||
                           type == QMetaType::QColor || type == QMetaType::LongLong ||
                           type == QMetaType::UInt ||
                           (type == QMetaType::QBrush && storableBrush(v.value<QBrush>())) ||
                           (type == QMetaType::QPen && storableBrush(v.value<QPen>().brush())) ||
                           type == qMetaTypeId<QTextLength>() || type == qMetaTypeId<QList<QTextLength>>();
        // Properties of any other type are dropped silently, so the document keeps its text but
        // loses such a property on the round trip.
        if (known)
            kept.emplace_back(it.key(), v);
    }
    out << quint32(kept.size());
    for (const auto& [id, v] : kept) {
        out << qint32(id);
        const int type = v.typeId();
        switch (type) {
        case QMetaType::Bool:
            out << quint8(Kind::Bool) << v.toBool();
            break;
        case QMetaType::Int:
            out << quint8(Kind::Int) << qint32(v.toInt());
            break;
        case QMetaType::UInt:
            out << quint8(Kind::UInt) << quint32(v.toUInt());
            break;
        case QMetaType::LongLong:
            out << quint8(Kind::LongLong) << qint64(v.toLongLong());
            break;
        case QMetaType::Double:
            out << quint8(Kind::Double) << v.toDouble();
            break;
        case QMetaType::QString:
            out << quint8(Kind::String) << v.toString();
            break;
        case QMetaType::QStringList:
            out << quint8(Kind::StringList) << v.toStringList();
            break;
        case QMetaType::QColor:
            out << quint8(Kind::Color) << v.value<QColor>();
            break;
        case QMetaType::QBrush: {
            const QBrush brush = v.value<QBrush>();
            out << quint8(Kind::Brush) << quint8(brush.style()) << brush.color();
            break;
        }
        case QMetaType::QPen: {
            const QPen pen = v.value<QPen>();
            out << quint8(Kind::Pen) << quint8(pen.style()) << pen.widthF() << pen.color()
                << quint8(pen.capStyle()) << quint8(pen.joinStyle()) << pen.isCosmetic();
            break;
        }
        // Only the two QTextLength types reach this branch, because the known filter admits
        // nothing else unnamed above.
        default:
            if (type == qMetaTypeId<QTextLength>()) {
                out << quint8(Kind::Length);
                writeLength(out, v.value<QTextLength>());
            } else {
                const auto lengths = v.value<QList<QTextLength>>();
                out << quint8(Kind::LengthList) << quint32(lengths.size());
                for (const QTextLength& length : lengths)
                    writeLength(out, length);
            }
        }
    }
}

// Reading: every count is checked against the bytes left, so that a damaged count cannot make
// the reader allocate or loop far beyond the file.
class Reader {
public:
    // The QBuffer points at the caller's payload without owning it, so the payload must outlive
    // the Reader. It is only ever opened read-only.
    explicit Reader(const QByteArray& payload) : m_buffer(const_cast<QByteArray*>(&payload)) {
        m_buffer.open(QIODevice::ReadOnly);
        m_in.setDevice(&m_buffer);
        m_in.setVersion(StreamVersion);
    }

    // Checks the stream status after every read, so a payload that ends mid-value throws at once
    // instead of yielding zero values.
    template <typename T> T value() {
        T v{};
        m_in >> v;
        check();
        return v;
    }

    // Rejects a count that could not fit even with minimal entries. For example, a block count of
    // 1000 at 16 bytes each needs at least 16000 bytes left. Callers pass the smallest encoding of
    // one entry: 5 for a property (id + kind), 4 for a string's length prefix, 9 for a length
    // (type byte + double).
    quint32 count(int minBytesEach) {
        const quint32 n = value<quint32>();
        if (qint64(n) * minBytesEach > m_buffer.bytesAvailable())
            fail(tr("文档已损坏（数量超出文件长度）"));
        return n;
    }

    QTextLength length() {
        const quint8 type = value<quint8>();
        const double raw = value<double>();
        // PercentageLength is the highest QTextLength::Type, so larger bytes cannot name a valid
        // type.
        if (type > QTextLength::PercentageLength)
            fail(tr("文档已损坏（长度类型未知）"));
        return QTextLength(QTextLength::Type(type), raw);
    }

    QMap<int, QVariant> format() {
        QMap<int, QVariant> properties;
        const quint32 n = count(5);
        for (quint32 i = 0; i < n; ++i) {
            const qint32 id = value<qint32>();
            // The writer never stores ObjectIndex, so an entry with that id can only come from
            // damage.
            if (id == QTextFormat::ObjectIndex)
                fail(tr("文档已损坏（格式属性无效）"));
            const auto kind = Kind(value<quint8>());
            QVariant v;
            switch (kind) {
            case Kind::Bool:
                v = value<bool>();
                break;
            case Kind::Int:
                v = int(value<qint32>());
                break;
            case Kind::UInt:
                v = uint(value<quint32>());
                break;
            case Kind::LongLong:
                v = qlonglong(value<qint64>());
                break;
            case Kind::Double:
                v = value<double>();
                break;
            case Kind::String:
                v = value<QString>();
                break;
            case Kind::StringList: {
                QStringList list;
                const quint32 m = count(4);
                for (quint32 k = 0; k < m; ++k)
                    list << value<QString>();
                v = list;
                break;
            }
            case Kind::Color:
                v = value<QColor>();
                break;
            case Kind::Brush: {
                const quint8 style = value<quint8>();
                const QColor color = value<QColor>();
                if (style > Qt::DiagCrossPattern)
                    fail(tr("文档已损坏（画刷无效）"));
                v = QBrush(color, Qt::BrushStyle(style));
                break;
            }
            case Kind::Pen: {
                const quint8 style = value<quint8>();
                const double width = value<double>();
                const QColor color = value<QColor>();
                const quint8 cap = value<quint8>();
                const quint8 join = value<quint8>();
                const bool cosmetic = value<bool>();
                // Cap and join bytes are cast as read. Only the style is range-checked, against
                // the last PenStyle.
                if (style > Qt::CustomDashLine)
                    fail(tr("文档已损坏（画笔无效）"));
                QPen pen(QBrush(color), width, Qt::PenStyle(style), Qt::PenCapStyle(cap),
                         Qt::PenJoinStyle(join));
                pen.setCosmetic(cosmetic);
                v = pen;
                break;
            }
            case Kind::Length:
                v = QVariant::fromValue(length());
                break;
            case Kind::LengthList: {
                QList<QTextLength> lengths;
                const quint32 m = count(9);
                for (quint32 k = 0; k < m; ++k)
                    lengths << length();
                v = QVariant::fromValue(lengths);
                break;
            }
            default:
                fail(tr("文档已损坏（未知的格式值）"));
            }
            // A repeated id replaces the earlier value, so the last one wins.
            properties.insert(id, v);
        }
        return properties;
    }

    // load uses this to reject bytes left over after the last block.
    bool atEnd() const { return m_buffer.atEnd(); }

private:
    void check() {
        if (m_in.status() != QDataStream::Ok)
            fail(tr("文档已损坏（内容不完整）"));
    }

    QBuffer m_buffer;
    QDataStream m_in;
};

// F sets the format type through its constructor. The properties are then copied over it one by
// one.
template <typename F> F formatFrom(const QMap<int, QVariant>& properties) {
    F format;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        format.setProperty(it.key(), it.value());
    return format;
}

// One fragment as read back: its text and character format, inserted later in file order.
struct Run {
    QString text;
    QTextCharFormat format;
};
// list is an index into the stored list formats; -1 means the block belongs to no list.
struct Block {
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    qint32 list = -1;
    std::vector<Run> runs;
};
} // namespace

// The payload stream lives in an inner scope, so it is finished before the payload's size and hash
// are taken below.
QByteArray RvfFormat::save(const QTextDocument& document, const PageSetup& page) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << page.paperWidthMm << page.paperHeightMm << page.leftMm << page.topMm << page.rightMm
            << page.bottomMm;
        out << document.defaultFont().toString() << document.indentWidth();
        writeFormat(out, document.rootFrame()->frameFormat());

        // Pictures first, each once, in order of appearance.
        QStringList names;
        // Numbers each QTextList by first appearance. Blocks then refer to their list by this
        // index instead of by pointer.
        QHash<QTextList*, int> lists;
        QList<QTextList*> listOrder;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (QTextList* list = block.textList(); list && !lists.contains(list)) {
                lists.insert(list, int(listOrder.size()));
                listOrder << list;
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                    names << format.toImageFormat().name();
            }
        }
        out << quint32(names.size());
        for (const QString& name : names) {
            // Each picture name is written once, followed by the PNG bytes that DocumentFormats
            // produces for that resource.
            out << name << DocumentFormats::png(document, name).bytes;
        }
        out << quint32(listOrder.size());
        for (QTextList* list : listOrder)
            writeFormat(out, list->format());

        // A QTextDocument always has at least one block. load relies on that and rejects a count
        // of zero.
        out << quint32(document.blockCount());
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            writeFormat(out, block.blockFormat());
            writeFormat(out, block.charFormat());
            out << qint32(block.textList() ? lists.value(block.textList()) : -1);
            // Runs are counted in a separate pass because the count must precede them in the
            // stream.
            quint32 runs = 0;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                ++runs;
            out << runs;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                out << it.fragment().text();
                writeFormat(out, it.fragment().charFormat());
            }
        }
    }
    // The header is appended after the magic through a QDataStream, so version and length are
    // big-endian. writeRawData stores the 32 hash bytes without a length prefix.
    QByteArray bytes = Magic;
    QDataStream header(&bytes, QIODevice::Append);
    header << Version << quint64(payload.size());
    header.writeRawData(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).constData(), 32);
    bytes.append(payload);
    return bytes;
}

namespace {
// Larger than any paper a printer takes (A0 is 1189 mm); beyond it a value is damage, and NaN or
// infinities would reach the layout and the printer.
constexpr double MaxPaperMm = 5000;

// Paper sides must be finite and between 1 and 5000 mm. Each margin must lie between 0 and its
// paper side, and opposite margins must leave room: on 210 mm paper, left 105 plus right 105 is
// rejected.
bool sensible(const PageSetup& s) {
    const auto within = [](double v, double low, double high) {
        return std::isfinite(v) && v >= low && v <= high;
    };
    return within(s.paperWidthMm, 1, MaxPaperMm) && within(s.paperHeightMm, 1, MaxPaperMm) &&
           within(s.leftMm, 0, s.paperWidthMm) && within(s.rightMm, 0, s.paperWidthMm) &&
           within(s.topMm, 0, s.paperHeightMm) && within(s.bottomMm, 0, s.paperHeightMm) &&
           s.leftMm + s.rightMm < s.paperWidthMm && s.topMm + s.bottomMm < s.paperHeightMm;
}
} // namespace

// Checks run from cheapest to costliest: size, magic, version, declared length, hash, and then
// full parsing. The document is touched only after all of them pass.
void RvfFormat::load(const QByteArray& bytes, QTextDocument* document, PageSetup* page) {
    if (bytes.size() > MaxFileSize)
        fail(tr("文件过大"));
    if (bytes.size() < HeaderSize || !bytes.startsWith(Magic))
        fail(tr("不是思笺文档（文件头不符）"));
    // Bytes 8 to 19 hold the quint32 version and the quint64 length. QDataStream reads them
    // big-endian, as save wrote them.
    QDataStream header(bytes.mid(8, 12));
    quint32 version = 0;
    quint64 length = 0;
    header >> version >> length;
    if (version != Version)
        fail(tr("文档版本 %1 不受支持").arg(version));
    // For a 1052-byte file, the stored length must be exactly 1000, so a cut-off or extended file
    // fails here.
    if (length != quint64(bytes.size() - HeaderSize))
        fail(tr("文档已损坏（长度不符，文件可能不完整）"));
    const QByteArray payload = bytes.mid(HeaderSize);
    // Bytes 20 to 51 hold the SHA-256 the writer computed over the same payload bytes.
    if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != bytes.mid(20, 32))
        fail(tr("文档已损坏（校验不符）"));

    // Read everything before touching the document.
    Reader in(payload);
    PageSetup setup;
    setup.paperWidthMm = in.value<double>();
    setup.paperHeightMm = in.value<double>();
    setup.leftMm = in.value<double>();
    setup.topMm = in.value<double>();
    setup.rightMm = in.value<double>();
    setup.bottomMm = in.value<double>();
    if (!sensible(setup))
        fail(tr("文档已损坏（页面设置无效）"));
    const QString fontText = in.value<QString>();
    const double indentWidth = in.value<double>();
    // The indent width is held to the same finite, non-negative, 5000-mm bound as the paper.
    if (!std::isfinite(indentWidth) || indentWidth < 0 || indentWidth > MaxPaperMm)
        fail(tr("文档已损坏（缩进无效）"));
    const auto rootFrame = formatFrom<QTextFrameFormat>(in.format());
    QFont defaultFont;
    if (!defaultFont.fromString(fontText))
        fail(tr("文档已损坏（默认字体无效）"));

    std::map<QString, QImage> images;
    for (quint32 i = 0, n = in.count(8); i < n; ++i) {
        const QString name = in.value<QString>();
        const QByteArray png = in.value<QByteArray>();
        // Only data that PictureBytes identifies as PNG is decoded. An empty entry becomes a null
        // image instead of an error.
        const QImage image = png.isEmpty() || qstrcmp(PictureBytes::format(png), "png") != 0
                                 ? QImage()
                                 : PictureBytes::decode(png);
        if (!png.isEmpty() && image.isNull())
            fail(tr("文档已损坏（图片 %1 无法解码）").arg(name));
        // If a name repeats, the later picture replaces the earlier one.
        images[name] = image;
    }
    std::vector<QTextListFormat> listFormats;
    for (quint32 i = 0, n = in.count(4); i < n; ++i)
        listFormats.push_back(formatFrom<QTextListFormat>(in.format()));
    std::vector<Block> blocks;
    const quint32 blockCount = in.count(16);
    // A payload with no blocks is rejected, because rebuilding reuses the cleared document's first
    // block for the first stored block.
    if (blockCount == 0)
        fail(tr("文档已损坏（没有段落）"));
    for (quint32 i = 0; i < blockCount; ++i) {
        Block block;
        block.format = formatFrom<QTextBlockFormat>(in.format());
        block.charFormat = formatFrom<QTextCharFormat>(in.format());
        block.list = in.value<qint32>();
        // The list index must be -1 or a valid position in listFormats, since it is later used
        // directly to index the lists vector.
        if (block.list < -1 || block.list >= qint32(listFormats.size()))
            fail(tr("文档已损坏（列表编号无效）"));
        for (quint32 k = 0, n = in.count(8); k < n; ++k) {
            Run run;
            run.text = in.value<QString>();
            run.format = formatFrom<QTextCharFormat>(in.format());
            block.runs.push_back(std::move(run));
        }
        blocks.push_back(std::move(block));
    }
    if (!in.atEnd())
        fail(tr("文档已损坏（结尾有多余数据）"));
    // Every picture a run names is registered, an unknown one as empty: otherwise the document
    // would look the name up as a file on this computer.
    for (const Block& block : blocks)
        for (const Run& run : block.runs)
            if (run.format.isImageFormat())
                images.try_emplace(run.format.toImageFormat().name(), QImage());

    // Loading is not an edit the user could undo.
    const bool undo = document->isUndoRedoEnabled();
    // Undo is turned off before clear(), so neither the clearing nor the refill enters the undo
    // history. The previous setting is restored afterwards.
    document->setUndoRedoEnabled(false);
    document->clear();
    document->setDefaultFont(defaultFont);
    document->setIndentWidth(indentWidth);
    document->rootFrame()->setFrameFormat(rootFrame);
    // Picture resources are registered before any image is inserted, so every image name resolves
    // to an in-memory resource.
    for (const auto& [name, image] : images)
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    std::vector<QTextList*> lists(listFormats.size(), nullptr);
    bool first = true;
    for (const Block& block : blocks) {
        // After clear() the document already holds one empty block. Formatting it instead of
        // inserting a new one avoids an extra empty paragraph at the start.
        if (first) {
            cursor.setBlockFormat(block.format);
            cursor.setBlockCharFormat(block.charFormat);
            first = false;
        } else {
            cursor.insertBlock(block.format, block.charFormat);
        }
        // The first block of a list creates it through createList. Later blocks with the same
        // index are added to that same QTextList.
        if (block.list >= 0) {
            QTextList*& list = lists[size_t(block.list)];
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(listFormats[size_t(block.list)]);
        }
        for (const Run& run : block.runs) {
            // A run of N object-replacement characters with an image format is inserted as N
            // separate images. Text mixed with other characters goes in as ordinary text.
            const bool picture = run.format.isImageFormat() &&
                                 run.text.count(QChar::ObjectReplacementCharacter) == run.text.size();
            if (picture) {
                for (qsizetype k = 0; k < run.text.size(); ++k)
                    cursor.insertImage(run.format.toImageFormat());
            } else {
                cursor.insertText(run.text, run.format);
            }
        }
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    // A freshly loaded document counts as unchanged.
    document->setModified(false);
    if (page)
        *page = setup;
}

// AtomicFile::write reports failure by returning a non-empty reason.
void RvfFormat::saveFile(const QString& path, const QTextDocument& document, const PageSetup& page) {
    const QString reason = AtomicFile::write(path, save(document, page));
    if (!reason.isEmpty())
        throw RichTextError(tr("无法保存文档 %1：%2").arg(path, reason));
}

void RvfFormat::loadFile(const QString& path, QTextDocument* document, PageSetup* page) {
    QByteArray bytes;
    // The read is capped at MaxFileSize, the same limit load enforces on the bytes it receives.
    const QString reason = AtomicFile::read(path, MaxFileSize, bytes);
    if (!reason.isEmpty())
        throw RichTextError(tr("无法打开文档 %1：%2").arg(path, reason));
    load(bytes, document, page);
}
