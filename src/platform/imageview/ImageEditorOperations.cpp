/*
 * Carries out the editor's image cleanup and annotation commands on whichever attached view
 * CurImg() returns, with the armed tool kept in m_state and announced through stateChanged.
 * attachView routes each view's key, mouse, new-object and zoom signals back here, so a command
 * usually arms a tool and view events finish it: Enter applies a rectangle tool to the selection,
 * mouse presses and moves drive the eraser, and each placed object records an undo step. Pixel
 * operations flatten or merge layers first and take one undo snapshot per change. The eraser keeps
 * its brush in a transient second layer that ClearEraser removes.
 */
#include "platform/imageview/ImageEditorOperations.h"

#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <cmath>

namespace {
using Cursor = ImageView::CursorKind;

// Bold, in TextFontFamily; the size is clamped to 1 because Qt rejects point sizes below 1.
QFont textObjectFont(int size) {
    QFont f(ImageEditorOperations::TextFontFamily());
    f.setBold(true);
    f.setPointSize(std::max(1, size));
    return f;
}
} // namespace

ImageEditorOperations::ImageEditorOperations(QObject* parent) : QObject(parent) {}

void ImageEditorOperations::setState(TOTState state) {
    // Setting the same state again emits nothing, so re-arming a tool does not re-signal.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

TOTState ImageEditorOperations::ArmedTool() const {
    const ImageView* v = CurImg();
    if (!v)
        return otNone;
    using Mouse = ImageView::MouseMode;
    using Objects = ImageView::ObjectMode;
    // The state survives while the pupil moves the mouse to layers or objects, so each tool is
    // reported only while the view's modes still match it: rectangle tools need select mode, the
    // eraser needs no mouse mode, drawing tools need object placement.
    switch (m_state) {
    case otSel_PiaoBai:
    case otSelInverse_PiaoBai:
    case otSel_Crop:
    case otSel_Fill:
        return v->mouseMode() == Mouse::Select && v->objectMode() == Objects::None ? m_state : otNone;
    case otEraser:
        return v->mouseMode() == Mouse::None && v->objectMode() == Objects::None ? m_state : otNone;
    case otText:
    case otDraw_Line:
    case otDraw_Arrow:
    case otDraw_Polyline:
    case otDraw_Ractangle:
        return v->objectMode() == Objects::Place ? m_state : otNone;
    case otNone:
        break;
    }
    return otNone;
}

void ImageEditorOperations::attachView(ImageView* view) {
    if (!view)
        return;
    // Stored as QPointer, so a destroyed view drops out of views() instead of dangling.
    m_views.append(view);
    LayeredImage& img = view->image();
    // Each page keeps at most five undo steps.
    img.setUndoLimit(5);
    img.setAutoUndo(true);
    // The key, mouse-down and mouse-move handlers act on CurImg, not on the view that sent the
    // event; only new objects are tied to their own view.
    connect(view, &ImageView::imageKeyPress, this, [this](QKeyEvent* e) { ImgKeyPress(e); });
    connect(view, &ImageView::imageMouseDown, this,
            [this](Qt::MouseButton b, const QPoint&) { ImgMouseDown(b); });
    // Positions arrive in view coordinates; EraserMouseMove maps them into the image.
    connect(view, &ImageView::imageMouseMove, this,
            [this](const QPoint& p) { EraserMouseMove(p.x(), p.y()); });
    connect(view, &ImageView::newObject, this, [this, view](int handle) { ImgNewObject(view, handle); });
    connect(view, &ImageView::zoomChanged, this, [this](double zoom) {
        if (m_onZoom)
            m_onZoom(zoom);
    });
}

QList<ImageView*> ImageEditorOperations::views() const {
    QList<ImageView*> result;
    for (const QPointer<ImageView>& v : m_views)
        if (v)
            result.append(v.data());
    return result;
}

void ImageEditorOperations::setCurImg(ImageView* view) {
    QPointer<ImageView> p(view);
    // Capturing a QPointer makes the provider return null once the view is destroyed.
    m_curImg = [p] { return p.data(); };
}

ImageView* ImageEditorOperations::CurImg() const {
    return m_curImg ? m_curImg() : nullptr;
}

ImageEditorOperations::BleachParams ImageEditorOperations::bleachParams() const {
    // Without a provider the defaults of 30 and 20 apply.
    return m_bleachParams ? m_bleachParams() : BleachParams{};
}

// ---------------------------------------------------------------- editor level

void ImageEditorOperations::ClearAll() {
    ImageView* v = CurImg();
    if (v) {
        // The eraser's brush layer is removed before the modes are reset.
        if (m_state == otEraser)
            ClearEraser();
        v->image().unselectAllObjects();
        v->image().clearSelection();
        v->setObjectMode(ImageView::ObjectMode::None);
        v->setMouseMode(ImageView::MouseMode::Scroll);
        v->setCursorKind(Cursor::Hand);
    }
    // The state drops to otNone even when there is no current view.
    setState(otNone);
}

void ImageEditorOperations::ImgMergeAll(ImageView* view) {
    ImageView* v = view ? view : CurImg();
    if (v)
        v->image().flatten();
}

void ImageEditorOperations::Undo() {
    if (ImageView* v = CurImg())
        v->image().undo();
}

void ImageEditorOperations::Redo() {
    if (ImageView* v = CurImg())
        v->image().redo();
}

void ImageEditorOperations::PageChanging() {
    // ClearEraser works on CurImg, so this must run while the outgoing page is still current.
    if (m_state == otEraser)
        ClearEraser();
    setState(otNone);
}

void ImageEditorOperations::SelLayer() {
    if (ImageView* v = CurImg()) {
        v->setObjectMode(ImageView::ObjectMode::None);
        // m_state is left as it is; ArmedTool then reports otNone for it.
        v->setMouseMode(ImageView::MouseMode::Layers);
    }
}

bool ImageEditorOperations::HasSomethingToCancel() const {
    const ImageView* v = CurImg();
    if (!v)
        return false;
    return v->isDrawing() || v->isEditingText() || v->image().hasSelection() ||
           !v->image().selectedObjects().isEmpty() || m_state != otNone;
}

void ImageEditorOperations::FinishTyping() {
    for (ImageView* v : views())
        v->finishTextEditing();
}

// ---------------------------------------------------------------- cleanup

void ImageEditorOperations::PiaoBaiSingle(ImageView* view) {
    if (!view)
        return;
    LayeredImage& img = view->image();
    // Flattening first puts all layers into the one bitmap that is bleached.
    img.flatten();
    if (img.bitmap().isNull())
        return;
    const BleachParams p = bleachParams();
    const QImage bleached = ImageProcessing::Bleach(img.bitmap(), p.winSize, p.offset);
    // A picture bleached before stays as it is: no step back to take, and nothing to save.
    if (bleached.convertToFormat(img.bitmap().format()) == img.bitmap())
        return;
    // One bleach is one step back, not one per processing pass.
    img.saveUndo();
    img.setBitmap(bleached);
}

void ImageEditorOperations::PiaoBai() {
    for (ImageView* v : views())
        PiaoBaiSingle(v);
}

void ImageEditorOperations::armSelectionTool(ImageView* v, TOTState state, int cursorKind) {
    setState(state);
    // Flattened so the rectangle later acts on one bitmap.
    v->image().flatten();
    // A drawing tool left armed would otherwise keep placing objects instead of selecting.
    v->setObjectMode(ImageView::ObjectMode::None);
    v->setMouseMode(ImageView::MouseMode::Select);
    v->setCursorKind(Cursor(cursorKind));
}

LayeredImage* ImageEditorOperations::selectionToApply(TOTState tool, int cursorKind) {
    ImageView* v = CurImg();
    if (!v)
        return nullptr;
    LayeredImage& img = v->image();
    if (!img.hasSelection()) {
        armSelectionTool(v, tool, cursorKind);
        return nullptr;
    }
    // With a selection the tool applies only if it is the armed one: a selection made under
    // otSel_Crop does nothing when PiaoBai_Sel is called, and no tool is re-armed. So the first
    // call arms, the pupil drags, and the next call or Enter applies.
    return m_state == tool ? &img : nullptr;
}

void ImageEditorOperations::PiaoBai_Sel() {
    LayeredImage* selected = selectionToApply(otSel_PiaoBai, int(Cursor::SelectionArrow));
    if (!selected)
        return;
    LayeredImage& img = *selected;
    const QImage picture = img.composeLayers(false);
    // The selection is clipped to the picture; a rectangle wholly off the page is dropped with no
    // undo step.
    const QRect r = img.selection().intersected(picture.rect());
    if (r.isEmpty()) {
        img.clearSelection();
        return;
    }
    img.saveUndo();
    const BleachParams p = bleachParams();
    // The thresholded region goes in as a layer at the selection's corner and is merged, so pixels
    // outside it stay as they were.
    img.addLayer(ImageProcessing::LocalMeanThreshold(picture.copy(r), p.winSize, p.offset), r.topLeft());
    img.mergeAllLayers();
    img.clearSelection();
}

void ImageEditorOperations::PiaoBai_Sel_Inverse() {
    LayeredImage* selected = selectionToApply(otSelInverse_PiaoBai, int(Cursor::SelectionArrow));
    if (!selected)
        return;
    LayeredImage& img = *selected;
    // Keep the selected pixels as they are, bleach the whole picture, then put them back on top.
    const QImage picture = img.composeLayers(false);
    const QRect r = img.selection().intersected(picture.rect());
    // Copied before processing, since applyProcessing replaces the pixels it comes from.
    const QImage kept = picture.copy(r);
    const BleachParams p = bleachParams();
    img.applyProcessing(
        [&](const QImage& b) { return ImageProcessing::LocalMeanThreshold(b, p.winSize, p.offset); });
    // An empty intersection leaves the whole picture bleached.
    if (!r.isEmpty())
        img.addLayer(kept, r.topLeft());
    m_hobj = -1;
    img.flatten();
}

void ImageEditorOperations::Crop() {
    LayeredImage* selected = selectionToApply(otSel_Crop, int(Cursor::Crop));
    if (!selected)
        return;
    LayeredImage& img = *selected;
    const ImageLayer& layer = img.layer(img.currentLayer());
    // The selection is in image coordinates; subtracting the layer position gives layer
    // coordinates, e.g. a layer at (10,10) and a selection at (50,60) give (40,50).
    const QRect r = img.selection().translated(-layer.pos);
    if (!r.intersects(layer.bitmap.rect())) {
        img.clearSelection();
        return;
    }
    img.applyProcessing([&](const QImage& b) { return ImageProcessing::Crop(b, r); });
    // The cropped bitmap now starts at the page origin.
    img.layerRef(img.currentLayer()).pos = QPoint();
    img.clearSelection();
}

void ImageEditorOperations::SelRegion() {
    // ClearAll leaves the state at otNone, so this selection arms no tool and Enter applies
    // nothing to it.
    ClearAll();
    ImageView* v = CurImg();
    if (!v)
        return;
    v->image().flatten();
    v->setMouseMode(ImageView::MouseMode::Select);
    v->setCursorKind(Cursor::SelectionArrow);
}

void ImageEditorOperations::Eraser(int ew) {
    ImageView* v = CurImg();
    if (!v)
        return;
    // Re-arming drops the old brush so a new one of the new width is built.
    if (m_state == otEraser)
        ClearEraser();
    v->image().flatten();
    setState(otEraser);
    v->setObjectMode(ImageView::ObjectMode::None);
    // MouseMode::None is what ArmedTool expects for the eraser.
    v->setMouseMode(ImageView::MouseMode::None);
    v->setCursorKind(Cursor::Eraser);
    PrepareEraserBrush(ew);
}

void ImageEditorOperations::PrepareEraserBrush(int ew) {
    ImageView* v = CurImg();
    if (!v)
        return;
    ew = std::max(1, ew);
    LayeredImage& img = v->image();
    // Layer 1 becomes the brush; one is added when the page has only its base layer.
    if (img.layerCount() == 1)
        img.addLayer();
    img.setCurrentLayer(1);
    // An ew by ew white disc on a transparent square; the transient flag lets ClearEraser tell it
    // from a real layer.
    QImage brush(ew, ew, QImage::Format_ARGB32_Premultiplied);
    brush.fill(Qt::transparent);
    QPainter p(&brush);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(0, 0, ew, ew));
    p.end();
    ImageLayer& layer = img.layerRef(1);
    layer.bitmap = brush;
    layer.displaySize = QSize();
    layer.transient = true;
    Q_EMIT img.changed();
    // Places the brush at once, at the image point under the view origin.
    EraserMouseMove(0, 0);
}

