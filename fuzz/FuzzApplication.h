#pragma once

// The readers use fonts and image plugins, which need a GUI application; fuzzing runs without a
// display, so one offscreen application is made on the first input and kept.
class FuzzApplication {
public:
    static void ensure();
};
