// Pictures come from the notebook and from archives: the decoder reads only the formats the
// program writes, and any bytes give a picture or nothing.
#include "FuzzApplication.h"

#include "core/StoredPicture.h"
#include "platform/imaging/PictureBytes.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const StoredPicture picture(bytes);
    const QSize resolution = picture.dotsPerMeter();
    if (resolution.isValid() && (resolution.width() < PictureBytes::MinDotsPerMeter ||
                                 resolution.height() < PictureBytes::MinDotsPerMeter))
        __builtin_trap(); // a nonsense resolution must read as none
    const QImage& image = picture.image();
    if (!PictureBytes::format(bytes) && (!picture.isNull() || !image.isNull()))
        __builtin_trap(); // nothing but the program's own formats is decoded
    if (!picture.isNull() && !image.isNull() && image.size() != picture.size())
        __builtin_trap(); // the header's size is what the pixels have
    return 0;
}
