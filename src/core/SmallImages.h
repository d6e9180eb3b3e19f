#pragma once

#include <QIcon>

// The shared small image list (16 × 16). The check columns' header shows 211 (the next click ticks
// every row) or 212 (the next click unticks every row).
namespace SmallImages {
inline constexpr int CheckAll = 211;
inline constexpr int UncheckAll = 212;
} // namespace SmallImages

// The picture at that index; a null icon for an index the list does not hold.
QIcon SmallImage(int index);