void ImageEditorOperations::EraserMouseMove(int x, int y) {
    ImageView* v = CurImg();
    if (!v || m_state != otEraser)
        return;
    LayeredImage& img = v->image();
    // Only a base plus the brush layer counts; any other layer count means there is no eraser
    // brush.
    if (img.layerCount() != 2)
        return;
    const QPointF p = v->viewToImage(QPoint(x, y));
    ImageLayer& brush = img.layerRef(1);
    const QSize bs = brush.bitmap.size();
    // The brush is centred on the pointer: ew 20 at image point (100.7, 50.2) gives position (90,
    // 40).
    brush.pos = QPoint(int(std::floor(p.x())) - bs.width() / 2, int(std::floor(p.y())) - bs.height() / 2);
    // While the button holds the mouse, the white disc is painted onto the base layer, shifted
    // into its coordinates; ImgMouseDown took the undo snapshot for the stroke.
    if (v->hasMouseCapture()) {
        ImageLayer& base = img.layerRef(0);
        if (!base.bitmap.isNull()) {
            QPainter painter(&base.bitmap);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(brush.pos - base.pos, brush.bitmap);
        }
    }
    Q_EMIT img.changed();
}

void ImageEditorOperations::ClearEraser() {
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    // Only a transient layer is removed, so a pasted second layer survives.
    if (img.layerCount() == 2 && img.layer(1).transient)
        img.removeLayer(1);
    v->setCursorKind(Cursor::Hand);
}

