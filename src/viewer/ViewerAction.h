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
    PreviousPage = 7,           // 上一页 (of a PDF)
    NextPage = 8,               // 下一页
    StraightenPage = 9,         // 拉直页面
    RemoveInk = 10,             // 去除笔迹
};

inline constexpr int ViewerActionCount = int(ViewerAction::RemoveInk) + 1;
