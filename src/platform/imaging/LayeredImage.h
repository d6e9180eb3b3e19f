#pragma once

#include "platform/imaging/ImageLayer.h"
#include "platform/imaging/VectorObject.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <functional>

// The picture of an image page without any display: bitmap layers with positions (layer 0 the
// base), a current layer, vector objects with the properties of the next one, a rectangle
// selection, and an undo/redo history of snapshots of layers plus objects. Snapshots share the
// pixels of unchanged layers (QImage implicit sharing), so a history is cheap when little changed.
class LayeredImage : public QObject {
    Q_OBJECT
public:
    explicit LayeredImage(QObject* parent = nullptr);

    // ---- layers
    int layerCount() const { return int(m_layers.size()); }
    const ImageLayer& layer(int index) const { return m_layers[index]; }
    ImageLayer& layerRef(int index) { return m_layers[index]; } // call changed() after editing
    int currentLayer() const { return m_current; }
    void setCurrentLayer(int index);
    // Appends a layer (ARGB32_Premultiplied) and makes it current; returns its index.
    int addLayer(const QImage& bitmap = {}, const QPoint& pos = {});
    // Inserts a layer at index (0 = below everything) and makes it current.
    int insertLayer(int index, const QImage& bitmap = {}, const QPoint& pos = {});
    void removeLayer(int index);
    // The bitmap of the current layer.
    const QImage& bitmap() const { return m_layers[m_current].bitmap; }
    void setBitmap(const QImage& bitmap);
    // Size of the base layer: the picture's size.
    QSize size() const { return m_layers[0].size(); }
    bool isEmpty() const;
    // One empty base layer, no objects, no selection (the history is kept).
    void blank();
    // Replaces everything by one base layer holding image (the history is kept).
    void setImage(const QImage& image);
    // Makes the page at least this size: the base grows with white paper to the right and below,
    // what it held stays in place.
    void growPage(const QSize& size);

    // ---- resolution of the bitmap, 300 DPI for a new image
    double dpi() const { return m_dpi; }
    void setDpi(double dpi) { m_dpi = dpi; }

    // ---- rectangle selection, in image pixels
    QRect selection() const { return m_selection; }
    bool hasSelection() const { return !m_selection.isEmpty(); }
    void setSelection(const QRect& rect);
    void clearSelection();

    // ---- vector objects (identified by handle)
    const QList<VectorObject>& objects() const { return m_objects; }
    int objectCount() const { return int(m_objects.size()); }
    int addObject(VectorObject object); // returns its handle
    bool removeObject(int handle);
    const VectorObject* object(int handle) const;
    VectorObject* objectRef(int handle);                             // call changed() after editing
    int objectAt(const QPointF& p, qreal tolerance) const;           // topmost, or -1
    QList<int> selectedObjects() const { return m_selectedObjects; } // in selection order
    bool isObjectSelected(int handle) const { return m_selectedObjects.contains(handle); }
    void selectObject(int handle, bool addToSelection = false);
    void unselectAllObjects();
    // The properties the next placed object takes over.
    VectorObject::Style& nextObjectStyle() { return m_nextStyle; }
    const VectorObject::Style& nextObjectStyle() const { return m_nextStyle; }

    // ---- flattening
    // Draws every object into the current layer's bitmap, antialiased (objects stay).
    void drawObjectsToCurrentLayer();
    // Merges all layers into one base layer; transient layers are dropped. Objects stay objects.
    void mergeAllLayers();
    void removeAllObjects();
    // Unselect objects, remove the selection, merge the layers, draw the objects into the merged
    // picture (antialiased), remove the objects.
    void flatten();
    // What flatten() would produce, without changing anything.
    QImage flattenedCopy() const;
    // The layers composed as shown (transient ones included), objects not drawn.
    QImage composeLayers(bool includeTransient) const;

    // ---- undo and redo
    int undoLimit() const { return m_undoLimit; }
    void setUndoLimit(int limit);
    // Automatic undo: processing through applyProcessing() records a snapshot first.
    bool autoUndo() const { return m_autoUndo; }
    void setAutoUndo(bool on) { m_autoUndo = on; }
    // Records the whole image (layers and objects); a new step forgets what could be redone.
    // excludeObject leaves that object out, so the snapshot is the image as it was before it.
    void saveUndo(int excludeObject = -1);
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    void undo();
    void redo();
    void clearHistory();
    // Replaces the current layer's bitmap by fn(bitmap), after an automatic snapshot.
    void applyProcessing(const std::function<QImage(const QImage&)>& fn);

    // Bytes of pixel memory held by the layers and the history, shared pixels counted once.
    qint64 pixelMemory() const;

Q_SIGNALS:
    void changed();
    // What can be undone or redone changed.
    void historyChanged();

private:
    struct Snapshot {
        QList<ImageLayer> layers;
        int current = 0;
        QList<VectorObject> objects;
    };
    Snapshot takeSnapshot(int excludeObject = -1) const;
    void restore(const Snapshot& snapshot);
    void pushLimited(QList<Snapshot>& stack, Snapshot snapshot);

    QList<ImageLayer> m_layers;
    int m_current = 0;
    QList<VectorObject> m_objects;
    QList<int> m_selectedObjects;
    int m_nextHandle = 1;
    VectorObject::Style m_nextStyle;
    QRect m_selection;
    double m_dpi = 300.0;
    int m_undoLimit = 5;
    bool m_autoUndo = true;
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
};