void ImageEditorOperations::BoldFont() {
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    img.flatten();
    if (img.bitmap().isNull())
        return;
    // Thickening uses the page DPI; the snapshot is taken after processing but before the bitmap
    // is replaced.
    const QImage thick = ImageProcessing::BoldFont(img.bitmap(), img.dpi());
    img.saveUndo();
    img.setBitmap(thick);
}

// ---------------------------------------------------------------- annotation

// Choosing a tool records no undo step: it changes nothing the pupil sees. Each placed object does.
ImageView* ImageEditorOperations::beginDrawingTool(TOTState state, int cursorKind, bool placementOffFirst) {
    ImageView* v = CurImg();
    if (!v)
        return nullptr;
    if (placementOffFirst)
        v->setObjectMode(ImageView::ObjectMode::None);
    v->image().unselectAllObjects();
    v->setCursorKind(Cursor(cursorKind));
    // Layers are merged only when switching tools; picking the same tool again keeps the page as
    // it is.
    if (m_state != state) {
        v->image().mergeAllLayers();
        setState(state);
    }
    return v;
}

// The view places objects of the kind with the next drag (the mouse no longer selects); returns the
// style the next object takes.
VectorObject::Style& ImageEditorOperations::placeObjects(ImageView* v, VectorObject::Kind kind) {
    v->setMouseMode(ImageView::MouseMode::Scroll);
    v->setObjectMode(ImageView::ObjectMode::Place);
    v->setPlaceKind(kind);
    return v->image().nextObjectStyle();
}

