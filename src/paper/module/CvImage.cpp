/*
 * Moves pictures between Qt and OpenCV. toBgr and fromBgr copy the pixels. Both bgrxView overloads
 * instead return a mat that borrows an image's memory: `holder` or the picture itself must stay
 * alive and unchanged while the mat is used.
 */
#include "paper/module/CvImage.h"

#include <QPainter>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace CvImage {
cv::Mat toBgr(const QImage& picture) {
    // Transparent parts become white paper, not black.
    QImage rgb(picture.size(), QImage::Format_RGB888);
    // The white fill is what transparent pixels are painted over.
    rgb.fill(Qt::white);
    if (picture.hasAlphaChannel()) {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, picture);
    } else {
        // Without alpha there is nothing to paint over, so the white fill is simply replaced.
        rgb = picture.convertToFormat(QImage::Format_RGB888);
    }
    // Qt pads each line to 4 bytes (width 5: 15 bytes of pixels, 16 per line), so the stride is
    // passed.
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    // cvtColor writes a new mat, so the result outlives `rgb`.
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

cv::Mat bgrxView(const QImage& picture, QImage& holder) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 is BGRX in memory");
    if (picture.hasAlphaChannel()) {
        holder = QImage(picture.size(), QImage::Format_RGB32);
        holder.fill(Qt::white);
        QPainter painter(&holder);
        painter.drawImage(0, 0, picture);
    } else {
        holder = picture.convertToFormat(QImage::Format_RGB32); // the same pixels when it is already
    }
    return cv::Mat(holder.height(), holder.width(), CV_8UC4, const_cast<uchar*>(holder.constBits()),
                   static_cast<size_t>(holder.bytesPerLine()));
}

cv::Mat bgrxView(QImage& picture) {
    Q_ASSERT(picture.format() == QImage::Format_RGB32);
    // bits() detaches a shared image, so writes through the mat land only in `picture`.
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                   static_cast<size_t>(picture.bytesPerLine()));
}

QImage fromBgr(const cv::Mat& bgr) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    QImage picture(rgb.cols, rgb.rows, QImage::Format_RGB888);
    // Row by row, because the QImage lines are padded while the mat's rows are packed.
    for (int y = 0; y < rgb.rows; ++y)
        std::memcpy(picture.scanLine(y), rgb.ptr(y), static_cast<size_t>(rgb.cols) * 3);
    return picture.convertToFormat(QImage::Format_RGB32);
}
} // namespace CvImage
