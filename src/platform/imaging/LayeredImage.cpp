/*
 * Keeps a picture as a list of bitmap layers, with index 0 as the base page, plus a current-layer
 * index, vector objects found by integer handle, an object selection, a selection rectangle and
 * undo/redo stacks of snapshots. Every editing call emits changed(), and calls that touch the
 * history also emit historyChanged(). Layers marked transient act as tool overlays: they count
 * neither for emptiness nor in snapshots, restore keeps them in place, and merging drops them.
 * flatten() runs its steps in a fixed order: it merges through composeLayers, paints the objects
 * onto the merged layer, then clears the objects. Since snapshots hold whole ImageLayer lists,
 * pixelMemory counts each shared QImage only once.
 */
#include "platform/imaging/LayeredImage.h"

#include <QPainter>
#include <QSet>
#include <algorithm>

namespace {
// Gives every layer bitmap the same premultiplied ARGB format for painting. Null images and images
// already in that format are returned as they are, so they keep sharing their pixel data.
QImage toLayerFormat(const QImage& image) {
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

LayeredImage::LayeredImage(QObject* parent) : QObject(parent) {
    // Starts with one empty layer. The other methods index m_layers[0] and m_layers[m_current]
    // without checks, so at least one layer must always exist.
    m_layers.append(ImageLayer{});
}

void LayeredImage::setCurrentLayer(int index) {
    // An out-of-range index is clamped rather than rejected; for example 7 on three layers selects
    // layer 2.
    m_current = std::clamp(index, 0, layerCount() - 1);
}

int LayeredImage::addLayer(const QImage& bitmap, const QPoint& pos) {
    return insertLayer(layerCount(), bitmap, pos);
}

int LayeredImage::insertLayer(int index, const QImage& bitmap, const QPoint& pos) {
    // Any index past the end appends, which is how addLayer works. The new layer always becomes
    // current.
    index = std::clamp(index, 0, layerCount());
    ImageLayer layer;
    layer.bitmap = toLayerFormat(bitmap);
    layer.pos = pos;
    m_layers.insert(index, layer);
    m_current = index;
    Q_EMIT changed();
    return index;
}

void LayeredImage::removeLayer(int index) {
    if (index < 0 || index >= layerCount())
        return;
    // The last layer is never removed, only reset to an empty one, so the one-layer rule holds.
    if (layerCount() == 1) {
        m_layers[0] = ImageLayer{};
    } else {
        m_layers.removeAt(index);
    }
    // The current layer is kept where possible. With layers A, B, C: current 2 and removing 1
    // gives 1 (still C); current 1 and removing 1 gives 0 (A); current 0 and removing 0 stays 0,
    // which is now B.
    if (m_current > index || (m_current == index && index > 0))
        --m_current;
    m_current = std::clamp(m_current, 0, layerCount() - 1);
    Q_EMIT changed();
}

void LayeredImage::setBitmap(const QImage& bitmap) {
    ImageLayer& l = m_layers[m_current];
    l.bitmap = toLayerFormat(bitmap);
    // A cleared displaySize means the new bitmap is shown at its own pixel size.
    l.displaySize = QSize();
    Q_EMIT changed();
}

bool LayeredImage::isEmpty() const {
    for (const ImageLayer& l : m_layers)
        if (!l.transient && !l.bitmap.isNull())
            return false;
    return m_objects.isEmpty();
}

void LayeredImage::blank() {
    m_layers = {ImageLayer{}};
    m_current = 0;
    m_objects.clear();
    m_selectedObjects.clear();
    m_selection = QRect();
    Q_EMIT changed();
}

void LayeredImage::setImage(const QImage& image) {
    m_layers = {ImageLayer{}};
    m_layers[0].bitmap = toLayerFormat(image);
    m_current = 0;
    m_objects.clear();
    m_selectedObjects.clear();
    m_selection = QRect();
    Q_EMIT changed();
}

void LayeredImage::growPage(const QSize& size) {
    ImageLayer& base = m_layers[0];
    // This can only enlarge the page, one dimension at a time: a base of 800x600 with size
    // 1000x500 gives 1000x600. A null base always gets a white page, even when the size stays the
    // same.
    const QSize page = base.size().expandedTo(size);
    if (page == base.size() && !base.bitmap.isNull())
        return;
    QImage grown(page, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::white);
    if (!base.bitmap.isNull()) {
        QPainter p(&grown);
        // Old pixels go to the top left of a white page, drawn into base.size(). The page is then
        // moved to the origin and loses its stretch.
        p.drawImage(QRect(QPoint(0, 0), base.size()), base.bitmap);
    }
    base.bitmap = grown;
    base.pos = QPoint();
    base.displaySize = QSize();
    Q_EMIT changed();
}

void LayeredImage::setSelection(const QRect& rect) {
    // Normalizing turns a rectangle dragged up or left, which has a negative width or height, into
    // a proper one.
    m_selection = rect.normalized();
    Q_EMIT changed();
}

void LayeredImage::clearSelection() {
    if (m_selection.isNull())
        return;
    m_selection = QRect();
    Q_EMIT changed();
}

int LayeredImage::addObject(VectorObject object) {
    // Handles come from a running counter that blank() and setImage() leave alone, so the same
    // handle is never handed out twice.
    object.handle = m_nextHandle++;
    m_objects.append(object);
    Q_EMIT changed();
    return object.handle;
}

bool LayeredImage::removeObject(int handle) {
    for (int i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].handle == handle) {
            m_objects.removeAt(i);
            m_selectedObjects.removeAll(handle);
            Q_EMIT changed();
            return true;
        }
    }
    return false;
}