void ImageEditorOperations::Draw_Line(int w) {
    ImageView* v = beginDrawingTool(otDraw_Line, int(Cursor::Brush), true);
    if (!v)
        return;
    v->setObjectMode(ImageView::ObjectMode::Place);
    v->setPlaceKind(VectorObject::Kind::Line);
    VectorObject::Style& s = v->image().nextObjectStyle();
    // No end shape, so the line has no arrowhead; box highlighting is turned off for it.
    s.endShape = VectorObject::EndShape::None;
    s.penStyle = Qt::SolidLine;
    s.penColor = m_penColor;
    s.penWidth = w;
    s.boxHighlight = false;
}

void ImageEditorOperations::Draw_Arrow(int w) {
    ImageView* v = beginDrawingTool(otDraw_Arrow, int(Cursor::Brush), true);
    if (!v)
        return;
    VectorObject::Style& s = placeObjects(v, VectorObject::Kind::LabelLine);
    // The arrowhead is filled with the brush colour, so it follows the pen colour.
    s.endShape = VectorObject::EndShape::OutArrow;
    s.brushColor = m_penColor;
    s.brushStyle = Qt::SolidPattern;
    s.penWidth = w;
    // The shaft follows the chosen colour too; a box or text tool before would leave it invisible.
    s.penStyle = Qt::SolidLine;
    s.penColor = m_penColor;
}

