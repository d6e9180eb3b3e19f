#pragma once

#include <QImage>
#include <QRect>

// Lets an end-to-end test drive a capture where it cannot drag on the screen (a Wayland compositor
// hands pointer input only to the focused client): QUIRE_TEST_CAPTURE_SELECTION="x,y,w,h" selects
// that rectangle of the capture window and finishes it, and QUIRE_TEST_CAPTURE_OUT names a PNG file
// that receives the picture handed on to the input module. Without the variables nothing happens.
class CaptureTestHook {
public:
    // The rectangle to select, or an invalid one when no test asks.
    static QRect selection();
    // Writes the handed picture when a test asks for it.
    static void handOver(const QImage& picture);
};
