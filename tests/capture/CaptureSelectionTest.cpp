// The capture selection's geometry: what a press takes, drags that draw, move and resize it, the
// arrow keys, and the screen's edge.
#include "capture/CaptureSelection.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using Part = CaptureSelection::Part;
const QRect kScreen(0, 0, 1280, 800);
const QRect kSel(100, 100, 200, 100); // right 299, bottom 199

// Each case starts from the same selection, kSel on kScreen, so no case's drag leaks into the
// next.
CaptureSelection selected() {
    CaptureSelection s(kScreen);
    s.setRect(kSel);
    return s;
}
} // namespace

// Points a few pixels outside an edge or corner still grab it, so the thin border stays easy to
// hit: (95,95) is TopLeft and (200,205) is Bottom, while (92,92), (93,150) and (200,206) are
// Outside; (107,107) already counts as Inside.
TEST(CaptureSelection, WhatAPointTakes) {
    struct Case {
        QPoint point;
        Part part;
    };
    const std::vector<Case> cases = {
        {{100, 100}, Part::TopLeft},  {{95, 95}, Part::TopLeft},       {{200, 100}, Part::Top},
        {{299, 100}, Part::TopRight}, {{304, 96}, Part::TopRight},     {{299, 150}, Part::Right},
        {{303, 150}, Part::Right},    {{299, 199}, Part::BottomRight}, {{200, 199}, Part::Bottom},
        {{200, 205}, Part::Bottom},   {{100, 199}, Part::BottomLeft},  {{100, 150}, Part::Left},
        {{200, 150}, Part::Inside},   {{107, 107}, Part::Inside},      {{93, 150}, Part::Outside},
        {{200, 206}, Part::Outside},  {{500, 500}, Part::Outside},     {{92, 92}, Part::Outside},
    };
    const CaptureSelection s = selected();
    for (const Case& c : cases)
        EXPECT_EQ(s.partAt(c.point), c.part) << c.point.x() << "," << c.point.y();
    // Without a selection everything is outside.
    EXPECT_EQ(CaptureSelection(kScreen).partAt({100, 100}), Part::Outside);
}

// The end point alone decides the result. For example, "inside moves" shifts by
// (170,140)-(150,150) = (20,-10), giving (120,90). "move stops whole" would shift by (-650,850),
// but it is held at x 0 and y 800-100 = 700 with the size kept. A resize instead clamps only the
// dragged edge.
TEST(CaptureSelection, DragsFromEachPart) {
    struct Case {
        const char* what;
        QPoint from, to;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"inside moves", {150, 150}, {170, 140}, QRect(120, 90, 200, 100)},
        {"bottom right corner", {299, 199}, {339, 219}, QRect(QPoint(100, 100), QPoint(339, 219))},
        {"top left corner", {100, 100}, {90, 120}, QRect(QPoint(90, 120), QPoint(299, 199))},
        {"top right corner", {299, 100}, {309, 110}, QRect(QPoint(100, 110), QPoint(309, 199))},
        {"bottom left corner", {100, 199}, {110, 189}, QRect(QPoint(110, 100), QPoint(299, 189))},
        {"right edge: only the width", {299, 150}, {349, 170}, QRect(100, 100, 250, 100)},
        {"left edge", {100, 150}, {80, 10}, QRect(80, 100, 220, 100)},
        {"top edge: only the height", {200, 100}, {230, 60}, QRect(100, 60, 200, 140)},
        {"bottom edge", {200, 199}, {0, 149}, QRect(100, 100, 200, 50)},
        {"right edge past the left edge turns over",
         {299, 150},
         {50, 150},
         QRect(QPoint(50, 100), QPoint(100, 199))},
        {"outside starts a new one", {400, 300}, {500, 380}, QRect(QPoint(400, 300), QPoint(500, 380))},
        {"new one dragged up and left", {500, 380}, {400, 300}, QRect(QPoint(400, 300), QPoint(500, 380))},
        {"move stops whole at the screen edge", {150, 150}, {-500, 1000}, QRect(0, 700, 200, 100)},
        {"resize stops at the screen edge",
         {299, 199},
         {2000, 2000},
         QRect(QPoint(100, 100), QPoint(1279, 799))},
        {"new one cut at the screen edge",
         {1200, 700},
         {1400, 900},
         QRect(QPoint(1200, 700), QPoint(1279, 799))},
    };
    for (const Case& c : cases) {
        CaptureSelection s = selected();
        // A press on any part, Outside included, starts a drag, so `dragging()` is true in every
        // case.
        s.press(c.from);
        EXPECT_TRUE(s.dragging()) << c.what;
        s.moveTo((c.from + c.to) / 2); // the result depends only on where the drag ends
        s.moveTo(c.to);
        s.release();
        EXPECT_FALSE(s.dragging()) << c.what;
        EXPECT_EQ(s.rect(), c.expected) << c.what;
    }
}