void ImageEditorOperations::Draw_PolyLine(int w) {
    ImageView* v = beginDrawingTool(otDraw_Polyline, int(Cursor::PenNib), false);
    if (!v)
        return;
    VectorObject::Style& s = placeObjects(v, VectorObject::Kind::Polyline);
    s.penStyle = Qt::SolidLine;
    s.penColor = m_penColor;
    s.penWidth = w;
    s.boxHighlight = false;
    // No brush, so the polyline is drawn without a fill.
    s.brushStyle = Qt::NoBrush;
}

void ImageEditorOperations::Draw_Ractangle() {
    ImageView* v = beginDrawingTool(otDraw_Ractangle, int(Cursor::SelectionArrow), false);
    if (!v)
        return;
    VectorObject::Style& s = placeObjects(v, VectorObject::Kind::Box);
    s.penStyle = Qt::NoPen; // no outline: a white cover
    s.boxHighlight = false;
    s.brushColor = Qt::white;
    s.brushStyle = Qt::SolidPattern;
}

void ImageEditorOperations::Draw_Text(int fs) {
    ImageView* v = beginDrawingTool(otText, int(Cursor::SelectionArrow), false);
    if (!v)
        return;
    VectorObject::Style& s = placeObjects(v, VectorObject::Kind::Text);
    // Text boxes get a white fill and no outline, so they cover what lies under them.
    s.penStyle = Qt::NoPen;
    s.brushColor = Qt::white;
    s.brushStyle = Qt::SolidPattern;
    s.font = textObjectFont(fs);
}

void ImageEditorOperations::Obj_Sel() {
    if (ImageView* v = CurImg()) {
        // Only the object mode and cursor change; the state and mouse mode stay.
        v->setCursorKind(Cursor::ObjectArrow);
        v->setObjectMode(ImageView::ObjectMode::Edit);
    }
}

void ImageEditorOperations::Obj_Del() {
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    const QList<int> selected = img.selectedObjects();
    if (selected.isEmpty())
        return;
    // Declining leaves everything as it was, with no undo step.
    if (m_askYesNo && !m_askYesNo(QStringLiteral("确定要删除当前所选吗？")))
        return;
    img.saveUndo(); // so the deletion can be undone
    // Removal runs from the last selected handle back to the first.
    for (int i = int(selected.size()) - 1; i >= 0; --i)
        img.removeObject(selected[i]);
}

void ImageEditorOperations::ChangeFont(int iSize) {
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    const QList<int> selected = img.selectedObjects();
    if (selected.isEmpty())
        return;
    // Handles with no object behind them are skipped; one changed signal follows all updates.
    for (int h : selected)
        if (VectorObject* o = img.objectRef(h))
            o->style.font = textObjectFont(iSize);
    Q_EMIT img.changed();
}

void ImageEditorOperations::ObjCopy() {
    ImageView* v = CurImg();
    if (!v)
        return;
    const LayeredImage& img = v->image();
    QClipboard* clipboard = QApplication::clipboard();
    const QList<int> selected = img.selectedObjects();
    // Selected objects go to the clipboard as object data; otherwise the selected rectangle, or
    // the whole flattened page, goes as an image.
    if (!selected.isEmpty()) {
        QList<VectorObject> objects;
        for (int h : selected)
            if (const VectorObject* o = img.object(h))
                objects.append(*o);
        clipboard->setMimeData(VectorObject::toMimeData(objects));
    } else if (img.hasSelection()) {
        clipboard->setImage(img.flattenedCopy().copy(img.selection()));
    } else {
        clipboard->setImage(img.flattenedCopy());
    }
    // The copy also resets the tool, the selection and the selected objects.
    ClearAll();
}

