#pragma once

#include "capture/TfraModuleBase.h"

#include <QImage>

class QTabWidget;

// The input module: one question editor page per question being captured or edited.
// (The editor pages themselves come with the question editor; until then a page is a placeholder
// that carries its question's ID.)
class TfraModuleInput : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleInput(QWidget* parent = nullptr);

    void InitModuleLayout();

    // The six capture actions, tags 0 to 5; the main window points them at its capture handler.
    QAction* actCaptureTiMu;
    QAction* actCaptureCTiMu;
    QAction* actCaptureDaAn;
    QAction* actCaptureCDaAn;
    QAction* actCaptureAnnex;
    QAction* actCaptureCAnnex;

    std::function<void()> OnOCR;
    std::function<void()> OnSetParam;
    std::function<void()> OnExitSetParam;

    QTabWidget* pcCuoTi; // the question pages
    int pageCount() const;
    bool hasCurrentPage() const;
    // Whether the current page's tool is the text tool (digit keys then type into the text).
    bool currentToolIsText() const { return m_textTool; }
    void setCurrentToolIsText(bool text) { m_textTool = text; }

    // Brings the page of that question to the front; false when no page holds it.
    bool FindTiMu(const QString& tiMuID);
    // A new page with the stored question loaded; throws AppError when the question is not stored.
    void CreateCuoTi(const QString& tiMuID);
    void CaptureBMP(const QImage& bitmap, int tag);

    // The tool panel's side and the hand switch.
    void setLeftHand(bool left) { m_leftHand = left; }
    bool leftHand() const { return m_leftHand; }
    // The editors of the eraser width, line width, font size and pen colour.
    void applyToolSettings(int eraserWidth, int lineWidth, int fontSize, bool penColor);

private:
    bool m_textTool = false;
    bool m_leftHand = false;
};
