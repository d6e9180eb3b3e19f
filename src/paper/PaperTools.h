#pragma once

#include "paper/InkColours.h"
#include "paper/PageCorners.h"

#include <QImage>
#include <QString>

#include <stdexcept>

// The paper tools (拉直页面, 去除笔迹) on pictures, without a display. The image work runs in a
// module of its own (libquire_papercv.so, on OpenCV) opened on the first use, so that programs that
// never straighten a page do not load it at start.
class PaperTools {
public:
    // A picture the tools cannot work on, or the module missing; what() is the pupil's message.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Sides the tools accept, in pixels: below, there is no page to find; above, a picture would
    // take more memory than a pupil's machine should give it (12 MP photos are 4000 × 3000).
    static constexpr int MinimumSide = 16;
    static constexpr int MaximumSide = 20000;

    struct Straightened {
        QImage page;
        QString paperName; // "A4", "B5"…, or empty when the proportions were estimated only
    };

    // The sheet's corners in a photo; the picture's own corners (found false) when there is none.
    static PageCorners findPage(const QImage& photo);
    // The page inside `corners` warped to a rectangle with the sheet's proportions, the desk cropped
    // away and the shadow evened out.
    static Straightened straighten(const QImage& photo, const PageCorners& corners);
    // findPage and straighten; a picture with no page found (a scan) comes back as it was.
    // Every call throws Refused for a picture outside the sides above or when the module is missing.
    static Straightened straightenFound(const QImage& photo);
    // The picture with the ink of these colours taken away and the print it crossed restored.
    static QImage removeInk(const QImage& picture, const QList<InkColour>& colours);
};
