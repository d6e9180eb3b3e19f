/*
 * Loads one question row and its directory names, compares and copies its editable fields by bit,
 * and writes the question into a rich-text document as a preview or as a numbered export block.
 * Both constructors go through Load, which fills the fields from TiMu and then calls LoadDirs to
 * walk JieGou upward for the directory names. The layout pieces WriteHeading, WriteValue,
 * Paragraphs and StartLayout are shared statics, and each text write sets its font through a
 * short-lived TRichViewPublic helper first. Pictures enter the document as named resources through
 * InsertImage, which keeps the surrounding text and paragraph formats. SaveAs works on stored rows
 * only and copies one under a new ID.
 */
#include "core/TTiMu.h"

#include "core/Column.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TRichViewPublic.h"
#include "platform/imaging/ImageProcessing.h"
#include "platform/richtext/PictureObjectHandler.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace {
// Headings are red in one font and values black in another, all at the same point size;
// WriteHeading and WriteValue each take their own pair from these.
const QColor kHeadingColor = Qt::red;
const QColor kValueColor = Qt::black;
const QString kHeadingFont = QStringLiteral("黑体");
const QString kValueFont = QStringLiteral("宋体");
constexpr int kFontSize = 12;

// A NULL picture column gives a null StoredPicture, which InsertImage skips and fieldValue encodes
// as empty; any other value is taken as its bytes.
StoredPicture stored(const QVariant& blob) {
    return blob.isNull() ? StoredPicture() : StoredPicture(blob.toByteArray());
}

// The font for the next text at the cursor, through a font helper bound to it.
void applyFont(QTextCursor& cursor, const QString& name, const QColor& color) {
    // The helper lives only for this call: it merges family, size and colour into the cursor's
    // format, so with no selection the next insertText writes in them.
    TRichViewPublic helper;
    helper.Init(&cursor);
    helper.ApplyFont(name, kFontSize, color);
}

// These three wrappers only forward to the public statics, so the layouts below read as short
// calls.
void heading(QTextCursor& cursor, const QString& text) {
    TTiMu::WriteHeading(cursor, text);
}

void value(QTextCursor& cursor, const QString& text) {
    TTiMu::WriteValue(cursor, text);
}

QString paragraphs(const QString& text) {
    return TTiMu::Paragraphs(text);
}
} // namespace

void TTiMu::WriteHeading(QTextCursor& cursor, const QString& text) {
    applyFont(cursor, kHeadingFont, kHeadingColor);
    cursor.insertText(text);
}

void TTiMu::WriteValue(QTextCursor& cursor, const QString& text) {
    applyFont(cursor, kValueFont, kValueColor);
    cursor.insertText(text);
}

