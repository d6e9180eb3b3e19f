// Pictures come from the notebook and from archives: the decoder reads only the formats the
// program writes, and any bytes give a picture or nothing.
#include "FuzzApplication.h"

#include "data/StoredPicture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    const StoredPicture picture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    picture.dotsPerMeter();
    const QImage& image = picture.image();
    if (!picture.isNull() && !image.isNull() && image.size() != picture.size())
        __builtin_trap(); // the header's size is what the pixels have
    return 0;
}