const VectorObject* LayeredImage::object(int handle) const {
    for (const VectorObject& o : m_objects)
        if (o.handle == handle)
            return &o;
    return nullptr;
}

// The pointer stays valid only until m_objects next changes, because adding or removing objects
// can move the elements.
VectorObject* LayeredImage::objectRef(int handle) {
    for (VectorObject& o : m_objects)
        if (o.handle == handle)
            return &o;
    return nullptr;
}

int LayeredImage::objectAt(const QPointF& p, qreal tolerance) const {
    // The search runs backwards because objects are painted in list order, so the topmost hit
    // wins. It returns -1 when nothing is hit.
    for (int i = int(m_objects.size()) - 1; i >= 0; --i)
        if (m_objects[i].hitTest(p, tolerance))
            return m_objects[i].handle;
    return -1;
}

void LayeredImage::selectObject(int handle, bool addToSelection) {
    if (!object(handle))
        return;
    if (!addToSelection)
        m_selectedObjects.clear();
    // Taking the handle out before appending it again keeps the selection free of duplicates and
    // moves the handle to the end.
    m_selectedObjects.removeAll(handle);
    m_selectedObjects.append(handle);
    Q_EMIT changed();
}

void LayeredImage::unselectAllObjects() {
    if (m_selectedObjects.isEmpty())
        return;
    m_selectedObjects.clear();
    Q_EMIT changed();
}

