#pragma once

// The question editor's tool state: which tool owns the mouse and keyboard of its image pages.
// The ordinals are fixed (0 to 10).
enum TOTState {
    otNone = 0,
    otSel_PiaoBai = 1,
    otSelInverse_PiaoBai = 2,
    otSel_Crop = 3,
    otSel_Fill = 4, // declared for completeness; no command enters it
    otEraser = 5,
    otText = 6,
    otDraw_Line = 7,
    otDraw_Arrow = 8,
    otDraw_Polyline = 9,
    otDraw_Ractangle = 10,
};
