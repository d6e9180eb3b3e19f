/*
 * Drives ImageEditorOperations against the views and images of ImagingFixture. After each command
 * it checks tool state, cursor, mouse and object modes, layers and undo counts. Most tests act on
 * img() of the current view. Commands arm a tool state such as otSel_Crop, otEraser or
 * otDraw_Line, and Enter, Esc and mouse events then act according to that state. Each effective
 * edit is expected to be exactly one undo step, while choosing a tool, an empty command or a
 * refused question adds none. Questions go through setAskYesNo, so tests answer them without a
 * dialog.
 */
#include "ImagingFixture.h"
#include "PrintedPage.h"
#include "platform/imaging/ImageProcessing.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

namespace {
// Sends a plain key press straight to ImgKeyPress. The event starts ignored, so isAccepted
// afterwards shows that the handler took it.
void pressKey(ImageEditorOperations& ops, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    e.ignore();
    ops.ImgKeyPress(&e);
    EXPECT_TRUE(e.isAccepted()); // Enter and Esc are always consumed in an image view
}
} // namespace

using Cursor = ImageView::CursorKind;

// PiaoBai acts on every view, not only the current one. View 1 also holds a solid black 20 × 20
// box object, which afterwards shows as black pixels in its bitmap with no object left.
TEST_F(ImagingFixture, BleachAllTurnsUniformGreyPagesWhiteOnEveryView) {
    for (auto& v : views)
        v->image().setImage(filled(80, 60, QColor(128, 128, 128)));
    views[1]->image().addObject([] {
        VectorObject o; // an object is flattened in first
        o.kind = VectorObject::Kind::Box;
        o.style.brushStyle = Qt::SolidPattern;
        o.style.brushColor = Qt::black;
        o.style.penStyle = Qt::NoPen;
        o.points = QPolygonF({QPointF(20, 20), QPointF(40, 40)});
        return o;
    }());
    ops.PiaoBai();
    EXPECT_EQ(countColour(views[0]->image().bitmap(), qRgb(255, 255, 255)), 80 * 60);
    EXPECT_EQ(countColour(views[2]->image().bitmap(), qRgb(255, 255, 255)), 80 * 60);
    EXPECT_EQ(views[1]->image().objectCount(), 0);
    EXPECT_GT(countColour(views[1]->image().bitmap(), qRgb(0, 0, 0)), 0);
}

// The whole bleach, however many pixels change, is recorded as a single undo step.
TEST_F(ImagingFixture, OneUndoTakesBackAWholeBleach) {
    const QImage before = page();
    img().setImage(before);
    ops.PiaoBaiSingle(current);
    EXPECT_NE(img().bitmap(), before);
    EXPECT_EQ(img().undoCount(), 1);
    ops.Undo();
    EXPECT_EQ(img().bitmap(), before);
    EXPECT_FALSE(img().canUndo());
}

// Six actions of different kinds, each one step: five can be undone, back to the first's result.
TEST_F(ImagingFixture, SixActionsLeaveFiveUndoable) {
    img().setImage(page());
    // Every question is answered yes, so the deletion at step 6 goes through.
    ops.setAskYesNo([](const QString&) { return true; });
    ops.PiaoBaiSingle(current); // 1
    const QImage afterFirst = img().flattenedCopy();
    ops.Draw_Ractangle();
    current->placeObject(QPointF(5, 5), QPointF(30, 30)); // 2
    ops.BoldFont();                                       // 3
    ops.PastePic(filled(10, 10, Qt::red));                // 4
    // Choosing the line tool records nothing; only placing the line counts as action 5.
    ops.Draw_Line(2);
    current->placeObject(QPointF(50, 50), QPointF(90, 60)); // 5
    img().selectObject(img().objects().first().handle);
    ops.Obj_Del(); // 6
    EXPECT_EQ(img().undoCount(), 5);
    for (int i = 0; i < 5; ++i)
        ops.Undo();
    EXPECT_FALSE(img().canUndo());
    // flattenedCopy is compared so that objects and layers count as well as the bitmap.
    EXPECT_EQ(img().flattenedCopy(), afterFirst);
}

