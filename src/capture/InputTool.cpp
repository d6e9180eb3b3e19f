/*
 * Keeps one row per input tool, holding its action name, action and button captions, shortcut key
 * and the editor mode it arms, in a compile-time table. A static check proves that row i holds the
 * tool whose tag is i, so a lookup indexes the table directly by the enum's value. InputTools
 * hands out the whole table, InfoOf picks one row and ToolTipOf builds a button's tooltip from
 * that row.
 */
#include "capture/InputTool.h"

#include <array>
#include <cstddef>

namespace {
using T = InputTool;
// The array has exactly InputToolCount slots. If a row is left out, the missing trailing slots are
// value-initialised with tool 0, so inTagOrder fails for them and the build stops.
constexpr std::array<InputToolInfo, InputToolCount> kTools{{
    {T::BleachAll, "actTool_PiaoBaiAll", "漂白全部", nullptr, "1", otNone},
    {T::DrawCoverBox, "actTool_DangBan", "绘制挡板", nullptr, "2", otDraw_Ractangle},
    {T::Eraser, "actTool_XiangPi", "橡皮工具", nullptr, "3", otEraser},
    {T::Crop, "actTool_Crop", "裁剪工具", nullptr, "4", otSel_Crop},
    {T::Undo, "actTool_Undo", "撤消", nullptr, "Ctrl+Z", otNone},
    {T::Redo, "actTool_Redo", "重做", nullptr, "Shift+Z", otNone},
    {T::BleachCurrentPicture, "actTool_PiaoBaiCur", "漂白当前", nullptr, "`", otNone},
    {T::BleachSelection, "actTool_PiaoBaiSel", "漂白选区", nullptr, nullptr, otSel_PiaoBai},
    {T::BleachUnselected, "actTool_PiaoUnsel", "漂白未选区域", "漂白未选", nullptr, otSelInverse_PiaoBai},
    {T::SelectObjects, "actTool_ObjSel", "选取物件", nullptr, nullptr, otNone},
    {T::DeleteSelectedObjects, "actTool_ObjDel", "删除所选", nullptr, nullptr, otNone},
    {T::DrawLine, "actTool_ObjLine", "绘制直线", nullptr, "5", otDraw_Line},
    {T::DrawArrow, "actTool_ObjArrow", "绘制箭头", nullptr, nullptr, otDraw_Arrow},
    {T::DrawCurve, "actTool_ObjPolyline", "绘制曲线", nullptr, nullptr, otDraw_Polyline},
    {T::DrawText, "actTool_ObjText", "绘制文字", nullptr, "6", otText},
    {T::ResizeCurrentImages, "actTool_ChangeSize", "更改图片尺寸", nullptr, nullptr, otNone},
    {T::ResizeAllImages, "actTool_ChangeAllSize", "按此比例更改所有图片尺寸", nullptr, nullptr, otNone},
    {T::CopyObjects, "actTool_ObjCopy", "拷贝", nullptr, "Ctrl+C", otNone},
    {T::Paste, "actTool_ObjPaste", "粘贴", nullptr, "Ctrl+V", otNone},
    {T::SelectLayers, "actTool_SelLayer", "选层", nullptr, nullptr, otNone},
    {T::SelectRegion, "actTool_SelRegion", "选区域", "选择", "Ctrl+A", otNone},
    {T::MergeLayers, "actTool_MergeLayers", "合并层", nullptr, nullptr, otNone},
    {T::BoldFont, "actTool_BoldFont", "加粗字体", nullptr, nullptr, otNone},
    {T::StraightenPage, "actTool_StraightenPage", "拉直页面", nullptr, nullptr, otNone},
    {T::RemoveInk, "actTool_RemoveInk", "去除笔迹", nullptr, nullptr, otNone},
}};

// A tool's entry is found by its tag, so the rows must stand in tag order.
constexpr bool inTagOrder() {
    // Every slot is checked, the first one included, so rows that are swapped or duplicated are
    // caught as well as missing ones.
    for (std::size_t i = 0; i < kTools.size(); ++i)
        if (std::size_t(kTools[i].tool) != i)
            return false;
    return true;
}
static_assert(inTagOrder(), "kTools must list the tools in tag order");
} // namespace

std::span<const InputToolInfo> InputTools() {
    return kTools;
}

const InputToolInfo& InfoOf(InputTool tool) {
    // at() throws std::out_of_range for a tag outside 0 to 24, for example one cast from stray
    // action data, instead of reading past the table.
    return kTools.at(std::size_t(tool));
}

QString ToolTipOf(InputTool tool) {
    const InputToolInfo& info = InfoOf(tool);
    const QString caption = QString::fromUtf8(info.caption);
    // Undo has the key "Ctrl+Z" and gets "撤消（Ctrl+Z）". SelectObjects has no key and gets its
    // caption alone. The caption is read as UTF-8 and the key as Latin-1.
    return info.key ? QStringLiteral("%1（%2）").arg(caption, QString::fromLatin1(info.key)) : caption;
}