// On an empty screen a press is Outside, and dragging draws a rectangle that includes both ends:
// 340-240+1 = 101 wide, 260-180+1 = 81 high.
TEST(CaptureSelection, FirstDragOnAnEmptyScreen) {
    CaptureSelection s(kScreen);
    EXPECT_FALSE(s.moveTo({10, 10})) << "a move without a press changes nothing";
    s.press({240, 180});
    EXPECT_EQ(s.dragPart(), Part::Outside);
    // `moveTo` reports whether the rectangle changed. Once the drag is released it reports false
    // and leaves the rectangle alone.
    EXPECT_TRUE(s.moveTo({340, 260}));
    s.release();
    EXPECT_EQ(s.rect(), QRect(240, 180, 101, 81));
    EXPECT_FALSE(s.moveTo({400, 400}));
    EXPECT_EQ(s.rect(), QRect(240, 180, 101, 81));
    // A click outside without a drag keeps it; a drag there and back gives the single pixel.
    s.press({600, 600});
    // Pressing and moving to the same point changes nothing, so a plain click outside leaves the
    // old selection in place.
    EXPECT_FALSE(s.moveTo({600, 600}));
    s.release();
    EXPECT_EQ(s.rect(), QRect(240, 180, 101, 81));
    // This time the pointer leaves and comes back, so a new one-pixel selection replaces the old
    // one.
    s.press({600, 600});
    s.moveTo({610, 600});
    s.moveTo({600, 600});
    s.release();
    EXPECT_EQ(s.rect(), QRect(600, 600, 1, 1));
}

// `nudge` shifts the whole rectangle and `resizeBy` changes only its width or height, keeping the
// top-left corner. Both stop at the screen's edge, and a size never drops below one pixel.
// (1270,5,10,10) already ends at column 1279, the last one of a 1280-wide screen.
TEST(CaptureSelection, ArrowKeysMoveAndResizeByOnePixel) {
    struct Case {
        const char* what;
        bool resize;
        int dx, dy;
        QRect start, expected;
    };
    const std::vector<Case> cases = {
        {"right", false, 1, 0, kSel, QRect(101, 100, 200, 100)},
        {"left", false, -1, 0, kSel, QRect(99, 100, 200, 100)},
        {"up", false, 0, -1, kSel, QRect(100, 99, 200, 100)},
        {"down", false, 0, 1, kSel, QRect(100, 101, 200, 100)},
        {"left at the edge stays", false, -1, 0, QRect(0, 5, 10, 10), QRect(0, 5, 10, 10)},
        {"down at the edge stays", false, 0, 1, QRect(5, 790, 10, 10), QRect(5, 790, 10, 10)},
        {"wider", true, 1, 0, kSel, QRect(100, 100, 201, 100)},
        {"narrower", true, -1, 0, kSel, QRect(100, 100, 199, 100)},
        {"taller", true, 0, 1, kSel, QRect(100, 100, 200, 101)},
        {"shorter", true, 0, -1, kSel, QRect(100, 100, 200, 99)},
        {"never narrower than a pixel", true, -1, 0, QRect(5, 5, 1, 1), QRect(5, 5, 1, 1)},
        {"no wider than the screen", true, 1, 0, QRect(1270, 5, 10, 10), QRect(1270, 5, 10, 10)},
    };
    // A fresh selection per case, so only the one key's step is measured.
    for (const Case& c : cases) {
        CaptureSelection s(kScreen);
        s.setRect(c.start);
        if (c.resize)
            s.resizeBy(c.dx, c.dy);
        else
            s.nudge(c.dx, c.dy);
        EXPECT_EQ(s.rect(), c.expected) << c.what;
    }
    // With no selection neither step does anything or makes one appear.
    CaptureSelection none(kScreen);
    EXPECT_FALSE(none.nudge(1, 0));
    EXPECT_FALSE(none.resizeBy(1, 0));
    EXPECT_TRUE(none.isEmpty());
}

TEST(CaptureSelection, KeptWithinTheScreen) {
    CaptureSelection s(kScreen);
    // `setRect` keeps only the part on the screen: x 1200..1279 gives width 80, and y -20..79 cut
    // at 0 gives height 80.
    s.setRect(QRect(1200, -20, 200, 100));
    EXPECT_EQ(s.rect(), QRect(1200, 0, 80, 80));
    // A rectangle wholly off the screen leaves no selection.
    s.setRect(QRect(2000, 2000, 10, 10));
    EXPECT_TRUE(s.isEmpty());
    // Corners given in the wrong order are swapped, so the stored rectangle always runs from
    // top-left to bottom-right.
    s.setRect(QRect(QPoint(50, 60), QPoint(10, 20))); // given backwards
    EXPECT_EQ(s.rect(), QRect(QPoint(10, 20), QPoint(50, 60)));
}