TEST_F(ImagingFixture, RectangleBleachArmsWithoutSelectionAndAppliesOnlyInItsOwnState) {
    const QImage before = page();
    img().setImage(before);

    // A selection while another tool is active: nothing happens.
    img().setSelection(QRect(0, 0, 50, 50));
    // The state is set to crop directly, so PiaoBai_Sel sees a selection under another tool and
    // must change neither the picture nor the state.
    ops.setState(otSel_Crop);
    ops.PiaoBai_Sel();
    EXPECT_EQ(img().bitmap(), before);
    EXPECT_EQ(ops.State(), otSel_Crop);

    // Without a selection the command only arms the tool.
    img().clearSelection();
    ops.PiaoBai_Sel();
    EXPECT_EQ(ops.State(), otSel_PiaoBai);
    EXPECT_EQ(current->mouseMode(), ImageView::MouseMode::Select);
    EXPECT_EQ(current->cursorKind(), Cursor::SelectionArrow);
    EXPECT_EQ(img().bitmap(), before);

    // Enter bleaches the selected rectangle only; the tool stays armed.
    img().setSelection(QRect(0, 0, 50, 50));
    // Enter applies the armed bleach to the 50 × 50 selection. Afterwards the selection is gone
    // but otSel_PiaoBai remains, ready for another rectangle.
    pressKey(ops, Qt::Key_Return);
    EXPECT_FALSE(img().hasSelection());
    EXPECT_EQ(ops.State(), otSel_PiaoBai);
    EXPECT_EQ(img().bitmap().pixel(20, 30), qRgb(255, 255, 255));    // grey paper inside: white
    EXPECT_EQ(img().bitmap().pixel(20, 11), qRgb(0, 0, 0));          // the stroke stays
    EXPECT_EQ(img().bitmap().pixel(100, 80), before.pixel(100, 80)); // outside untouched
    // Undo restores the whole picture as it was before the rectangle bleach.
    ops.Undo();
    EXPECT_EQ(img().bitmap(), before);
}

TEST_F(ImagingFixture, InverseBleachKeepsTheSelectedPixelsIdentical) {
    const QImage before = page();
    img().setImage(before);
    ops.PiaoBai_Sel_Inverse();
    EXPECT_EQ(ops.State(), otSelInverse_PiaoBai);
    const QRect sel(5, 5, 50, 30);
    img().setSelection(sel);
    // The first call, with no selection, only armed the inverse tool. This second call, with a
    // selection, bleaches everything outside the 50 × 30 rectangle and keeps its pixels exactly.
    // It also clears the selection and leaves hobj at -1.
    ops.PiaoBai_Sel_Inverse();
    const QImage after = img().bitmap();
    EXPECT_EQ(after.copy(sel), before.copy(sel));
    EXPECT_EQ(after.pixel(100, 80), qRgb(255, 255, 255));
    EXPECT_EQ(after.pixel(61, 50), qRgb(0, 0, 0));
    EXPECT_EQ(ops.hobj(), -1);
    EXPECT_FALSE(img().hasSelection());
}

