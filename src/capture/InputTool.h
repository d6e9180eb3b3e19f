#pragma once

#include "platform/imageview/TOTState.h"

#include <QString>
#include <span>

// The tools of the input module's panel. The numbers are the tools' tags, kept as their actions'
// data; they never change.
enum class InputTool {
    BleachAll = 0,              // 漂白全部
    DrawCoverBox = 1,           // 绘制挡板
    Eraser = 2,                 // 橡皮工具
    Crop = 3,                   // 裁剪工具
    Undo = 4,                   // 撤消
    Redo = 5,                   // 重做
    BleachCurrentPicture = 6,   // 漂白当前
    BleachSelection = 7,        // 漂白选区
    BleachUnselected = 8,       // 漂白未选区域
    SelectObjects = 9,          // 选取物件
    DeleteSelectedObjects = 10, // 删除所选
    DrawLine = 11,              // 绘制直线
    DrawArrow = 12,             // 绘制箭头
    DrawCurve = 13,             // 绘制曲线
    DrawText = 14,              // 绘制文字
    ResizeCurrentImages = 15,   // 更改图片尺寸
    ResizeAllImages = 16,       // 按此比例更改所有图片尺寸
    CopyObjects = 17,           // 拷贝
    Paste = 18,                 // 粘贴
    SelectLayers = 19,          // 选层
    SelectRegion = 20,          // 选区域
    MergeLayers = 21,           // 合并层
    BoldFont = 22,              // 加粗字体
    StraightenPage = 23,        // 拉直页面
    RemoveInk = 24,             // 去除笔迹
};

inline constexpr int InputToolCount = int(InputTool::RemoveInk) + 1;

// How a tool is known: the name of its action (the main window's keys find it by that), what its
// action and button read, the key that runs it and the mode it puts the editor in.
struct InputToolInfo {
    InputTool tool;
    const char* action;
    const char* caption;
    const char* buttonCaption; // where the button reads differently from the action, else null
    const char* key;           // as the tooltip shows it (the main window routes it); null: none
    TOTState mode;             // the editor's state while the tool is armed; otNone: acts at once
};

// Every tool, in tag order.
std::span<const InputToolInfo> InputTools();
const InputToolInfo& InfoOf(InputTool tool);
// The tooltip of a tool's button: its caption, with its key in full-width brackets when it has one.
QString ToolTipOf(InputTool tool);
