#pragma once

#include "core/StoredPicture.h"
#include "core/TTiMu.h"
#include "platform/imageview/ImageEditorOperations.h"
#include "platform/imageview/TOTState.h"
#include "platform/imageview/TZoomEvent.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class ImageView;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTextEdit;

// The editor of one wrong question: three picture pages, three text pages, the properties, and a
// preview. New until its first Save (directory "-1"), bound to its TiMu row afterwards.
class TfraCuoTi : public QWidget {
    Q_OBJECT
public:
    explicit TfraCuoTi(QWidget* parent = nullptr);
    ~TfraCuoTi() override;

    // Prepares a new frame: blank pictures and texts, today's "采集" description, the view settings.
    void InitLayout();
    // Fills the frame from a stored question; an unknown ID leaves the frame new.
    void LoadTiMu(const QString& iid);
    // Writes the frame into TiMu: inserted whole into iMuLuID the first time (or when its row has
    // gone from the library meanwhile), afterwards only the fields the pupil changed. What the
    // library changed meanwhile in the other fields is kept and shown; a field changed on both
    // sides is decided by the pupil. False when the pupil cancelled that question: nothing written.
    // Flattens the three pictures.
    bool Save(const QString& iMuLuID);
    // Bound to a stored row: saved or loaded, and the row still there.
    bool Exist() const;
    // True when the texts, properties or pictures differ from what was loaded or last saved (a
    // new page: from its blank start). Checked afresh on every call.
    bool isModified() const;
    // The fields that differ from what was loaded or last saved.
    TTiMu::Fields changedFields() const;
    // How a field is called on the page ("层级", "题目图片"…).
    static QString fieldCaption(TTiMu::Field field);
    // The same for the page caption: compared again only after edits since the last check.
    bool modifiedForCaption();
    void ClearAll() { m_ops.ClearAll(); }
    void Preview();
    void ImgMergeAll(ImageView* iimg = nullptr) { m_ops.ImgMergeAll(iimg); }
    void Undo() { m_ops.Undo(); }
    void Redo() { m_ops.Redo(); }

    // ---- properties
    QString TiMuID() const { return m_tiMuID; }
    void setTiMuID(const QString& id) { m_tiMuID = id; }
    QString MuLuID() const { return m_muLuID; }
    void setMuLuID(const QString& id) { m_muLuID = id; }
    int Level() const;
    void setLevel(int level);
    QString TiXing() const;
    void setTiXing(const QString& text);
    QString YuanYin() const;
    void setYuanYin(const QString& text);
    QString Description() const;
    void setDescription(const QString& text);
    int PaiBan() const { return 0; } // a layout code that no longer varies
    void setPaiBan(int) {}
    double FenShu() const;
    void setFenShu(double score);
    QString Txt_TiMu() const;
    void setTxt_TiMu(const QString& text);
    QString Txt_DaAn() const;
    void setTxt_DaAn(const QString& text);
    QString Txt_Annex() const;
    void setTxt_Annex(const QString& text);
    // The image view of the active page; none while a text page is active.
    ImageView* CurImg() const;
    TOTState State() const { return m_ops.State(); }
    QColor PenColor() const { return m_ops.PenColor(); }
    void setPenColor(const QColor& color) { m_ops.setPenColor(color); }
    TZoomEvent OnZoom;

    // The cleanup and annotation commands on CurImg (bleach, crop, eraser, drawing, objects).
    ImageEditorOperations& ops() { return m_ops; }
    const ImageEditorOperations& ops() const { return m_ops; }
    QList<ImageView*> imageViews() const;

    // The size a picture is shown at in a preview editor of that width.
    static QSize PreviewPictureSize(const QSize& picture, int editorWidth);
    // The picture as stored: flattened onto white, without alpha (24-bit PNG).
    static QImage PlainBitmap(const QImage& flattened);

    // ---- controls
    QStackedWidget* pcCuoTi;
    QWidget* tsCuoTi;
    QWidget* tsPreview;
    QSpinBox* spinEdtLevel;
    QComboBox* cbbTiXing;
    QComboBox* cbbYuanYin;
    QDoubleSpinBox* spinEdtFenShu;
    QLineEdit* txtEdtDescription;
    QPushButton* btnEditParam;
    QPushButton* btnClear;
    QPushButton* btnPreview;
    QPushButton* btnExporttoCurDoc;
    QTabWidget* pcCuoTiItems;
    QWidget* tsImgTiMu;
    QWidget* tsImgDaAn;
    QWidget* tsImgAnnex;
    QWidget* tsTxtTiMu;
    QWidget* tsTxtDaAn;
    QWidget* tsTxtAnnex;
    ImageView* imgTiMu;
    ImageView* imgDaAn;
    ImageView* imgAnnex;
    QTextEdit* richEdtTiMu;
    QTextEdit* richEdtDaAn;
    QTextEdit* richEdtAnnex;
    QPushButton* btnBack;
    QTextEdit* richEdtPreview;
    QAction* actUndo;
    QAction* actRedo;

Q_SIGNALS:
    // Follows edits shortly after they happen (for the page caption).
    void modifiedChanged(bool modified);

public:
    void btnClearClick();
    void btnEditParamClick();
    // 撤消 and 重做 enabled as the history of the shown picture allows.
    void updateUndoActions();

Q_SIGNALS:
    // What can be undone or redone on the shown page changed (also by a page change).
    void historyChanged();

public:
    void btnPreviewClick();
    void btnBackClick();

private:
    void buildControls();
    void pcCuoTiItemsChange(int index);
    StoredPicture StoreImageField(ImageView* view);
    // Shows a stored picture on its page; false (the page left blank) when the bytes do not decode.
    bool ShowStoredPicture(ImageView* view, const StoredPicture& stored);
    // The page as a record; of the pictures only the given ones, encoded.
    TTiMu pageRecord(TTiMu::Fields pictures);
    // Shows the record's values of the given fields; returns the captions of pictures that could not be read.
    QStringList showFields(const TTiMu& record, TTiMu::Fields fields);
    ImageView* viewOfField(TTiMu::Field field) const;
    TTiMu::Field fieldOfView(const ImageView* view) const;
    void AppendPreviewPicture(ImageView* view, const QString& caption);
    void InitRichEdit(QTextEdit* edit);
    static QString plainText(const QTextEdit* edit);
    void setPlainText(QTextEdit* edit, const QString& text);
    ImageView* viewOfPage(int index) const;
    QTextEdit* textOfPage(int index) const;

    // What the editor holds in a field, a picture as a digest: equal keys mean nothing to save.
    QByteArray fieldKey(TTiMu::Field field) const;
    QList<QByteArray> fieldKeys() const;
    void markClean();
    void refreshModified();

    ImageEditorOperations m_ops;
    QList<QByteArray> m_cleanKeys; // per field, in TTiMu::FieldList order
    // The stored row as the page last read or wrote it: what tells the library's changes since.
    TTiMu m_stored;
    // Per picture page: the stored picture when it could not be read (it is saved back as it was).
    std::array<StoredPicture, 3> m_unreadable;
    QStringList m_refusedPictures; // pages whose new picture a save did not write over such a one
    bool m_modified = false;
    class QTimer* m_modifiedCheck = nullptr;
    QString m_tiMuID;
    QString m_muLuID = QStringLiteral("-1");
    int m_page = 0;       // the page the tool state belongs to, until a change has been handled
    QString m_keptTiXing; // the combo texts across a refresh of the shared lists
    QString m_keptYuanYin;
    // The values given by the program (a stored question's), kept even when no longer listed.
    QString m_givenTiXing;
    QString m_givenYuanYin;
};