TEST_F(ImagingFixture, CropNeedsASelectionAndItsState) {
    img().setImage(page());
    pressKey(ops, Qt::Key_Return); // nothing armed, nothing selected
    // The page stays 120 × 90, the size page() gives, after each key that must not crop.
    EXPECT_EQ(img().size(), QSize(120, 90));
    ops.Crop();
    EXPECT_EQ(ops.State(), otSel_Crop);
    EXPECT_EQ(current->cursorKind(), Cursor::Crop);
    pressKey(ops, Qt::Key_Enter); // armed but no selection yet
    EXPECT_EQ(img().size(), QSize(120, 90));
    img().setSelection(QRect(10, 10, 30, 20));
    pressKey(ops, Qt::Key_Escape); // Esc drops the selection and keeps the tool
    EXPECT_FALSE(img().hasSelection());
    EXPECT_EQ(ops.State(), otSel_Crop);
    img().setSelection(QRect(10, 10, 30, 20));
    pressKey(ops, Qt::Key_Enter);
    // Crop keeps exactly the 30 × 20 selection. Pixel (5, 1) of the result is pixel (15, 11) of
    // the page, which is expected to be black.
    EXPECT_EQ(img().size(), QSize(30, 20));
    EXPECT_EQ(img().bitmap().pixel(5, 1), qRgb(0, 0, 0));
    EXPECT_EQ(ops.State(), otSel_Crop);
    ops.Undo();
    EXPECT_EQ(img().size(), QSize(120, 90));
}

TEST_F(ImagingFixture, EraserBrushFollowsTheMouseAndNeverReachesTheFlattenedPicture) {
    current->show();
    img().setImage(filled(100, 100, Qt::black));
    // Eraser(20) adds a second layer holding a 20 × 20 brush bitmap without changing the mouse
    // mode.
    ops.Eraser(20);
    EXPECT_EQ(ops.State(), otEraser);
    ASSERT_EQ(img().layerCount(), 2);
    EXPECT_EQ(img().layer(1).bitmap.size(), QSize(20, 20));
    EXPECT_EQ(current->cursorKind(), Cursor::Eraser);
    EXPECT_EQ(current->mouseMode(), ImageView::MouseMode::None);

    // Moving without the button only moves the brush.
    const QPoint at = current->imageToView(QPointF(50, 50));
    ops.EraserMouseMove(at.x(), at.y());
    EXPECT_EQ(img().layer(1).pos, QPoint(40, 40));
    EXPECT_EQ(countColour(img().flattenedCopy(), qRgb(255, 255, 255)), 0);

    // A new width replaces the brush and keeps the eraser.
    ops.Eraser(30);
    EXPECT_EQ(ops.State(), otEraser);
    ASSERT_EQ(img().layerCount(), 2);
    EXPECT_EQ(img().layer(1).bitmap.size(), QSize(30, 30));

    // Flattening while the eraser is active leaves no disc.
    ops.ImgMergeAll();
    EXPECT_EQ(countColour(img().bitmap(), qRgb(255, 255, 255)), 0);
    // ClearEraser removes the brush layer and brings back the hand cursor.
    ops.ClearEraser();
    EXPECT_EQ(img().layerCount(), 1);
    EXPECT_EQ(current->cursorKind(), Cursor::Hand);
}

