/*
 * Loads one question row with the first two names on its directory path and lays it out in a
 * QTextEdit, either as a read-only preview or as one exported block; SaveAs copies a question row.
 * Headings and values pass through WriteHeading and WriteValue, which set the shared font helper
 * before each insert. The helper must therefore first be bound to the editor, as StartLayout and
 * ExporttoRTF do. Pictures become document resources named after the question ID with @0, @1 or
 * @2.
 */
#include "data/TTiMu.h"

#include "core/DataAccess.h"
#include "core/Query.h"
#include "data/TRichViewPublic.h"
#include "data/TdmMain.h"
#include "platform/imaging/ImageProcessing.h"
#include "platform/richtext/PictureObjectHandler.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

namespace {
const QColor kHeadingColor = Qt::red;
const QColor kValueColor = Qt::black;
const QString kHeadingFont = QStringLiteral("黑体");
const QString kValueFont = QStringLiteral("宋体");
constexpr int kFontSize = 12;

// A NULL column gives an empty picture.
StoredPicture stored(const QVariant& blob) {
    return blob.isNull() ? StoredPicture() : StoredPicture(blob.toByteArray());
}

// The font helper of the data module, or a local one when none exists (tools and tests).
TRichViewPublic& fontHelper() {
    static TRichViewPublic standalone;
    // The standalone helper is one static object shared by every call while dmMain is null.
    return dmMain ? dmMain->richViewPublic() : standalone;
}

void heading(QTextEdit* editor, const QString& text) {
    TTiMu::WriteHeading(editor, text);
}

void value(QTextEdit* editor, const QString& text) {
    TTiMu::WriteValue(editor, text);
}

QString paragraphs(const QString& text) {
    return TTiMu::Paragraphs(text);
}
} // namespace

void TTiMu::WriteHeading(QTextEdit* editor, const QString& text) {
    fontHelper().ApplyFont(kHeadingFont, kFontSize, kHeadingColor);
    editor->insertPlainText(text);
}

void TTiMu::WriteValue(QTextEdit* editor, const QString& text) {
    fontHelper().ApplyFont(kValueFont, kFontSize, kValueColor);
    editor->insertPlainText(text);
}

