#pragma once

#include "capture/CaptureSelection.h"

#include <QDialog>
#include <QImage>
#include <functional>

class CaptureView;
class QPushButton;
class QWidget;

// The screen capture window: a frozen picture of the screen from which the user drags a rectangle.
// "完成", Enter and a double click inside the selection close with Accepted; "取消", "另存为", Esc
// and the right mouse button with Rejected. The selection is moved and resized with the mouse
// (inside, handles, edges) and the arrow keys (Shift resizes). The window covers the primary
// screen; every other screen gets a view of its own part of the picture, a window over that screen.
class TfrmCapture : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCapture(QWidget* parent = nullptr);
    ~TfrmCapture() override;

    // Takes the picture of every screen (the window is not visible yet, so it shows the desktop as
    // it was), clears the selection and hides the tool panel.
    void Init();
    // The same with a given picture of the whole desktop instead of the screens (the desktop
    // portal's, where no client may read the screen).
    void Init(const QImage& screenshot);
    // The capture's tag (0 question, 2 answer, 4 annex; odd: joined to it): the hint names what to select.
    void setTag(int tag);
    QString hintText() const { return m_hint; }

    QImage screenshot() const { return m_shot; }
    // The selection in the window's (logical) coordinates of the picture.
    QRect selectionRect() const { return m_selection.rect(); }
    void setSelectionRect(const QRect& rect);
    // A copy of the selected pixels at the screens' own resolution (on a scaled desktop larger than
    // the selection's logical size); null without a selection.
    QImage selection() const;
    void clear();

    QWidget* img1; // the primary screen's view
    // The views of every screen, the primary's first; each shows its screen's part of the picture.
    QList<QWidget*> screenViews() const;
    QWidget* pnlTool;
    QPushButton* btnSaveAs;
    QPushButton* btnCancel;
    QPushButton* btnOK;

    // The file chooser of "另存为"; a test can answer it.
    std::function<QString(QWidget*)> chooseSaveFile;

    // Where the tool panel goes for a selection on a screen: outside it, right-aligned with it, below
    // it, else above it; inside its bottom right corner only when it leaves no room on the screen
    // above or below. Always on the screen.
    static QPoint ToolPanelPosition(const QRect& selection, QSize panelSize, const QRect& screen);
    // Every screen composed into one picture of the virtual desktop, in device pixels; its device
    // pixel ratio says how many per logical pixel.
    static QImage GrabScreens();
    // Shown in the middle of the dimmed screens until the first drag, for a capture with `tag`.
    static QString HintText(int tag = 0);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CaptureView;
    void selectionChanged();
    void saveAs();
    // A logical rectangle of the picture in its pixels.
    QRect devicePixels(const QRect& logical) const;
    // One view per screen, each at its screen's place in the picture.
    void placeViews();
    void updateBounds();
    void updateViews();
    QImage m_shot;
    CaptureSelection m_selection;
    QList<CaptureView*> m_views;       // the primary screen's (img1) first
    CaptureView* m_dragView = nullptr; // where the running drag started
    QString m_hint;
};

extern TfrmCapture* frmCapture;