TEST_F(ImagingFixture, EraserStrokeStampsWhiteDiscsAndIsOneUndoStep) {
    // The view is shown so that the QTest mouse events below reach its viewport.
    current->show();
    img().setImage(filled(100, 100, Qt::black));
    ops.Eraser(10);
    const QPoint a = current->imageToView(QPointF(30, 30));
    const QPoint b = current->imageToView(QPointF(60, 30));
    QTest::mousePress(current->viewport(), Qt::LeftButton, {}, a);
    QTest::mouseMove(current->viewport(), a);
    QTest::mouseMove(current->viewport(), b);
    QTest::mouseRelease(current->viewport(), Qt::LeftButton, {}, b);
    ops.ClearEraser();
    const QImage& bmp = img().bitmap();
    EXPECT_EQ(bmp.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(bmp.pixel(60, 30), qRgb(255, 255, 255));
    EXPECT_EQ(bmp.pixel(45, 30), qRgb(0, 0, 0)); // nothing between the reported positions
    // The whole stroke, from press to release, is taken back by one undo.
    ops.Undo();
    EXPECT_EQ(countColour(img().bitmap(), qRgb(255, 255, 255)), 0);
}

TEST_F(ImagingFixture, ThickeningKeepsTheSizeAndIsUndoable) {
    // Odd sizes, 97 × 61, make sure thickening keeps the exact size.
    img().setImage(page(97, 61));
    ops.BoldFont();
    EXPECT_EQ(img().size(), QSize(97, 61));
    EXPECT_EQ(img().undoCount(), 1);
}

// 加粗字体 on a bleached page of printed text: the strokes visibly grow, again on a second press.
TEST_F(ImagingFixture, ThickeningABleachedTextPageGrowsItsStrokes) {
    img().setImage(
        PrintedPage(QSize(360, 120), 16, QStringLiteral("已知函数 f(x)=x²+2x，求最小值。Solve 3x+1=7.")));
    ops.PiaoBaiSingle(current);
    const int bleached = DarkPixels(img().flattenedCopy());
    // The first BoldFont must raise the dark count by half and the second by a quarter again. With
    // 400 bleached pixels the first needs over 600; if it gave 640, the second would need over
    // 800.
    ASSERT_GT(bleached, 200);
    ops.BoldFont();
    const int once = DarkPixels(img().flattenedCopy());
    EXPECT_GT(once, bleached * 3 / 2);
    ops.BoldFont();
    EXPECT_GT(DarkPixels(img().flattenedCopy()), once * 5 / 4);
    EXPECT_EQ(img().size(), QSize(360, 120));
}

TEST_F(ImagingFixture, APastedPictureLargerThanThePageEnlargesIt) {
    img().setImage(filled(100, 60, Qt::white));
    QImage large = filled(150, 80, Qt::blue);
    // The 150 × 80 picture is wider and taller than the 100 × 60 page, so the page grows to hold
    // it, and undo shrinks it back.
    ops.PastePic(large);
    EXPECT_EQ(img().size(), QSize(150, 80));
    const QImage flat = img().flattenedCopy();
    EXPECT_EQ(flat.size(), QSize(150, 80));
    EXPECT_EQ(flat.pixel(149, 79), qRgb(0, 0, 255)); // nothing of it is cut
    ops.Undo();
    EXPECT_EQ(img().size(), QSize(100, 60));
    // On an empty page the page takes the picture's size.
    img().blank();
    ops.PastePic(large);
    EXPECT_EQ(img().flattenedCopy().size(), QSize(150, 80));
}

// Esc takes back one thing at a time: the selection, then selected objects, then the tool.
TEST_F(ImagingFixture, EscCancelsOneThingAtATime) {
    img().setImage(filled(100, 100, Qt::white));
    ops.Draw_Ractangle();
    current->placeObject(QPointF(10, 10), QPointF(40, 40));
    img().selectObject(img().objects().first().handle);
    img().setSelection(QRect(50, 50, 20, 20));
    // This stays true while a selection, selected objects or an armed tool remain.
    EXPECT_TRUE(ops.HasSomethingToCancel());
    // Each Esc removes only the first of these still present, in the order selection, objects,
    // tool.
    pressKey(ops, Qt::Key_Escape);
    EXPECT_FALSE(img().hasSelection());
    EXPECT_EQ(img().selectedObjects().size(), 1);
    pressKey(ops, Qt::Key_Escape);
    EXPECT_TRUE(img().selectedObjects().isEmpty());
    EXPECT_EQ(ops.State(), otDraw_Ractangle);
    pressKey(ops, Qt::Key_Escape);
    EXPECT_EQ(ops.State(), otNone);
    EXPECT_EQ(img().objectCount(), 1); // nothing is deleted by Esc
    EXPECT_FALSE(ops.HasSomethingToCancel());
}

TEST_F(ImagingFixture, PastedTextBoxHasItsFixedPlaceAndSize) {
    img().setImage(filled(400, 300, Qt::white));
    ops.ObjTextAdd(16, QStringLiteral("粘贴的文字"));
    ASSERT_EQ(img().objectCount(), 1);
    const VectorObject* o = img().object(ops.hobj());
    ASSERT_NE(o, nullptr);
    // The box lands at (30, 30) with size 200 × 32 on this 400 × 300 page, with a bold 16-point
    // face and no pen.
    EXPECT_EQ(o->bounds(), QRectF(30, 30, 200, 32));
    EXPECT_EQ(o->text, QStringLiteral("粘贴的文字"));
    EXPECT_EQ(o->style.font.family(), QStringLiteral("宋体"));
    EXPECT_TRUE(o->style.font.bold());
    EXPECT_EQ(o->style.font.pointSize(), 16);
    EXPECT_EQ(o->style.penStyle, Qt::NoPen);
    EXPECT_EQ(current->objectMode(), ImageView::ObjectMode::Edit);
    ops.Undo();
    EXPECT_EQ(img().objectCount(), 0);
}

TEST_F(ImagingFixture, CopiedObjectsArePastedFiftyRightAndDown) {
    img().setImage(filled(400, 300, Qt::white));
    ops.Draw_Ractangle();
    current->placeObject(QPointF(10, 20), QPointF(60, 80));
    ops.Draw_Line(3);
    current->placeObject(QPointF(100, 100), QPointF(150, 120));
    ASSERT_EQ(img().objectCount(), 2);
    for (const VectorObject& o : img().objects())
        img().selectObject(o.handle, true);
    ops.ObjCopy();
    EXPECT_EQ(ops.State(), otNone); // copying resets the tool
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(VectorObject::MimeType));

    ops.ObjPaste();
    ASSERT_EQ(img().objectCount(), 4);
    // Copies are appended after the originals, shifted 50 right and 50 down, and keep their style,
    // such as pen width 3.
    EXPECT_EQ(img().objects()[2].bounds(), img().objects()[0].bounds().translated(50, 50));
    EXPECT_EQ(img().objects()[3].points, img().objects()[1].points.translated(50, 50));
    EXPECT_EQ(img().objects()[3].style.penWidth, 3);
    EXPECT_EQ(current->objectMode(), ImageView::ObjectMode::Edit);
    ops.Undo();
    EXPECT_EQ(img().objectCount(), 2);
}

