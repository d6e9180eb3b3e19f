// How captured pieces go onto an image page: replaced or joined below, before any flattening.
#include "capture/CaptureLayers.h"
#include "platform/imaging/LayeredImage.h"

#include <gtest/gtest.h>

namespace {
// Builds a solid-colour premultiplied ARGB picture of the given size, which serves as every
// captured piece in these tests.
QImage piece(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}
} // namespace

// The cases fix the edge: 8x8 and 9x9 are dropped, while 10x9 and 9x10 are kept, and a long side
// of 300 keeps a piece whose other side is only 8.
TEST(CaptureLayers, OnlyCapturesSmallInBothDirectionsAreDropped) {
    struct Case {
        int w, h;
        bool dropped;
    } cases[] = {{8, 300, false}, {300, 8, false}, {8, 8, true},
                 {9, 9, true},    {10, 9, false},  {9, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptureLayers::IsTooSmall(piece(c.w, c.h, Qt::red)), c.dropped) << c.w << "x" << c.h;
}

TEST(CaptureLayers, JoiningBelowASinglePictureGrowsTheBaseAndKeepsThePiecesAsLayers) {
    LayeredImage img;
    img.setImage(piece(500, 200, Qt::blue));
    // Joining 300x100 under 500x200 makes the base as wide as the wider piece and as high as both
    // together: 500 by 200 + 100 = 300.
    CaptureLayers::AppendImage(img, piece(300, 100, Qt::red));
    ASSERT_EQ(img.layerCount(), 3);
    EXPECT_EQ(img.layer(0).size(), QSize(500, 300));
    // The bottom-right corner lies under neither piece, so its white shows how the grown base is
    // filled.
    EXPECT_EQ(img.layer(0).bitmap.pixelColor(499, 299), QColor(Qt::white));
    EXPECT_EQ(img.layer(1).rect(), QRect(0, 0, 500, 200)); // the old picture where it was
    EXPECT_EQ(img.layer(2).rect(), QRect(0, 200, 300, 100));
    // The joined piece becomes the current layer, so the next edit acts on it.
    EXPECT_EQ(img.currentLayer(), 2);
    const QImage flat = img.flattenedCopy();
    EXPECT_EQ(flat.size(), QSize(500, 300));
    EXPECT_EQ(flat.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(flat.pixelColor(10, 250), QColor(Qt::red));
    EXPECT_EQ(flat.pixelColor(400, 250), QColor(Qt::white));
    // One undo returns to the picture before the join.
    img.undo();
    // The whole join, including growing the base and adding two layers, is taken back by a single
    // undo.
    EXPECT_EQ(img.layerCount(), 1);
    EXPECT_EQ(img.size(), QSize(500, 200));
}

// Widths shrink 500, 300, 200, yet the base stays 500 wide because it keeps the widest so far
// rather than the last piece's width; heights add to 200 + 100 + 50 = 350, so the green piece
// starts at y = 300.
TEST(CaptureLayers, ANarrowPieceJoinedAfterANarrowOneNeverCutsTheWidePicture) {
    LayeredImage img;
    CaptureLayers::ReplaceImage(img, piece(500, 200, Qt::blue));
    CaptureLayers::AppendImage(img, piece(300, 100, Qt::red));
    CaptureLayers::AppendImage(img, piece(200, 50, Qt::green));
    EXPECT_EQ(img.layer(0).size(), QSize(500, 350));
    EXPECT_EQ(img.layer(img.currentLayer()).rect(), QRect(0, 300, 200, 50));
    EXPECT_EQ(img.flattenedCopy().pixelColor(480, 10), QColor(Qt::blue));
}

TEST(CaptureLayers, ReplacingStartsAfreshAndJoiningAnEmptyPageReplaces) {
    LayeredImage img;
    // With no picture on the page, AppendImage behaves like ReplaceImage: a base of the piece's
    // size and one layer holding the piece.
    CaptureLayers::AppendImage(img, piece(40, 30, Qt::red)); // nothing to join to
    ASSERT_EQ(img.layerCount(), 2);
    EXPECT_EQ(img.layer(0).size(), QSize(40, 30));
    CaptureLayers::AppendImage(img, piece(60, 30, Qt::blue));
    // Replacing throws away the earlier join and leaves again two layers: a white base the size of
    // the new piece and the piece at the origin.
    CaptureLayers::ReplaceImage(img, piece(20, 10, Qt::green));
    ASSERT_EQ(img.layerCount(), 2);
    EXPECT_EQ(img.layer(0).size(), QSize(20, 10));
    EXPECT_EQ(img.layer(0).bitmap.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(img.layer(1).rect(), QRect(0, 0, 20, 10));
    EXPECT_EQ(img.flattenedCopy().size(), QSize(20, 10));
}
