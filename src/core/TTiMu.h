#pragma once

#include "core/ExportTypes.h"
#include "core/StoredPicture.h"

#include <QFlags>
#include <QImage>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>

class Connection;
class QTextCursor;

// One stored question in memory: its row with the three pictures (decoded when first used) and the
// names of its two directory levels, and its layouts in a rich-text document. A value: it holds no
// connection and no editor.
class TTiMu {
public:
    // Loads the question through the main connection, or through the given one; an ID with no row
    // gives an empty record, without a message.
    explicit TTiMu(const QString& iid);
    TTiMu(Connection& connection, const QString& iid);
    // A blank record, filled by the caller (a question editor about to save).
    TTiMu() = default;

    QString TiXing;
    int Level = 0;
    QString Txt_TiMu;
    QString Txt_DaAn;
    QString Txt_Annex;
    QString TiMuID;
    double FenShu = 0;
    QString Description;
    QString YuanYin;
    QString MuLuID;
    int PaiBan = 0;
    TExportOptions ExportOptions; // empty after loading; set by the caller
    QString Dir1;
    QString Dir2;
    StoredPicture pic_TiMu; // null where the column is NULL
    StoredPicture pic_DaAn;
    StoredPicture pic_Annex;

    qint64 rowid() const { return m_rowid; }

    // The stored columns a question page edits, one bit each: a page writes back only the ones the
    // pupil changed, so that what the library changed meanwhile stays.
    enum class Field : unsigned {
        Description = 1u << 0,
        Level = 1u << 1,
        TiXing = 1u << 2,
        YuanYin = 1u << 3,
        FenShu = 1u << 4,
        Txt_TiMu = 1u << 5,
        Txt_DaAn = 1u << 6,
        Txt_Annex = 1u << 7,
        PaiBan = 1u << 8,
        pic_TiMu = 1u << 9,
        pic_DaAn = 1u << 10,
        pic_Annex = 1u << 11,
    };
    Q_DECLARE_FLAGS(Fields, Field)
    static constexpr Field FieldList[] = {Field::Description, Field::Level,     Field::TiXing,
                                          Field::YuanYin,     Field::FenShu,    Field::Txt_TiMu,
                                          Field::Txt_DaAn,    Field::Txt_Annex, Field::PaiBan,
                                          Field::pic_TiMu,    Field::pic_DaAn,  Field::pic_Annex};
    static Fields allFields();
    // The field's column in TiMu.
    static QLatin1StringView columnOf(Field field);
    // The field's value as stored: a picture as its encoded bytes (empty for none).
    QVariant fieldValue(Field field) const;
    // The fields whose values differ from the other record's.
    Fields differences(const TTiMu& other) const;
    // Takes the given fields' values from the other record.
    void take(const TTiMu& other, Fields fields);

    // Writes the preview at the cursor of an empty document; the cursor ends at the start.
    void Preview(QTextCursor& cursor) const;
    // Inserts the question's export block numbered XH at the cursor; the cursor ends at the start of
    // the document, so a second call lands above the first.
    void ExporttoRTF(int XH, QTextCursor& cursor) const;

    // Copies stored question id into directory mlid under a new ID; every other column unchanged.
    // Returns the new ID.
    static QString SaveAs(const QString& id, const QString& mlid);

    // Pictures wider than this are inserted scaled down to it.
    static constexpr int MaxPictureWidth = 700;
    // The picture as inserted: scaled to 700 wide with Lanczos-3 when wider, height by integer maths.
    static QImage PictureForDocument(const QImage& image);

    // The pieces of the question layouts, shared with the question editor's own preview:
    // the paragraph style at the cursor (indent 20, double spacing); a heading ("黑体" 12 red);
    // a value ("宋体" 12 black), each set through the font helper before the text goes in.
    static void StartLayout(QTextCursor& cursor);
    static void WriteHeading(QTextCursor& cursor, const QString& text);
    static void WriteValue(QTextCursor& cursor, const QString& text);
    // A stored text with its "\r\n" line breaks as paragraph breaks of a document.
    static QString Paragraphs(const QString& text);

private:
    void Load(Connection* connection);
    void LoadDirs(Connection* connection);
    void InsertImage(QTextCursor& cursor, const StoredPicture& picture, const QString& name) const;
    qint64 m_rowid = 0;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TTiMu::Fields)