TEST_F(ImagingFixture, PastingWithoutObjectsOnTheClipboardOnlySelectsObjects) {
    img().setImage(filled(50, 50, Qt::white));
    QApplication::clipboard()->setText(QStringLiteral("plain"));
    // Plain text carries no VectorObject::MimeType data. Pasting therefore adds nothing, records
    // no undo step and only switches to the object-selection cursor.
    ops.ObjPaste();
    EXPECT_EQ(img().objectCount(), 0);
    EXPECT_EQ(img().undoCount(), 0);
    EXPECT_EQ(current->cursorKind(), Cursor::ObjectArrow);
}

TEST_F(ImagingFixture, CopiedAreaBecomesAPictureThatPastesAsAMovableLayer) {
    img().setImage(page());
    img().setSelection(QRect(10, 10, 30, 3));
    // With an area selected, ObjCopy puts that 30 × 3 rectangle on the clipboard as an image and
    // drops the selection.
    ops.ObjCopy();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(30, 3));
    EXPECT_FALSE(img().hasSelection());

    // Without an argument, PastePic takes the clipboard picture and adds it as a layer at the
    // origin. The mouse mode switches to Layers.
    ops.PastePic();
    EXPECT_EQ(img().layerCount(), 2);
    EXPECT_EQ(img().layer(1).pos, QPoint(0, 0));
    EXPECT_EQ(current->mouseMode(), ImageView::MouseMode::Layers);
    ops.Undo();
    EXPECT_EQ(img().layerCount(), 1);
}

