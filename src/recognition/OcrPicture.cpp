/*
 * Scales pictures up to the recognition resolution and works out the zoom that fits a wide picture
 * on the screen.
 */
#include "recognition/OcrPicture.h"

#include "platform/imaging/ImageProcessing.h"

namespace OcrPicture {

QImage Enlarge(const QImage& bitmap, double fromDpi) {
    return ImageProcessing::ChangeResolution(bitmap, fromDpi, RecognitionDpi,
                                             ImageProcessing::ResampleFilter::Hermite);
}

int FitZoom(int pictureWidth, int screenWidth) {
    const int room = screenWidth - 120;
    if (pictureWidth <= room || pictureWidth <= 0 || room <= 0)
        return 0;
    // For example, a 2000-pixel picture on a 1920-pixel screen leaves 1800 pixels of room, so the
    // zoom is 1800 * 100 / 2000 = 90.
    return room * 100 / pictureWidth;
}

} // namespace OcrPicture
