#pragma once

#include "platform/imageview/TOTState.h"
#include "platform/imageview/TZoomEvent.h"
#include "platform/imaging/VectorObject.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class ImageView;
class LayeredImage;
class QKeyEvent;
class QImage;

// The cleanup and annotation operations of the question editor on its image pages, with the tool
// state they share. One instance serves all image views of an editor (question, answer, annex):
// attach each view, tell it which one is current, and call the operations; they act on CurImg().
class ImageEditorOperations : public QObject {
    Q_OBJECT
public:
    struct BleachParams {
        int winSize = 30;
        int offset = 20;
    };

    explicit ImageEditorOperations(QObject* parent = nullptr);

    // Prepares a view for editing (undo limits of five with automatic undo, event handlers) and
    // adds it to the views that PiaoBai() bleaches, in attach order.
    void attachView(ImageView* view);
    QList<ImageView*> views() const;
    // The view the operations act on (the active image page); none while a text page is active.
    void setCurImgProvider(std::function<ImageView*()> provider) { m_curImg = std::move(provider); }
    void setCurImg(ImageView* view);
    ImageView* CurImg() const;

    TOTState State() const { return m_state; }
    void setState(TOTState state);
    // The state's tool while it still owns the mouse of CurImg; otNone once the mouse went to
    // layers or objects (选层, 选取物件 keep the state but end the tool for the pupil).
    TOTState ArmedTool() const;
    int hobj() const { return m_hobj; }
    void setHobj(int handle) { m_hobj = handle; }
    QColor PenColor() const { return m_penColor; }
    void setPenColor(const QColor& color) { m_penColor = color; }
    // The confirmation of deletions; without one, deletions go ahead unasked.
    void setAskYesNo(std::function<bool(const QString&)> ask) { m_askYesNo = std::move(ask); }
    // Window size and offset of bleaching, read at each bleach (defaults 30 and 20).
    void setBleachParams(std::function<BleachParams()> provider) { m_bleachParams = std::move(provider); }
    // Raised with a view's zoom whenever an attached view zooms.
    void setOnZoom(TZoomEvent handler) { m_onZoom = std::move(handler); }

    // ---- editor-level operations
    void ClearAll();                             // reset the tool (right click)
    void ImgMergeAll(ImageView* view = nullptr); // flatten (CurImg when none)
    void Undo();
    void Redo();
    void PageChanging(); // before the active page changes: drop the eraser, state := otNone
    void SelLayer();     // the mouse moves and resizes layers of CurImg
    // An object being drawn, a text box being typed, a selection, selected objects or an armed
    // tool: what Esc cancels.
    bool HasSomethingToCancel() const;
    // Commits a text box being typed on any attached view into its object.
    void FinishTyping();

    // ---- cleanup
    void PiaoBaiSingle(ImageView* view);
    void PiaoBai(); // every attached view, in attach order
    void PiaoBai_Sel();
    void PiaoBai_Sel_Inverse();
    void Crop();
    void SelRegion();
    void Eraser(int ew);
    void ClearEraser();
    void BoldFont();

    // ---- annotation
    void Draw_Line(int w);
    void Draw_Arrow(int w);
    void Draw_PolyLine(int w);
    void Draw_Ractangle();
    void Draw_Text(int fs);
    void Obj_Sel();
    void Obj_Del();
    void ChangeFont(int iSize);
    void ObjCopy();
    void ObjPaste();
    void ObjTextAdd(int fs, const QString& txt);
    void PastePic(); // from the clipboard
    void PastePic(const QImage& picture);

    // ---- event handlers of the attached views (public so an editor can route events itself)
    void ImgKeyPress(QKeyEvent* event);
    void ImgMouseDown(Qt::MouseButton button);
    void EraserMouseMove(int x, int y);
    void ImgNewObject(ImageView* view, int handle);

    // The font every text object gets.
    static QString TextFontFamily() { return QStringLiteral("宋体"); }

Q_SIGNALS:
    // The tool that owns the mouse changed (chosen, finished, cancelled or dropped with the page).
    void stateChanged(TOTState state);

private:
    void PrepareEraserBrush(int ew);
    // Arms a rectangle tool: state, flatten, rectangle selection, cursor.
    void armSelectionTool(ImageView* view, TOTState state, int cursorKind);
    // The rectangle tools: without a selection the tool is armed; with one it applies (the image is
    // returned) only while that tool is the armed one.
    LayeredImage* selectionToApply(TOTState tool, int cursorKind);
    // Steps shared by the drawing tools; returns the view or nullptr.
    static VectorObject::Style& placeObjects(ImageView* v, VectorObject::Kind kind);
    ImageView* beginDrawingTool(TOTState state, int cursorKind, bool placementOffFirst);
    BleachParams bleachParams() const;

    QList<QPointer<ImageView>> m_views;
    std::function<ImageView*()> m_curImg;
    TOTState m_state = otNone;
    int m_hobj = -1;
    QColor m_penColor = Qt::black;
    std::function<bool(const QString&)> m_askYesNo;
    std::function<BleachParams()> m_bleachParams;
    TZoomEvent m_onZoom;
};