void ImageEditorOperations::ObjPaste() {
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    const QList<VectorObject> objects = VectorObject::fromMimeData(QApplication::clipboard()->mimeData());
    if (!objects.isEmpty()) {
        img.unselectAllObjects();
        img.saveUndo();
        // Each copy is offset by 50 in x and y so it does not hide its original; the single
        // snapshot before the loop makes the whole paste one undo step.
        for (VectorObject o : objects) {
            o.translate(QPointF(50, 50));
            img.selectObject(img.addObject(o), true);
        }
    }
    // Object edit mode is entered even when the clipboard held no objects.
    Obj_Sel();
}

void ImageEditorOperations::ObjTextAdd(int fs, const QString& txt) {
    ClearAll();
    ImageView* v = CurImg();
    if (!v)
        return;
    LayeredImage& img = v->image();
    img.mergeAllLayers();
    img.saveUndo();
    VectorObject o;
    o.kind = VectorObject::Kind::Text;
    o.style = img.nextObjectStyle();
    o.style.penStyle = Qt::NoPen;
    o.style.brushColor = Qt::white;
    o.style.brushStyle = Qt::SolidPattern;
    o.style.font = textObjectFont(fs);
    // The box starts at (30,30), 200 wide and the font size plus 16 tall: size 24 gives the far
    // corner (230,70).
    o.points = QPolygonF({QPointF(30, 30), QPointF(30 + 200, 30 + fs + 16)});
    o.text = txt;
    m_hobj = img.addObject(o);
    Obj_Sel();
}

void ImageEditorOperations::PastePic() {
    PastePic(QApplication::clipboard()->image());
}

void ImageEditorOperations::PastePic(const QImage& picture) {
    ImageView* v = CurImg();
    if (!v || picture.isNull())
        return;
    LayeredImage& img = v->image();
    img.saveUndo();
    // A picture larger than the page enlarges the page, as a join does, instead of being cut.
    img.growPage(picture.size());
    // The picture is a new layer at the page origin; layers mode lets the pupil move it.
    img.addLayer(picture, QPoint(0, 0));
    v->setObjectMode(ImageView::ObjectMode::None);
    v->setMouseMode(ImageView::MouseMode::Layers);
}

// ---------------------------------------------------------------- events

void ImageEditorOperations::ImgKeyPress(QKeyEvent* event) {
    ImageView* v = CurImg();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter and Esc are accepted even when they change nothing, so they go no further.
        event->accept();
        if (!v || !v->image().hasSelection())
            return;
        // Only the three rectangle tools apply on Enter; drawing tools and the eraser ignore it.
        switch (m_state) {
        case otSel_PiaoBai:
            PiaoBai_Sel();
            break;
        case otSelInverse_PiaoBai:
            PiaoBai_Sel_Inverse();
            break;
        case otSel_Crop:
            Crop();
            break;
        default:
            break;
        }
    } else if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (!v)
            return;
        // One thing per press, nearest first; with nothing left, Esc leaves the module.
        LayeredImage& img = v->image();
        if (v->isEditingText())
            v->finishTextEditing();
        else if (img.hasSelection())
            img.clearSelection(); // the tool stays armed for the next rectangle
        else if (!img.selectedObjects().isEmpty())
            img.unselectAllObjects();
        else if (m_state != otNone)
            ClearAll();
    }
}

void ImageEditorOperations::ImgMouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        ClearAll();
    } else if (button == Qt::LeftButton && m_state == otEraser) {
        // The undo snapshot is taken as the eraser stroke begins, so one stroke is one undo step.
        if (ImageView* v = CurImg())
            v->image().saveUndo();
    }
}

void ImageEditorOperations::ImgNewObject(ImageView* view, int handle) {
    // Only the drawing states, otText through otDraw_Ractangle in the enum's order, record placed
    // objects.
    if (!view || m_state < otText || m_state > otDraw_Ractangle)
        return;
    // The snapshot is the picture as it was before this object, so one Undo takes it away.
    view->image().saveUndo(handle);
    // A new text box goes straight into edit mode so it can be typed into.
    if (m_state == otText)
        view->setObjectMode(ImageView::ObjectMode::Edit);
}
