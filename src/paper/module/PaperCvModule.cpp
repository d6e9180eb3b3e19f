#include "paper/PaperBackend.h"
#include "paper/module/CvImage.h"
#include "paper/module/InkRemoval.h"
#include "paper/module/PageFinder.h"
#include "paper/module/PageWarp.h"

#include <opencv2/core.hpp>

namespace {
// OpenCV's own errors (memory, a size it cannot take) reach the pupil as the tool's message.
template <typename Work> auto guarded(Work work) {
    try {
        return work();
    } catch (const cv::Exception& error) {
        throw PaperTools::Refused(std::string("图片无法处理：") + error.what());
    } catch (const std::bad_alloc&) {
        throw PaperTools::Refused("图片无法处理：内存不够。");
    }
}

class PaperCv : public PaperBackend {
public:
    // A photo's own pixels are read where they are: copying 12 MP costs more than finding the page.
    PageCorners findPage(const QImage& photo) override {
        return guarded([&] {
            QImage holder;
            return PageFinder::find(CvImage::bgrxView(photo, holder));
        });
    }
    PaperTools::Straightened straighten(const QImage& photo, const PageCorners& corners) override {
        return guarded([&] {
            QImage holder;
            return PageWarp::warp(CvImage::bgrxView(photo, holder), corners);
        });
    }
    QImage removeInk(const QImage& picture, const QList<InkColour>& colours) override {
        return guarded(
            [&] { return CvImage::fromBgr(InkRemoval::remove(CvImage::toBgr(picture), colours)); });
    }
};
} // namespace

// The module's entry point (see PaperBackend).
extern "C" __attribute__((visibility("default"))) PaperBackend* quire_papercv_create() {
    return new PaperCv;
}
