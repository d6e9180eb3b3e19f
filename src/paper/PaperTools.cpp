/*
 * Checks each picture's size, then hands the work to a PaperBackend made once from the paper
 * module. A failure of either kind reaches the caller as Refused, carrying a message for the
 * pupil.
 */
#include "paper/PaperTools.h"

#include "core/ProgramModule.h"
#include "paper/PaperBackend.h"

#include <QMutex>

#include <memory>

namespace {
// The module's backend, made on the first use and kept for the run.
PaperBackend& backend() {
    // The lock makes the first creation happen once even when two threads call together; later
    // calls take the lock and get the same backend.
    static QMutex lock;
    static std::unique_ptr<PaperBackend> made;
    const QMutexLocker locker(&lock);
    if (!made) {
        PaperBackendCreate create = nullptr;
        try {
            create = reinterpret_cast<PaperBackendCreate>(ProgramModule::entryPoint(
                "libquire_papercv.so", "QUIRE_PAPER_MODULE", "quire_papercv_create"));
        } catch (const ProgramModule::Missing& missing) {
            // Because made stays empty here, the next call tries to open the module again.
            throw PaperTools::Refused(std::string("纸张工具无法使用：") + missing.what());
        }
        made.reset(create());
        // A null from the entry point is refused too, and is retried on the next call.
        if (!made)
            throw PaperTools::Refused("纸张工具无法使用：模块没有给出处理程序");
    }
    return *made;
}

// Pictures the tools refuse before any work: nothing to straighten, or more than they can hold.
void checkPicture(const QImage& picture) {
    // A null image is refused first; then each side must lie within MinimumSide to MaximumSide, so
    // 16 × 16 and 20000 × 20000 pass while 15 × 400 does not.
    if (picture.isNull())
        throw PaperTools::Refused("图片是空的，或者无法读取。");
    if (picture.width() < PaperTools::MinimumSide || picture.height() < PaperTools::MinimumSide)
        throw PaperTools::Refused(QStringLiteral("图片太小（%1 × %2 像素），至少要 %3 × %3 像素。")
                                      .arg(picture.width())
                                      .arg(picture.height())
                                      .arg(PaperTools::MinimumSide)
                                      .toStdString());
    if (picture.width() > PaperTools::MaximumSide || picture.height() > PaperTools::MaximumSide)
        throw PaperTools::Refused(QStringLiteral("图片太大（%1 × %2 像素），长边最多 %3 像素。")
                                      .arg(picture.width())
                                      .arg(picture.height())
                                      .arg(PaperTools::MaximumSide)
                                      .toStdString());
}
} // namespace

PageCorners PaperTools::findPage(const QImage& photo) {
    checkPicture(photo);
    return backend().findPage(photo);
}

PaperTools::Straightened PaperTools::straighten(const QImage& photo, const PageCorners& corners) {
    checkPicture(photo);
    return backend().straighten(photo, corners);
}

PaperTools::Straightened PaperTools::straightenFound(const QImage& photo) {
    // findPage has checked the photo already, so the backend's straighten below is called without
    // a second check.
    const PageCorners corners = findPage(photo);
    if (!corners.found)
        return {photo, {}};
    return backend().straighten(photo, corners);
}

QImage PaperTools::removeInk(const QImage& picture, const QList<InkColour>& colours) {
    checkPicture(picture);
    return backend().removeInk(picture, colours);
}