void LayeredImage::drawObjectsToCurrentLayer() {
    if (m_objects.isEmpty())
        return;
    ImageLayer& l = m_layers[m_current];
    if (l.bitmap.isNull())
        return;
    QPainter painter(&l.bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Objects live in image coordinates; the layer may be moved or stretched.
    const QSize shown = l.size();
    // Points map as (p - pos) * scale. For a 1000-pixel-wide bitmap shown 500 wide at pos (100,
    // 0), an object at x = 150 lands on pixel 100. The max(1, …) stops a division by zero.
    painter.scale(qreal(l.bitmap.width()) / std::max(1, shown.width()),
                  qreal(l.bitmap.height()) / std::max(1, shown.height()));
    painter.translate(-l.pos);
    for (const VectorObject& o : m_objects)
        o.paint(painter);
    painter.end();
    Q_EMIT changed();
}

QImage LayeredImage::composeLayers(bool includeTransient) const {
    const ImageLayer& base = m_layers[0];
    // The top left of area is subtracted from every layer position, so the layers are placed
    // relative to the base rectangle.
    QRect area = base.rect();
    QImage result;
    if (base.bitmap.isNull()) {
        // No base yet (a picture pasted onto an empty page): the base grows to hold every layer.
        area = QRect();
        for (const ImageLayer& l : m_layers)
            if (!l.bitmap.isNull() && (includeTransient || !l.transient))
                area = area.united(l.rect());
        if (area.isEmpty())
            return {};
        // Adding the origin keeps layer offsets measured from (0, 0). One layer at (50, 40) sized
        // 100x80 gives a white area 150x120.
        area = area.united(QRect(QPoint(0, 0), QSize(1, 1)));
        result = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::white);
    } else if (base.displaySize.isValid() && base.displaySize != base.bitmap.size()) {
        result = base.bitmap.scaled(base.displaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        result = base.bitmap;
    }
    // The painter starts only when some layer is really drawn, so a base with nothing over it is
    // returned without being touched.
    bool painted = false;
    QPainter painter;
    for (int i = 1; i < m_layers.size(); ++i) {
        const ImageLayer& l = m_layers[i];
        // Only layers from index 1 are tested for visibility; the base is always included.
        if (!l.visible || l.bitmap.isNull() || (l.transient && !includeTransient))
            continue;
        if (!painted) {
            painter.begin(&result);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painted = true;
        }
        painter.drawImage(QRect(l.pos - area.topLeft(), l.size()), l.bitmap);
    }
    if (painted)
        painter.end();
    return result;
}

void LayeredImage::mergeAllLayers() {
    const QPoint basePos = m_layers[0].bitmap.isNull() ? QPoint() : m_layers[0].pos;
    bool anyOther = false;
    for (int i = 1; i < m_layers.size(); ++i)
        anyOther = anyOther || !m_layers[i].transient;
    const bool stretchedBase =
        m_layers[0].displaySize.isValid() && m_layers[0].displaySize != m_layers[0].bitmap.size();
    // The only early return is for a single base that is not stretched. A lone transient overlay
    // still leads to a merge, and since composeLayers(false) is used, the merge drops that
    // overlay.
    if (!anyOther && !stretchedBase && m_layers.size() == 1)
        return; // nothing to merge; keep the pixels shared
    ImageLayer merged;
    merged.bitmap = composeLayers(false);
    merged.pos = basePos;
    m_layers = {merged};
    m_current = 0;
    Q_EMIT changed();
}

void LayeredImage::removeAllObjects() {
    if (m_objects.isEmpty())
        return;
    m_objects.clear();
    m_selectedObjects.clear();
    Q_EMIT changed();
}

void LayeredImage::flatten() {
    unselectAllObjects();
    // The white base runs from the origin to the right and bottom edges of all painted object
    // bounds, and is at least 1x1.
    if (m_layers.size() == 1 && m_layers[0].bitmap.isNull() && !m_objects.isEmpty()) {
        // Objects on an empty page get a white base under them instead of vanishing.
        QRectF area(0, 0, 1, 1);
        for (const VectorObject& o : m_objects)
            area = area.united(o.paintedBounds());
        const QRect a = area.toAlignedRect();
        QImage base(std::max(1, a.right() + 1), std::max(1, a.bottom() + 1),
                    QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::white);
        m_layers[0].bitmap = base;
        m_layers[0].pos = QPoint();
    }
    clearSelection();
    // Merged first, then drawn: objects float above every layer on screen, and a current layer
    // smaller than the picture would otherwise clip away the objects lying outside it.
    mergeAllLayers();
    drawObjectsToCurrentLayer();
    removeAllObjects();
    Q_EMIT changed();
}

QImage LayeredImage::flattenedCopy() const {
    // The copy has no parent and no history. Flattening it leaves this object's layers and objects
    // unchanged.
    LayeredImage copy;
    copy.m_layers = m_layers;
    copy.m_current = m_current;
    copy.m_objects = m_objects;
    copy.flatten();
    return copy.m_layers[0].bitmap;
}

void LayeredImage::setUndoLimit(int limit) {
    // A negative limit counts as zero, which empties both stacks. Oldest entries go first.
    m_undoLimit = std::max(0, limit);
    while (m_undo.size() > m_undoLimit)
        m_undo.removeFirst();
    while (m_redo.size() > m_undoLimit)
        m_redo.removeFirst();
    Q_EMIT historyChanged();
}

LayeredImage::Snapshot LayeredImage::takeSnapshot(int excludeObject) const {
    Snapshot s;
    int current = 0;
    for (int i = 0; i < m_layers.size(); ++i) {
        // Transient layers are skipped and the current index is mapped to its place among the kept
        // layers. With base, overlay (transient), drawing and current 2, the snapshot holds two
        // layers with current 1. If the current layer is transient, current becomes 0.
        if (m_layers[i].transient)
            continue;
        if (i == m_current)
            current = int(s.layers.size());
        s.layers.append(m_layers[i]);
    }
    if (s.layers.isEmpty())
        s.layers.append(ImageLayer{});
    s.current = current;
    for (const VectorObject& o : m_objects)
        if (o.handle != excludeObject)
            s.objects.append(o);
    return s;
}

void LayeredImage::restore(const Snapshot& snapshot) {
    // A tool overlay stays where it is: undoing a stroke must not take the eraser away.
    QList<ImageLayer> layers = snapshot.layers;
    // The live transient layers are put back after the restored ones. If one of them was current,
    // it stays current at its new index.
    int current = std::clamp(snapshot.current, 0, int(layers.size()) - 1);
    for (int i = 0; i < m_layers.size(); ++i) {
        if (!m_layers[i].transient)
            continue;
        if (i == m_current)
            current = int(layers.size());
        layers.append(m_layers[i]);
    }
    m_layers = layers;
    m_current = current;
    m_objects = snapshot.objects;
    m_selectedObjects.clear();
    Q_EMIT changed();
}

void LayeredImage::pushLimited(QList<Snapshot>& stack, Snapshot snapshot) {
    // With a limit of zero nothing is stored, so undo is turned off.
    if (m_undoLimit <= 0)
        return;
    stack.append(std::move(snapshot));
    while (stack.size() > m_undoLimit)
        stack.removeFirst();
}

void LayeredImage::saveUndo(int excludeObject) {
    pushLimited(m_undo, takeSnapshot(excludeObject));
    // Any new edit makes the redo entries invalid.
    m_redo.clear();
    Q_EMIT historyChanged();
}

void LayeredImage::undo() {
    if (m_undo.isEmpty())
        return;
    // The present state goes onto the opposite stack before the older one is restored, which lets
    // undo and redo step back and forth.
    pushLimited(m_redo, takeSnapshot());
    const Snapshot s = m_undo.takeLast();
    restore(s);
    Q_EMIT historyChanged();
}

void LayeredImage::redo() {
    if (m_redo.isEmpty())
        return;
    pushLimited(m_undo, takeSnapshot());
    const Snapshot s = m_redo.takeLast();
    restore(s);
    Q_EMIT historyChanged();
}

void LayeredImage::clearHistory() {
    m_undo.clear();
    m_redo.clear();
    Q_EMIT historyChanged();
}

void LayeredImage::applyProcessing(const std::function<QImage(const QImage&)>& fn) {
    if (m_autoUndo)
        saveUndo();
    // The result replaces the current layer through setBitmap, which also clears its displaySize.
    // When auto-undo is on, the state is saved first.
    setBitmap(fn(bitmap()));
}

qint64 LayeredImage::pixelMemory() const {
    QSet<qint64> seen;
    qint64 total = 0;
    auto count = [&](const QList<ImageLayer>& layers) {
        for (const ImageLayer& l : layers) {
            if (l.bitmap.isNull())
                continue;
            // Copies of a QImage that share pixels have the same cacheKey, so a bitmap held by
            // several snapshots is counted once. Vector objects are not counted.
            const qint64 key = l.bitmap.cacheKey();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            total += l.bitmap.sizeInBytes();
        }
    };
    count(m_layers);
    for (const Snapshot& s : m_undo)
        count(s.layers);
    for (const Snapshot& s : m_redo)
        count(s.layers);
    return total;
}