TEST_F(ImagingFixture, DeletingAsksAndNoKeepsEveryObject) {
    img().setImage(filled(200, 200, Qt::white));
    ops.Draw_Ractangle();
    current->placeObject(QPointF(10, 10), QPointF(50, 50));
    current->placeObject(QPointF(60, 60), QPointF(90, 90));
    img().selectObject(img().objects()[0].handle);
    img().selectObject(img().objects()[1].handle, true);

    QString asked;
    // The asker records the question and refuses, so both selected objects must survive.
    ops.setAskYesNo([&](const QString& q) {
        asked = q;
        return false;
    });
    ops.Obj_Del();
    EXPECT_EQ(asked, QStringLiteral("确定要删除当前所选吗？"));
    EXPECT_EQ(img().objectCount(), 2);

    ops.setAskYesNo([](const QString&) { return true; });
    ops.Obj_Del();
    EXPECT_EQ(img().objectCount(), 0);
    ops.Undo();
    EXPECT_EQ(img().objectCount(), 2);

    int questions = 0;
    // The comma expression counts the question and still answers yes.
    ops.setAskYesNo([&](const QString&) { return ++questions, true; });
    img().unselectAllObjects();
    ops.Obj_Del(); // nothing selected: no question
    EXPECT_EQ(questions, 0);
}

TEST_F(ImagingFixture, ChoosingADrawingToolRecordsNothingAndReChoosingDoesNotMergeAgain) {
    img().setImage(filled(100, 100, Qt::white));
    ops.PastePic(filled(10, 10, Qt::red));
    ASSERT_EQ(img().layerCount(), 2);
    ops.Draw_Line(2);
    // Switching from no tool to a drawing tool merges the pasted layer into the picture.
    EXPECT_EQ(img().layerCount(), 1); // first choice merges
    EXPECT_EQ(ops.State(), otDraw_Line);
    ops.PastePic(filled(10, 10, Qt::red));
    const int undoBefore = img().undoCount();
    ops.Draw_Line(5);
    EXPECT_EQ(img().layerCount(), 2);         // same tool again: no merge
    EXPECT_EQ(img().undoCount(), undoBefore); // nothing changed that an Undo could take back
    EXPECT_EQ(img().nextObjectStyle().penWidth, 5);
}

TEST_F(ImagingFixture, DrawingToolsSetTheNextObjectsProperties) {
    img().setImage(filled(100, 100, Qt::white));
    // The table checks only state, place mode, object kind and cursor per tool; style values are
    // checked after the loop.
    ops.setPenColor(Qt::red);
    struct Case {
        std::function<void()> choose;
        TOTState state;
        VectorObject::Kind kind;
        Cursor cursor;
    };
    const Case cases[] = {
        {[&] { ops.Draw_Line(4); }, otDraw_Line, VectorObject::Kind::Line, Cursor::Brush},
        {[&] { ops.Draw_Arrow(4); }, otDraw_Arrow, VectorObject::Kind::LabelLine, Cursor::Brush},
        {[&] { ops.Draw_PolyLine(4); }, otDraw_Polyline, VectorObject::Kind::Polyline, Cursor::PenNib},
        {[&] { ops.Draw_Ractangle(); }, otDraw_Ractangle, VectorObject::Kind::Box, Cursor::SelectionArrow},
        {[&] { ops.Draw_Text(20); }, otText, VectorObject::Kind::Text, Cursor::SelectionArrow},
    };
    for (const Case& c : cases) {
        c.choose();
        EXPECT_EQ(ops.State(), c.state);
        EXPECT_EQ(current->objectMode(), ImageView::ObjectMode::Place);
        EXPECT_EQ(current->placeKind(), c.kind);
        EXPECT_EQ(current->cursorKind(), c.cursor);
    }
    // s refers to the stored next-object style, so it reflects later tool choices. After Draw_Text
    // the pen is off and the brush white. Draw_Arrow(6) then sets an out arrow, a red brush and
    // width 6 through the same reference.
    const VectorObject::Style& s = img().nextObjectStyle();
    EXPECT_EQ(s.penStyle, Qt::NoPen);
    EXPECT_EQ(s.brushColor, QColor(Qt::white));
    EXPECT_EQ(s.font.pointSize(), 20);
    ops.Draw_Arrow(6);
    EXPECT_EQ(s.endShape, VectorObject::EndShape::OutArrow);
    EXPECT_EQ(s.brushColor, QColor(Qt::red));
    EXPECT_EQ(s.penWidth, 6);
    EXPECT_EQ(s.font.pointSize(), 20); // untouched properties keep their last value
}