// "\r\n" of the stored texts is one paragraph break in the document.
QString TTiMu::Paragraphs(const QString& text) {
    // Order matters: "a\r\nb\rc" becomes "a\nb\nc", while replacing each lone \r first would turn
    // every \r\n into two breaks.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

void TTiMu::StartLayout(QTextEdit* editor) {
    // Binding first makes every later ApplyFont reach this editor.
    fontHelper().Init(editor);
    editor->setReadOnly(false);
    editor->clear();
    // Left margin 20 and double line height go on the first paragraph; paragraphs created by later
    // inserted line breaks copy the format of the one they split from.
    QTextBlockFormat style;
    style.setLeftMargin(20);
    style.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    editor->textCursor().setBlockFormat(style);
}

TTiMu::TTiMu(const QString& iid) : TiMuID(iid) {
    // rowid is asked for by name because select * does not return it under that name. With no
    // matching row every field keeps its default, and LoadDirs then walks from an empty ID.
    auto q = OpenQuery(QStringLiteral("select a.rowid,a.* from TiMu a where a.TiMuID = ?"), {iid});
    if (!q->isEmpty()) {
        m_rowid = q->field(QStringLiteral("rowid")).toLongLong();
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
    // The query is released before LoadDirs opens its own.
    q.reset();
    LoadDirs();
}

void TTiMu::LoadDirs() {
    // Walks up through pid, prepending names so the topmost comes first, until a pid of "-1" or
    // six look-ups. For C under B under A, with A's pid -1, names are A, B, C, so Dir1 is A and
    // Dir2 is B. Deeper paths keep only the six nearest levels, and value gives empty strings when
    // fewer than two names are found.
    QStringList names;
    QString cur = MuLuID;
    for (int count = 0; count < 6; ++count) {
        auto q = OpenQuery(QStringLiteral("select * from JieGou where JieGouID=?"), {cur});
        const QString pid = q->isEmpty() ? QString() : q->text(QStringLiteral("pid"));
        if (!q->isEmpty())
            names.prepend(q->text(QStringLiteral("JieGou")));
        // A missing row reads as an empty parent: the walk goes on until six look-ups.
        cur = pid;
        if (pid == QStringLiteral("-1"))
            break;
    }
    Dir1 = names.value(0);
    Dir2 = names.value(1);
}

QImage TTiMu::PictureForDocument(const QImage& image) {
    if (image.isNull() || image.width() <= MaxPictureWidth)
        return image;
    // Scaled to MaxPictureWidth with the aspect kept: twice that width gives half the height. The
    // product is computed in 64 bits and the height is at least 1.
    const int height = int(qint64(image.height()) * MaxPictureWidth / image.width());
    return ImageProcessing::Resample(image, MaxPictureWidth, qMax(1, height),
                                     ImageProcessing::ResampleFilter::Lanczos3);
}

void TTiMu::InsertImage(QTextEdit* editor, const StoredPicture& picture, const QString& name) const {
    if (picture.isNull())
        return;
    // The picture is kept in the document under its item name; documents with several questions
    // carry one resource per picture. One that fits goes in as its stored bytes, decoded only where
    // it is drawn; a wider one is scaled down once.
    QVariant resource;
    QSize shown = picture.size();
    if (shown.width() <= MaxPictureWidth) {
        resource = picture.encoded();
    } else {
        const QImage scaled = PictureForDocument(picture.image());
        shown = scaled.size();
        resource = scaled;
    }
    // A resource added under an existing URL replaces it, so each name must be unique within one
    // document.
    const QUrl url(QStringLiteral("quire:") + name);
    PictureObjectHandler::install(editor->document());
    editor->document()->addResource(QTextDocument::ImageResource, url, resource);
    QTextImageFormat format;
    format.setName(url.toString());
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    // The text after a picture keeps the font it had before it, not the picture's format.
    const QTextCharFormat text = editor->currentCharFormat();
    const QTextBlockFormat paragraph = editor->textCursor().blockFormat();
    editor->textCursor().insertImage(format);
    // Proportional spacing would stretch the picture's line by the same factor, as no word
    // processor does: a line holding a picture keeps single spacing, the text after it its own.
    if (paragraph.lineHeightType() == QTextBlockFormat::ProportionalHeight) {
        QTextBlockFormat single = paragraph;
        single.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        editor->textCursor().setBlockFormat(single);
    }
    // The newline is inserted while the picture's paragraph may still be single spaced, and the
    // new paragraph copies that format, so the saved paragraph format is put back on it
    // afterwards.
    editor->setCurrentCharFormat(text);
    editor->insertPlainText(QStringLiteral("\n"));
    editor->textCursor().setBlockFormat(paragraph);
}

void TTiMu::Preview(QTextEdit* editor) const {
    StartLayout(editor);
    // Each text gets its heading only when it is not empty, plus a trailing break so it ends its
    // own paragraph before its picture; InsertImage skips null pictures.
    if (!Txt_TiMu.isEmpty()) {
        heading(editor, QStringLiteral("题目文字："));
        value(editor, paragraphs(Txt_TiMu + QStringLiteral("\r\n")));
    }
    InsertImage(editor, pic_TiMu, TiMuID + QStringLiteral("@0"));
    if (!Txt_DaAn.isEmpty()) {
        heading(editor, QStringLiteral("答案文字："));
        value(editor, paragraphs(Txt_DaAn + QStringLiteral("\r\n")));
    }
    InsertImage(editor, pic_DaAn, TiMuID + QStringLiteral("@1"));
    if (!Txt_Annex.isEmpty()) {
        heading(editor, QStringLiteral("补充文字："));
        value(editor, paragraphs(Txt_Annex + QStringLiteral("\r\n")));
    }
    InsertImage(editor, pic_Annex, TiMuID + QStringLiteral("@2"));
    editor->moveCursor(QTextCursor::Start);
    editor->ensureCursorVisible();
    editor->setReadOnly(true);
}

// XH is the number shown on the first line; every part is inserted at the editor's cursor once the
// helper is bound to it.
void TTiMu::ExporttoRTF(int XH, QTextEdit* editor) const {
    fontHelper().Init(editor);
    const TExportOptions& o = ExportOptions;
    value(editor, QStringLiteral("%1.(编号：%2)").arg(XH).arg(m_rowid));
    // The level appears whenever its option is set, even at 0; the other properties appear only
    // when they are non-empty.
    if (o.contains(oCengJi)) {
        heading(editor, QStringLiteral("层级："));
        value(editor, QString::number(Level) + QStringLiteral("；"));
    }
    if (o.contains(oTiXing) && !TiXing.isEmpty()) {
        heading(editor, QStringLiteral("    题型："));
        value(editor, TiXing + QStringLiteral("；"));
    }
    if (o.contains(oYuanYin) && !YuanYin.isEmpty()) {
        heading(editor, QStringLiteral("    错误原因："));
        value(editor, YuanYin + QStringLiteral("；"));
    }
    if (o.contains(oKey) && !Description.isEmpty()) {
        heading(editor, QStringLiteral("    关键字："));
        value(editor, Description);
    }
    if (o.contains(oDir1) && !Dir1.isEmpty()) {
        heading(editor, QStringLiteral("    一级目录："));
        value(editor, Dir1);
    }
    if (o.contains(oDir2) && !Dir2.isEmpty()) {
        heading(editor, QStringLiteral("    二级目录："));
        value(editor, Dir2);
    }
    // The body is written in the font the last value left current.
    fontHelper().ApplyFont(kValueFont, kFontSize, kValueColor);
    editor->insertPlainText(QStringLiteral("\n"));
    if (o.contains(oTiMu_Txt) && !Txt_TiMu.isEmpty())
        editor->insertPlainText(paragraphs(Txt_TiMu + QStringLiteral("\r\n")));
    // No null check is needed here because InsertImage returns at once on a null picture.
    if (o.contains(oTiMu_Img))
        InsertImage(editor, pic_TiMu, TiMuID + QStringLiteral("@0"));
    const bool answerText = o.contains(oDaAn_Txt) && !Txt_DaAn.isEmpty();
    const bool answerPicture = o.contains(oDaAn_Img) && !pic_DaAn.isNull();
    // The answer heading appears only when its text or picture will follow.
    if (answerText || answerPicture)
        editor->insertPlainText(QStringLiteral("答案：\n"));
    if (answerText)
        editor->insertPlainText(paragraphs(Txt_DaAn + QStringLiteral("\r\n")));
    if (answerPicture)
        InsertImage(editor, pic_DaAn, TiMuID + QStringLiteral("@1"));
    const bool annexText = o.contains(oAnnex_Txt) && !Txt_Annex.isEmpty();
    const bool annexPicture = o.contains(oAnnex_Img) && !pic_Annex.isNull();
    if (annexText || annexPicture)
        editor->insertPlainText(QStringLiteral("附加内容：\n"));
    if (annexText)
        editor->insertPlainText(paragraphs(Txt_Annex + QStringLiteral("\r\n")));
    if (annexPicture)
        InsertImage(editor, pic_Annex, TiMuID + QStringLiteral("@2"));
    // Back to the start: the next block goes above this one.
    editor->moveCursor(QTextCursor::Start);
}

// Returns an empty string when no question has that ID.
QString TTiMu::SaveAs(const QString& id, const QString& mlid) {
    auto source = OpenQuery(QStringLiteral("select * from TiMu where TiMuID=?"), {id});
    if (source->isEmpty())
        return {};
    const QString newId = NewID();
    // Only the ID and the directory change; the rest of the row is copied as it is.
    QStringList columns = source->fieldNames();
    QStringList quoted;
    QVariantList values;
    for (const QString& c : columns) {
        quoted << u'[' + c + u']';
        if (c.compare(QStringLiteral("TiMuID"), Qt::CaseInsensitive) == 0)
            values << newId;
        else if (c.compare(QStringLiteral("JieGouID"), Qt::CaseInsensitive) == 0)
            values << mlid;
        else
            values << source->field(c);
    }
    ExecSQL(QStringLiteral("insert into TiMu (%1) values (%2)")
                .arg(quoted.join(u','), Placeholders(values.size())),
            values);
    return newId;
}
