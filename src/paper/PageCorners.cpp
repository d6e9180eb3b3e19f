/*
 * Gives the corners of a whole picture.
 */
#include "paper/PageCorners.h"

PageCorners PageCorners::pictureCorners(QSize size) {
    // These are last pixel indices, not sizes: a 100 × 50 picture gives (99, 49), and qMax keeps
    // an empty size at 0.
    const double right = qMax(0, size.width() - 1);
    const double bottom = qMax(0, size.height() - 1);
    return {{QPointF(0, 0), QPointF(right, 0), QPointF(right, bottom), QPointF(0, bottom)}, false};
}
