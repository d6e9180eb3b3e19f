#pragma once

// The viewer's toolbar commands. The numbers are the actions' tags, kept as their data; they never
// change.
enum class ViewerAction {
    Open = 0,                   // 打开
    Print = 1,                  // 打印
    PreviousPicture = 2,        // 上一张
    NextPicture = 3,            // 下一张
    RotateCounterClockwise = 4, // 逆旋转90
    RotateClockwise = 5,        // 顺旋转90
    RotateFreely = 6,           // 自由旋转
};

inline constexpr int ViewerActionCount = int(ViewerAction::RotateFreely) + 1;