TEST_F(ImagingFixture, PlacedObjectsAreOneUndoStepEachAndTextSwitchesToSelecting) {
    img().setImage(filled(100, 100, Qt::white));
    ops.Draw_Text(16);
    const int before = img().undoCount();
    // Placing one text object adds exactly one undo step and switches the view to editing it.
    current->placeObject(QPointF(10, 10), QPointF(80, 40));
    EXPECT_EQ(img().undoCount(), before + 1);
    EXPECT_EQ(current->objectMode(), ImageView::ObjectMode::Edit);
    ops.Undo();
    EXPECT_EQ(img().objectCount(), 0);
}

TEST_F(ImagingFixture, ResetReturnsToScrollingWithTheHand) {
    img().setImage(filled(100, 100, Qt::white));
    ops.Eraser(10);
    // A right button press while erasing resets to otNone and removes the brush layer.
    ops.ImgMouseDown(Qt::RightButton);
    EXPECT_EQ(ops.State(), otNone);
    EXPECT_EQ(img().layerCount(), 1);
    ops.Draw_Text(12);
    img().setSelection(QRect(1, 1, 5, 5));
    // ClearAll drops the selection and the text tool and returns to scrolling with the hand
    // cursor.
    ops.ClearAll();
    EXPECT_EQ(ops.State(), otNone);
    EXPECT_FALSE(img().hasSelection());
    EXPECT_EQ(current->objectMode(), ImageView::ObjectMode::None);
    EXPECT_EQ(current->mouseMode(), ImageView::MouseMode::Scroll);
    EXPECT_EQ(current->cursorKind(), Cursor::Hand);
}

TEST_F(ImagingFixture, PageChangeDropsTheEraserAndTheState) {
    img().setImage(filled(100, 100, Qt::white));
    ops.Eraser(10);
    // PageChanging drops the eraser layer and resets the state to otNone.
    ops.PageChanging();
    EXPECT_EQ(ops.State(), otNone);
    EXPECT_EQ(img().layerCount(), 1);
    // Reassigning current makes later commands act on views[1], while views[0] keeps no object
    // mode.
    current = views[1].get(); // another page: operations follow CurImg
    img().setImage(filled(10, 10, Qt::white));
    ops.Draw_Line(1);
    EXPECT_EQ(views[1]->objectMode(), ImageView::ObjectMode::Place);
    EXPECT_EQ(views[0]->objectMode(), ImageView::ObjectMode::None);
}

TEST_F(ImagingFixture, ZoomOfAnyViewRaisesTheZoomEvent) {
    double seen = 0;
    ops.setOnZoom([&](double z) { seen = z; });
    // A view that is not current still reaches the callback, with the value 150 unchanged.
    views[2]->setZoom(150);
    EXPECT_DOUBLE_EQ(seen, 150);
}

TEST_F(ImagingFixture, ChangeFontRestylesOnlySelectedObjects) {
    img().setImage(filled(300, 300, Qt::white));
    ops.ObjTextAdd(16, QStringLiteral("a"));
    ops.ObjTextAdd(16, QStringLiteral("b"));
    // With nothing selected ChangeFont touches no object. With only the second selected, only it
    // gets size 40, and it stays bold.
    ops.ChangeFont(40); // nothing selected
    for (const VectorObject& o : img().objects())
        EXPECT_EQ(o.style.font.pointSize(), 16);
    img().selectObject(img().objects()[1].handle);
    ops.ChangeFont(40);
    EXPECT_EQ(img().objects()[0].style.font.pointSize(), 16);
    EXPECT_EQ(img().objects()[1].style.font.pointSize(), 40);
    EXPECT_TRUE(img().objects()[1].style.font.bold());
}
