#pragma once

#include "capture/CaptureSelection.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QPushButton;
class QWidget;

// The screen capture window: a frozen picture of the screen from which the user drags a rectangle.
// "完成", Enter and a double click inside the selection close with Accepted; "取消", "另存为", Esc
// and the right mouse button with Rejected. The selection is moved and resized with the mouse
// (inside, handles, edges) and the arrow keys (Shift resizes).
class TfrmCapture : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCapture(QWidget* parent = nullptr);
    ~TfrmCapture() override;

    // Takes the picture of every screen (the window is not visible yet, so it shows the desktop as
    // it was), clears the selection and hides the tool panel.
    void Init();
    // The same with a given picture instead of the screens (used where no screen can be grabbed).
    void Init(const QImage& screenshot);

    QImage screenshot() const { return m_shot; }
    // The selection in the window's (logical) coordinates of the picture.
    QRect selectionRect() const { return m_selection.rect(); }
    void setSelectionRect(const QRect& rect);
    // A copy of the selected pixels at the screens' own resolution (on a scaled desktop larger than
    // the selection's logical size); null without a selection.
    QImage selection() const;
    void clear();

    QWidget* img1;
    QWidget* pnlTool;
    QPushButton* btnSaveAs;
    QPushButton* btnCancel;
    QPushButton* btnOK;

    // The file chooser of "另存为"; a test can answer it.
    std::function<QString(QWidget*)> chooseSaveFile;

    // Where the tool panel goes for a pointer at `pointer` on a screen of `screenSize`: its right
    // edge at the pointer, kept on the screen.
    static QPoint ToolPanelPosition(QPoint pointer, QSize panelSize, QSize screenSize);
    // Every screen composed into one picture of the virtual desktop, in device pixels; its device
    // pixel ratio says how many per logical pixel.
    static QImage GrabScreens();
    // Shown in the middle of the dimmed screen until the first drag.
    static QString HintText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class CaptureView;
    void selectionChanged();
    void saveAs();
    // A logical rectangle of the picture in its pixels.
    QRect devicePixels(const QRect& logical) const;
    void updateBounds();
    QImage m_shot;
    CaptureSelection m_selection;
    QPoint m_origin; // the primary screen's place in the virtual desktop
};

extern TfrmCapture* frmCapture;
