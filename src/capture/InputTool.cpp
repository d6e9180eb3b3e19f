#include "capture/InputTool.h"

#include <array>
#include <cstddef>

namespace {
using T = InputTool;
constexpr std::array<InputToolInfo, InputToolCount> kTools{{
    {T::BleachAll, "actTool_PiaoBaiAll", "漂白全部", nullptr},
    {T::DrawCoverBox, "actTool_DangBan", "绘制挡板", nullptr},
    {T::Eraser, "actTool_XiangPi", "橡皮工具", nullptr},
    {T::Crop, "actTool_Crop", "裁剪工具", nullptr},
    {T::Undo, "actTool_Undo", "撤消", nullptr},
    {T::Redo, "actTool_Redo", "重做", nullptr},
    {T::BleachCurrentPicture, "actTool_PiaoBaiCur", "漂白当前", nullptr},
    {T::BleachSelection, "actTool_PiaoBaiSel", "漂白选区", nullptr},
    {T::BleachUnselected, "actTool_PiaoUnsel", "漂白未选区域", "漂白未选"},
    {T::SelectObjects, "actTool_ObjSel", "选取物件", nullptr},
    {T::DeleteSelectedObjects, "actTool_ObjDel", "删除所选", nullptr},
    {T::DrawLine, "actTool_ObjLine", "绘制直线", nullptr},
    {T::DrawArrow, "actTool_ObjArrow", "绘制箭头", nullptr},
    {T::DrawCurve, "actTool_ObjPolyline", "绘制曲线", nullptr},
    {T::DrawText, "actTool_ObjText", "绘制文字", nullptr},
    {T::ResizeCurrentImages, "actTool_ChangeSize", "更改图片尺寸", nullptr},
    {T::ResizeAllImages, "actTool_ChangeAllSize", "按此比例更改所有图片尺寸", nullptr},
    {T::CopyObjects, "actTool_ObjCopy", "拷贝", nullptr},
    {T::Paste, "actTool_ObjPaste", "粘贴", nullptr},
    {T::SelectLayers, "actTool_SelLayer", "选层", nullptr},
    {T::SelectRegion, "actTool_SelRegion", "选区域", "选择"},
    {T::MergeLayers, "actTool_MergeLayers", "合并层", nullptr},
    {T::BoldFont, "actTool_BoldFont", "加粗字体", nullptr},
}};

// A tool's entry is found by its tag, so the rows must stand in tag order.
constexpr bool inTagOrder() {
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
    return kTools.at(std::size_t(tool));
}
