#include "platform/imaging/PictureLimits.h"

#include <QImageReader>

void PictureLimits::AllowJoinedPictures() {
    // Never lowered: a limit raised further elsewhere (or switched off with 0) stays.
    const int current = QImageReader::allocationLimit();
    if (current != 0 && current < AllocationLimitMiB)
        QImageReader::setAllocationLimit(AllocationLimitMiB);
}
