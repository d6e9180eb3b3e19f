#include "capture/PaperPictureSteps.h"

#include "paper/PaperTools.h"
#include "platform/imaging/ImageProcessing.h"
#include "platform/imaging/LayeredImage.h"

namespace {
// The picture as the pupil sees it, as one bitmap; null when the page holds none.
QImage flattened(LayeredImage& image) {
    image.flatten();
    return image.isEmpty() ? QImage() : image.bitmap();
}

// The new picture in place of the old, one step back to the old one. The step is recorded even
// when the tool gave the picture back unchanged: the pupil ran it, and 撤消 undoes what was run.
void replace(LayeredImage& image, const QImage& picture) {
    // A tool that gave no picture back leaves the pupil's one as it was.
    if (picture.isNull())
        throw PaperTools::Refused("图片无法处理：没有得到结果。");
    image.saveUndo();
    image.setImage(picture);
}
} // namespace

PaperPictureSteps::Outcome PaperPictureSteps::StraightenPage(LayeredImage& image,
                                                             const AskCorners& askCorners) {
    const QImage photo = flattened(image);
    if (photo.isNull())
        return Outcome::Empty;
    const std::optional<PageCorners> corners = askCorners(photo, PaperTools::findPage(photo));
    if (!corners)
        return Outcome::Cancelled;
    replace(image, PaperTools::straighten(photo, *corners).page);
    return Outcome::Done;
}

PaperPictureSteps::Outcome PaperPictureSteps::RemoveInk(LayeredImage& image,
                                                        const QList<InkColour>& colours) {
    const QImage picture = flattened(image);
    if (picture.isNull())
        return Outcome::Empty;
    if (ImageProcessing::IsBlackAndWhite(picture))
        return Outcome::Bleached;
    replace(image, PaperTools::removeInk(picture, colours));
    return Outcome::Done;
}

QString PaperPictureSteps::BleachedText() {
    return QStringLiteral("这张图片只有黑白两色（已经漂白过），笔迹的颜色已经没有了，无法去除笔迹。\n"
                          "去除笔迹要在漂白之前做：先撤消漂白，去除笔迹，再漂白。");
}

QString PaperPictureSteps::OrderHint() {
    return QStringLiteral("先去除笔迹，再漂白");
}
