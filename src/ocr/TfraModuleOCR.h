#pragma once

#include "capture/TfraModuleBase.h"
#include "ocr/OcrQuestionLink.h"
#include "recognition/OcrEngine.h"

#include <functional>
#include <memory>

class ImageView;
class QAction;
class QCheckBox;
class QLabel;
class QTabWidget;
class QTextEdit;

// The text recognition module: the three pictures of the question being edited, enlarged for the
// engine, each with a text box that collects what was recognised; the texts go back to the question
// with "保存到题目".
class TfraModuleOCR : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleOCR(QWidget* parent = nullptr);
    ~TfraModuleOCR() override;

    // The question being edited, or none. The main window points this at the input module's
    // current question editor (CuoTiOcrLink::For).
    std::function<std::unique_ptr<OcrQuestionLink>()> GetCurCuoTi;
    std::unique_ptr<OcrQuestionLink> CurCuoTi() const;

    void InitModuleLayout();
    // Copies of the current question's three pictures, flattened and enlarged to 900 DPI.
    void LoadTuPian();
    // The three views emptied, without selection, the mouse selecting rectangles.
    void InitTuPian();
    void InitTxt();
    // Recognises the selection of the active picture, or all of it: Tag 0 Chinese, 1 English.
    void OCR(int tag, bool keepFormat);
    // The page opened: pictures in, texts cleared. The page closed: both cleared.
    void LoadCurTiMu();
    void ClearAll();

    // The engine, started per language on first use and kept for the run.
    OcrEngine& engine() { return m_engine; }

    // ---- controls
    QTabWidget* pcOCR;
    QWidget* tsTiMu;
    QWidget* tsDaAn;
    QWidget* tsAnnex;
    ImageView* imgTiMu;
    ImageView* imgDaAn;
    ImageView* imgAnnex;
    QTextEdit* richEdtTiMu;
    QTextEdit* richEdtDaAn;
    QTextEdit* richEdtAnnex;
    QCheckBox* barItemLang;       // "英文": checked = 1
    QCheckBox* barItemKeepFormat; // "保存段落格式"
    // Which engine read the last text: PP-OCR, or Tesseract standing in for it.
    QLabel* lblEngine;
    QAction* actOCR;
    QAction* actSave;
    QAction* actClear;
    // The pair of the active tab.
    ImageView* oImg;
    QTextEdit* oRichedt;

    void pcOCRChange(int index);
    void actOCRExecute();
    void actSaveExecute();
    void actClearExecute();
    void ImgMouseDown(ImageView* view, Qt::MouseButton button);

private:
    QWidget* addPage(const QString& name, const QString& caption, ImageView*& view, QTextEdit*& text);
    void loadPicture(OcrQuestionLink& question, OcrQuestionLink::Picture which, ImageView* target);
    static void AppendParagraph(QTextEdit* edit, const QString& text);
    // Loads PP-OCR on the first recognition that reads with it, in another thread while the
    // progress window shows.
    void loadEngine();
    void showEngine();

    OcrEngine m_engine;
    bool m_recognizing = false;
};
