#pragma once

#include "core/ExportTypes.h"
#include "core/StoredPicture.h"

#include <QImage>
#include <QString>

class QTextEdit;

// One stored question in memory: its row with the three pictures (decoded when first used) and the
// names of its two directory levels. Lives for one operation.
class TTiMu {
public:
    // Loads the question; an ID with no row gives an empty record, without a message.
    explicit TTiMu(const QString& iid);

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

    // Replaces the editor's content with the read-only preview.
    void Preview(QTextEdit* editor) const;
    // Inserts the question's export block numbered XH at the caret; the caret ends at the start of
    // the document, so a second call lands above the first.
    void ExporttoRTF(int XH, QTextEdit* editor) const;

    // Copies stored question id into directory mlid under a new ID; every other column unchanged.
    // Returns the new ID.
    static QString SaveAs(const QString& id, const QString& mlid);

    // Pictures wider than this are inserted scaled down to it.
    static constexpr int MaxPictureWidth = 700;
    // The picture as inserted: scaled to 700 wide with Lanczos-3 when wider, height by integer maths.
    static QImage PictureForDocument(const QImage& image);

    // The pieces of the question layouts, shared with the question editor's own preview:
    // bind the font helper, make the editor writable, clear it and set the paragraph style
    // (indent 20, double spacing); a heading ("黑体" 12 red); a value ("宋体" 12 black).
    static void StartLayout(QTextEdit* editor);
    static void WriteHeading(QTextEdit* editor, const QString& text);
    static void WriteValue(QTextEdit* editor, const QString& text);
    // A stored text with its "\r\n" line breaks as paragraph breaks of a document.
    static QString Paragraphs(const QString& text);

private:
    void LoadDirs();
    void InsertImage(QTextEdit* editor, const StoredPicture& picture, const QString& name) const;
    qint64 m_rowid = 0;
};
