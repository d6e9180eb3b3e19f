#pragma once

#include <QtGlobal>

// How large a picture the programs must be able to read back. The input module takes up to
// CapturePagesMost pages through capture, and one page's picture can be that many captures of a 4K
// screen joined below each other. Qt refuses by default to decode anything over 128 MiB, which
// five joined 4K captures already exceed: the picture would be saved but never shown again.
class PictureLimits {
public:
    // The most question pages the input module takes through capture.
    static constexpr int CapturePagesMost = 30;
    // The screen a capture is reckoned at: 4K (3840 × 2160), 4 bytes a pixel once decoded.
    static constexpr qint64 ScreenWidth = 3840;
    static constexpr qint64 ScreenHeight = 2160;
    static constexpr qint64 BytesPerPixel = 4;
    // The decoded size of the largest joined picture, rounded up to whole MiB (Qt's unit).
    static constexpr qint64 JoinedBytesMost = CapturePagesMost * ScreenWidth * ScreenHeight * BytesPerPixel;
    static constexpr int AllocationLimitMiB = int((JoinedBytesMost + (1 << 20) - 1) >> 20);

    // Lets the image readers of this process decode pictures that large. Every program calls it at
    // start-up, before the first picture is read.
    static void AllowJoinedPictures();
};
