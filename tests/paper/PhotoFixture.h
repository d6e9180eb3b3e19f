#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <array>

// Phone photos of a page, made by the tests: the page drawn in perspective onto a textured desk,
// a shadow across it, and JPEG compression, so the paper tools meet what a camera gives them.
namespace PhotoFixture {
struct Shot {
    QSize size{1600, 1200};
    // Where the page's corners land (top-left, top-right, bottom-right, bottom-left), as fractions
    // of the photo's width and height. By default where a camera (lens in the photo's centre, focal
    // length 0.85 of its long side) held above an A4 sheet's near edge, a little to its left and
    // turned a little, sees them: a real view of a real sheet, whose proportions can be told.
    std::array<QPointF, 4> corners{QPointF(0.317, 0.117), QPointF(0.692, 0.168), QPointF(0.722, 0.911),
                                   QPointF(0.242, 0.888)};
    double shadow = 0.35; // how much darker the shadowed side of the photo is, 0 to 1
    int jpegQuality = 85; // 0: no compression
    unsigned seed = 7;    // the desk texture's
};

struct Photo {
    QImage picture;
    std::array<QPointF, 4> corners; // where the page's corners are, in the photo's pixels
};

Photo take(const QImage& page, const Shot& shot = {});
// The desk alone, shadow and compression included: a photo with no page in it.
QImage emptyDesk(const Shot& shot = {});
} // namespace PhotoFixture
