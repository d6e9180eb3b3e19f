#pragma once

#include "paper/InkColours.h"
#include "paper/PageCorners.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class LayeredImage;

// 拉直页面 and 去除笔迹 on a question's picture: the picture flattened, worked on by the paper
// tools and replaced, one step back in its history. PaperTools::Refused passes through unchanged.
class PaperPictureSteps {
public:
    // The corners the pupil settles on, starting from the found ones; nothing when cancelled.
    using AskCorners =
        std::function<std::optional<PageCorners>(const QImage& photo, const PageCorners& found)>;

    enum class Outcome {
        Done,      // the picture replaced, one step back recorded
        Empty,     // no picture on the page: nothing to do
        Cancelled, // the pupil cancelled the corners
        Bleached,  // 去除笔迹 on a black-and-white picture: the ink's colours are gone
    };

    static Outcome StraightenPage(LayeredImage& image, const AskCorners& askCorners);
    static Outcome RemoveInk(LayeredImage& image, const QList<InkColour>& colours);

    // What the pupil is told when 去除笔迹 meets a bleached picture.
    static QString BleachedText();
    // The tool panel's word on the order of the two tools.
    static QString OrderHint();
};