// "\r\n" of the stored texts is one paragraph break in the document.
QString TTiMu::Paragraphs(const QString& text) {
    // Pairs are replaced first so "\r\n" becomes one break and not two, then a lone "\r" becomes a
    // break too: "a\r\nb\rc" gives "a\nb\nc", which insertText turns into three blocks.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

void TTiMu::StartLayout(QTextCursor& cursor) {
    QTextBlockFormat style;
    // Blocks that insertText starts after this one inherit the format, so the whole layout is
    // indented 20 with 200 % proportional line height.
    style.setLeftMargin(20);
    style.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(style);
}

TTiMu::TTiMu(const QString& iid) : TiMuID(iid) {
    Load(nullptr);
}

TTiMu::TTiMu(Connection& connection, const QString& iid) : TiMuID(iid) {
    Load(&connection);
}

// A null connection is the main one.
void TTiMu::Load(Connection* connection) {
    // The rowid is selected beside every column so the export can show the question's number in
    // the table.
    auto q =
        OpenQuery(QStringLiteral("select a.rowid,a.* from TiMu a where a.TiMuID = ?"), {TiMuID}, connection);
    // No row leaves every field at its default, so an unknown ID yields an empty record and no
    // error.
    if (!q->isEmpty()) {
        m_rowid = q->field(QStringLiteral("rowid")).toLongLong();
        // Several columns differ in name from their fields: JieGouID fills MuLuID, ChuCuo fills
        // Level, BeiZhu fills YuanYin and LeiXing fills PaiBan.
        MuLuID = q->text(QStringLiteral("JieGouID"));
        Description = q->text(QStringLiteral("Description"));
        Level = q->field(QStringLiteral("ChuCuo")).toInt();
        TiXing = q->text(QStringLiteral("TiXing"));
        YuanYin = q->text(QStringLiteral("BeiZhu"));
        FenShu = q->field(QStringLiteral("FenShu")).toDouble();
        Txt_TiMu = q->text(QStringLiteral("NeiRong_TiMu"));
        Txt_DaAn = q->text(QStringLiteral("NeiRong_DaAn"));
        Txt_Annex = q->text(QStringLiteral("NeiRong_Annex"));
        PaiBan = q->field(QStringLiteral("LeiXing")).toInt();
        pic_TiMu = stored(q->field(QStringLiteral("Pic_TiMu")));
        pic_DaAn = stored(q->field(QStringLiteral("Pic_DaAn")));
        pic_Annex = stored(q->field(QStringLiteral("Pic_Annex")));
    }
    // The query is released before LoadDirs opens its own queries on the same connection.
    q.reset();
    LoadDirs(connection);
}

TTiMu::Fields TTiMu::allFields() {
    // Every entry of FieldList is ORed in, so all twelve bits are set.
    Fields all;
    for (Field f : FieldList)
        all |= f;
    return all;
}

QLatin1StringView TTiMu::columnOf(Field field) {
    using namespace Column::TiMu;
    switch (field) {
    case Field::Description:
        return Keywords;
    case Field::Level:
        // Qualified, since a bare Level inside the class names the member field and not the
        // column.
        return Column::TiMu::Level;
    case Field::TiXing:
        return Type;
    case Field::YuanYin:
        return Reason;
    case Field::FenShu:
        return Score;
    case Field::Txt_TiMu:
        return QuestionText;
    case Field::Txt_DaAn:
        return AnswerText;
    case Field::Txt_Annex:
        return AnnexText;
    case Field::PaiBan:
        return Layout;
    case Field::pic_TiMu:
        return QuestionPicture;
    case Field::pic_DaAn:
        return AnswerPicture;
    case Field::pic_Annex:
        return AnnexPicture;
    }
    // Reached only for a value outside the enum, which gives an empty column name.
    return {};
}

QVariant TTiMu::fieldValue(Field field) const {
    switch (field) {
    case Field::Description:
        return Description;
    case Field::Level:
        return Level;
    case Field::TiXing:
        return TiXing;
    case Field::YuanYin:
        return YuanYin;
    case Field::FenShu:
        return FenShu;
    case Field::Txt_TiMu:
        return Txt_TiMu;
    case Field::Txt_DaAn:
        return Txt_DaAn;
    case Field::Txt_Annex:
        return Txt_Annex;
    case Field::PaiBan:
        return PaiBan;
    case Field::pic_TiMu:
        // Pictures compare and store as their encoded bytes, so differences sees a picture as
        // changed only when its bytes differ.
        return pic_TiMu.encoded();
    case Field::pic_DaAn:
        return pic_DaAn.encoded();
    case Field::pic_Annex:
        return pic_Annex.encoded();
    }
    return {};
}

TTiMu::Fields TTiMu::differences(const TTiMu& other) const {
    // Each field compares as a QVariant of its stored value; two records that differ only in
    // Level, 2 against 3, give just Field::Level.
    Fields differ;
    for (Field f : FieldList)
        if (fieldValue(f) != other.fieldValue(f))
            differ |= f;
    return differ;
}

void TTiMu::take(const TTiMu& other, Fields fields) {
    // The generic lambda takes each member by its own type, so one helper copies strings, numbers
    // and pictures; fields outside the set, and TiMuID, MuLuID and the directory names, keep their
    // values.
    const auto copy = [&](Field f, auto& mine, const auto& theirs) {
        if (fields.testFlag(f))
            mine = theirs;
    };
    copy(Field::Description, Description, other.Description);
    copy(Field::Level, Level, other.Level);
    copy(Field::TiXing, TiXing, other.TiXing);
    copy(Field::YuanYin, YuanYin, other.YuanYin);
    copy(Field::FenShu, FenShu, other.FenShu);
    copy(Field::Txt_TiMu, Txt_TiMu, other.Txt_TiMu);
    copy(Field::Txt_DaAn, Txt_DaAn, other.Txt_DaAn);
    copy(Field::Txt_Annex, Txt_Annex, other.Txt_Annex);
    copy(Field::PaiBan, PaiBan, other.PaiBan);
    copy(Field::pic_TiMu, pic_TiMu, other.pic_TiMu);
    copy(Field::pic_DaAn, pic_DaAn, other.pic_DaAn);
    copy(Field::pic_Annex, pic_Annex, other.pic_Annex);
}

void TTiMu::LoadDirs(Connection* connection) {
    QStringList names;
    // The walk starts at the question's directory and prepends each name, so the list runs from
    // the highest level reached down to the question's own directory. For C under B under A, where
    // A has pid -1, the rows C, B and A are read, names become A, B, C, Dir1 is A and Dir2 is B. A
    // chain deeper than six keeps only its six nearest levels.
    QString cur = MuLuID;
    for (int count = 0; count < 6; ++count) {
        auto q = OpenQuery(QStringLiteral("select * from JieGou where JieGouID=?"), {cur}, connection);
        const QString pid = q->isEmpty() ? QString() : q->text(QStringLiteral("pid"));
        if (!q->isEmpty())
            names.prepend(q->text(QStringLiteral("JieGou")));
        // A missing row reads as an empty parent: the walk goes on until six look-ups.
        cur = pid;
        if (pid == QStringLiteral("-1"))
            break;
    }
    // value gives an empty string past the end, so a question in a top-level directory gets an
    // empty Dir2.
    Dir1 = names.value(0);
    Dir2 = names.value(1);
}

QImage TTiMu::PictureForDocument(const QImage& image) {
    if (image.isNull() || image.width() <= MaxPictureWidth)
        return image;
    // The 64-bit product keeps large pictures from overflowing; 1400×900 gives 900*700/1400 = 450,
    // and qMax keeps a very flat picture at least one row high.
    const int height = int(qint64(image.height()) * MaxPictureWidth / image.width());
    return ImageProcessing::Resample(image, MaxPictureWidth, qMax(1, height),
                                     ImageProcessing::ResampleFilter::Lanczos3);
}

void TTiMu::InsertImage(QTextCursor& cursor, const StoredPicture& picture, const QString& name) const {
    if (picture.isNull())
        return;
    // The picture is kept in the document under its item name; documents with several questions
    // carry one resource per picture. One that fits goes in as its stored bytes, decoded only where
    // it is drawn; a wider one is scaled down once.
    QVariant resource;
    // A picture up to 700 wide keeps its stored size and bytes; a wider one is decoded and scaled,
    // and the scaled size becomes the size shown.
    QSize shown = picture.size();
    if (shown.width() <= MaxPictureWidth) {
        resource = picture.encoded();
    } else {
        const QImage scaled = PictureForDocument(picture.image());
        shown = scaled.size();
        resource = scaled;
    }
    // Callers pass the question ID with "@0", "@1" or "@2", so each picture of each question has
    // its own URL and resource.
    const QUrl url(QStringLiteral("quire:") + name);
    PictureObjectHandler::install(cursor.document());
    cursor.document()->addResource(QTextDocument::ImageResource, url, resource);
    QTextImageFormat format;
    format.setName(url.toString());
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    // The text after a picture keeps the font it had before it, not the picture's format.
    const QTextCharFormat text = cursor.charFormat();
    // The paragraph format is taken now so that it can be restored on the block after the picture.
    const QTextBlockFormat paragraph = cursor.blockFormat();
    cursor.insertImage(format);
    // Proportional spacing would stretch the picture's line by the same factor, as no word
    // processor does: a line holding a picture keeps single spacing, the text after it its own.
    if (paragraph.lineHeightType() == QTextBlockFormat::ProportionalHeight) {
        QTextBlockFormat single = paragraph;
        single.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        // This changes only the block that holds the picture.
        cursor.setBlockFormat(single);
    }
    cursor.setCharFormat(text);
    // The newline starts a new block that inherits the single spacing, and setBlockFormat
    // afterwards gives that block the original paragraph format back, so these three steps must
    // stay in this order.
    cursor.insertText(QStringLiteral("\n"));
    cursor.setBlockFormat(paragraph);
}

void TTiMu::Preview(QTextCursor& cursor) const {
    StartLayout(cursor);
    // Each text gets a trailing "\r\n" so it closes its own paragraph and the picture after it
    // starts on a new line; an empty text writes neither heading nor value.
    if (!Txt_TiMu.isEmpty()) {
        heading(cursor, QStringLiteral("题目文字："));
        value(cursor, paragraphs(Txt_TiMu + QStringLiteral("\r\n")));
    }
    // No null check is needed here because InsertImage returns at once for a null picture.
    InsertImage(cursor, pic_TiMu, TiMuID + QStringLiteral("@0"));
    if (!Txt_DaAn.isEmpty()) {
        heading(cursor, QStringLiteral("答案文字："));
        value(cursor, paragraphs(Txt_DaAn + QStringLiteral("\r\n")));
    }
    InsertImage(cursor, pic_DaAn, TiMuID + QStringLiteral("@1"));
    if (!Txt_Annex.isEmpty()) {
        heading(cursor, QStringLiteral("补充文字："));
        value(cursor, paragraphs(Txt_Annex + QStringLiteral("\r\n")));
    }
    InsertImage(cursor, pic_Annex, TiMuID + QStringLiteral("@2"));
    cursor.movePosition(QTextCursor::Start);
}

void TTiMu::ExporttoRTF(int XH, QTextCursor& cursor) const {
    const TExportOptions& o = ExportOptions;
    // The first line numbers the block by XH and shows the rowid: XH 3 with rowid 57 gives
    // "3.(编号：57)".
    value(cursor, QStringLiteral("%1.(编号：%2)").arg(XH).arg(m_rowid));
    // The level is written whenever the option is chosen, even when it is 0; every other attribute
    // also needs a non-empty value.
    if (o.contains(oCengJi)) {
        heading(cursor, QStringLiteral("层级："));
        value(cursor, QString::number(Level) + QStringLiteral("；"));
    }
    if (o.contains(oTiXing) && !TiXing.isEmpty()) {
        heading(cursor, QStringLiteral("    题型："));
        value(cursor, TiXing + QStringLiteral("；"));
    }
    if (o.contains(oYuanYin) && !YuanYin.isEmpty()) {
        heading(cursor, QStringLiteral("    错误原因："));
        value(cursor, YuanYin + QStringLiteral("；"));
    }
    if (o.contains(oKey) && !Description.isEmpty()) {
        heading(cursor, QStringLiteral("    关键字："));
        value(cursor, Description);
    }
    if (o.contains(oDir1) && !Dir1.isEmpty()) {
        heading(cursor, QStringLiteral("    一级目录："));
        value(cursor, Dir1);
    }
    if (o.contains(oDir2) && !Dir2.isEmpty()) {
        heading(cursor, QStringLiteral("    二级目录："));
        value(cursor, Dir2);
    }
    // The body is written in the font the last value left current.
    applyFont(cursor, kValueFont, kValueColor);
    // This newline ends the attribute line, so the body starts a paragraph of its own.
    cursor.insertText(QStringLiteral("\n"));
    if (o.contains(oTiMu_Txt) && !Txt_TiMu.isEmpty())
        cursor.insertText(paragraphs(Txt_TiMu + QStringLiteral("\r\n")));
    if (o.contains(oTiMu_Img))
        InsertImage(cursor, pic_TiMu, TiMuID + QStringLiteral("@0"));
    // A label is written only when the text or picture after it will appear, so a question with no
    // answer gets no bare answer label.
    const bool answerText = o.contains(oDaAn_Txt) && !Txt_DaAn.isEmpty();
    const bool answerPicture = o.contains(oDaAn_Img) && !pic_DaAn.isNull();
    if (answerText || answerPicture)
        cursor.insertText(QStringLiteral("答案：\n"));
    if (answerText)
        cursor.insertText(paragraphs(Txt_DaAn + QStringLiteral("\r\n")));
    if (answerPicture)
        InsertImage(cursor, pic_DaAn, TiMuID + QStringLiteral("@1"));
    const bool annexText = o.contains(oAnnex_Txt) && !Txt_Annex.isEmpty();
    const bool annexPicture = o.contains(oAnnex_Img) && !pic_Annex.isNull();
    if (annexText || annexPicture)
        cursor.insertText(QStringLiteral("附加内容：\n"));
    if (annexText)
        cursor.insertText(paragraphs(Txt_Annex + QStringLiteral("\r\n")));
    if (annexPicture)
        InsertImage(cursor, pic_Annex, TiMuID + QStringLiteral("@2"));
    // Back to the start: the next block goes above this one.
    cursor.movePosition(QTextCursor::Start);
}

QString TTiMu::SaveAs(const QString& id, const QString& mlid) {
    auto source = OpenQuery(QStringLiteral("select * from TiMu where TiMuID=?"), {id});
    // An unknown id returns an empty string and inserts nothing.
    if (source->isEmpty())
        return {};
    const QString newId = NewID();
    // Only the ID and the directory change; the rest of the row is copied as it is.
    QStringList columns = source->fieldNames();
    QStringList quoted;
    QVariantList values;
    for (const QString& c : columns) {
        // Names are bracketed so each one goes into the statement as an identifier, and matching
        // is case-insensitive, so "TiMuID" and "timuid" both get the new ID.
        quoted << u'[' + c + u']';
        if (c.compare(QStringLiteral("TiMuID"), Qt::CaseInsensitive) == 0)
            values << newId;
        else if (c.compare(QStringLiteral("JieGouID"), Qt::CaseInsensitive) == 0)
            values << mlid;
        else
            values << source->field(c);
    }
    // The values are bound as parameters in the same order as the columns.
    ExecSQL(QStringLiteral("insert into TiMu (%1) values (%2)")
                .arg(quoted.join(u','), Placeholders(values.size())),
            values);
    return newId;
}
