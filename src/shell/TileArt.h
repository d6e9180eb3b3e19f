#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

// The pictures of the tile screen, drawn by the program itself: a glyph with its caption for each
// picture tile, and the five pictures of the work-flow tile.
namespace TileArt {
// The face of the tile (size in pixels); a null pixmap for a tile without a picture.
QPixmap Face(const QString& tileName, const QString& caption, QSize size);
// The five steps of the work flow, in order.
QList<QPixmap> ProcessMap(QSize size);
// One of them: the path of the five steps with the given one highlighted.
QPixmap ProcessMapPicture(QSize size, int step);
inline constexpr int ProcessMapCount = 5;
} // namespace TileArt
