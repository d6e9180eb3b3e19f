/*
 * Checks LayeredImage on its own: flattening layers and vector objects into one bitmap, keeping
 * transient layers out of it, the undo and redo history with its five-step limit and shared
 * pixels, and the clipboard format for objects. The pictures are single-colour fills, so a single
 * pixel shows which layer or object landed where.
 */
#include "platform/imaging/LayeredImage.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A filled white box with no outline, given by its top-left and bottom-right corners.
VectorObject whiteBox(QRectF r) {
    VectorObject o;
    o.kind = VectorObject::Kind::Box;
    o.style.penStyle = Qt::NoPen;
    o.style.brushColor = Qt::white;
    o.style.brushStyle = Qt::SolidPattern;
    o.points = QPolygonF({r.topLeft(), r.bottomRight()});
    return o;
}

} // namespace

TEST(LayeredImage, FlattenMergesLayersAndDrawsEveryObjectOnTop) {
    LayeredImage img;
    img.setImage(filled(100, 80, Qt::black));
    img.addLayer(filled(20, 10, Qt::red), QPoint(60, 50));
    img.addObject(whiteBox(QRectF(10, 10, 20, 20)));
    img.setSelection(QRect(0, 0, 5, 5));
    img.selectObject(img.objects().first().handle);

    // Flattening also clears the area selection and the object selection.
    img.flatten();
    EXPECT_EQ(img.layerCount(), 1);
    EXPECT_EQ(img.objectCount(), 0);
    EXPECT_FALSE(img.hasSelection());
    const QImage& b = img.bitmap();
    EXPECT_EQ(b.size(), QSize(100, 80));
    EXPECT_EQ(b.pixel(20, 20), qRgb(255, 255, 255)); // the box
    EXPECT_EQ(b.pixel(65, 55), qRgb(255, 0, 0));     // the layer, at its position
    EXPECT_EQ(b.pixel(5, 70), qRgb(0, 0, 0));
}

TEST(LayeredImage, ObjectsLandWhereTheyAreEvenOnAMovedCurrentLayer) {
    LayeredImage img;
    img.setImage(filled(100, 100, Qt::black));
    img.addLayer(filled(50, 50, Qt::blue), QPoint(40, 40)); // current
    img.addObject(whiteBox(QRectF(50, 50, 10, 10)));
    img.flatten();
    // The box is placed in picture coordinates: (55,55) is white even though the blue layer under
    // it starts at (40,40).
    EXPECT_EQ(img.bitmap().pixel(55, 55), qRgb(255, 255, 255));
    EXPECT_EQ(img.bitmap().pixel(45, 45), qRgb(0, 0, 255));
}

TEST(LayeredImage, TransientLayersNeverReachThePicture) {
    LayeredImage img;
    img.setImage(filled(40, 40, Qt::black));
    img.addLayer(filled(10, 10, Qt::white), QPoint(5, 5));
    img.layerRef(1).transient = true;
    EXPECT_EQ(img.flattenedCopy().pixel(8, 8), qRgb(0, 0, 0));
    // Only composeLayers(true) includes the transient white layer.
    EXPECT_EQ(img.composeLayers(true).pixel(8, 8), qRgb(255, 255, 255));
    img.flatten();
    EXPECT_EQ(img.layerCount(), 1);
    EXPECT_EQ(img.bitmap().pixel(8, 8), qRgb(0, 0, 0));
}

TEST(LayeredImage, UndoAndRedoRestoreLayersAndObjects) {
    LayeredImage img;
    img.setImage(filled(30, 30, Qt::black));
    img.saveUndo();
    const int h = img.addObject(whiteBox(QRectF(1, 1, 5, 5)));
    img.saveUndo();
    img.setBitmap(filled(30, 30, Qt::green));

    // Each saveUndo snapshots the state before the next change, so the first undo returns the
    // black bitmap with the box and the second the bare black one.
    img.undo();
    EXPECT_EQ(img.bitmap().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_NE(img.object(h), nullptr);
    img.undo();
    EXPECT_EQ(img.objectCount(), 0);
    EXPECT_FALSE(img.canUndo());
    img.redo();
    EXPECT_NE(img.object(h), nullptr);
    img.redo();
    EXPECT_EQ(img.bitmap().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_FALSE(img.canRedo());

    // A new step forgets what could be redone.
    img.undo();
    img.saveUndo();
    EXPECT_FALSE(img.canRedo());
}

TEST(LayeredImage, SixStepsLeaveOnlyFiveUndoable) {
    LayeredImage img;
    img.setImage(filled(10, 10, Qt::black));
    for (int i = 1; i <= 6; ++i) {
        img.saveUndo();
        img.setBitmap(filled(10, 10, QColor(i * 10, 0, 0)));
    }
    int undone = 0;
    while (img.canUndo()) {
        img.undo();
        ++undone;
    }
    // Six snapshots are taken but five are kept: the one holding the original black is dropped, so
    // undoing all of them lands on the first step's red 10.
    EXPECT_EQ(undone, 5);
    EXPECT_EQ(img.bitmap().pixel(0, 0), qRgb(10, 0, 0)); // the first step itself is gone for good
}

TEST(LayeredImage, HistoryOfObjectPlacementsSharesThePixels) {
    LayeredImage img;
    img.setImage(filled(1920, 1080, Qt::white));
    const qint64 picture = img.bitmap().sizeInBytes();
    for (int i = 0; i < 5; ++i) {
        img.saveUndo();
        img.addObject(whiteBox(QRectF(10 * i, 10, 5, 5)));
    }
    EXPECT_EQ(img.undoCount(), 5);
    EXPECT_LT(img.pixelMemory(), 3 * picture);
    // Only objects change between snapshots, so all five are expected to share the one bitmap, and
    // pixel memory stays at a single picture's size.
    EXPECT_EQ(img.pixelMemory(), picture);
}

TEST(LayeredImage, ObjectsOnAnEmptyPageGetAWhiteBaseWhenFlattened) {
    LayeredImage img;
    img.addObject(whiteBox(QRectF(10, 10, 20, 20)));
    img.flatten();
    EXPECT_FALSE(img.bitmap().isNull());
    // With no picture set, flattening still makes a base at least as wide as the box's right edge
    // at 30.
    EXPECT_GE(img.bitmap().width(), 30);
}

TEST(LayeredImage, ObjectsRoundTripThroughTheClipboardFormat) {
    VectorObject line;
    line.kind = VectorObject::Kind::LabelLine;
    line.style.penColor = Qt::red;
    line.style.penWidth = 7;
    line.style.endShape = VectorObject::EndShape::OutArrow;
    line.points = QPolygonF({QPointF(1, 2), QPointF(30, 40)});
    line.text = QStringLiteral("标签");
    // The unique_ptr owns the QMimeData that toMimeData returns; both objects must come back in
    // order with style, points and non-Latin text intact.
    std::unique_ptr<QMimeData> mime(VectorObject::toMimeData({line, whiteBox(QRectF(0, 0, 3, 3))}));
    const QList<VectorObject> back = VectorObject::fromMimeData(mime.get());
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].kind, VectorObject::Kind::LabelLine);
    EXPECT_EQ(back[0].style, line.style);
    EXPECT_EQ(back[0].points, line.points);
    EXPECT_EQ(back[0].text, line.text);
    EXPECT_EQ(back[1].kind, VectorObject::Kind::Box);
}
