#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <array>
#include <string_view>

namespace quiltora {

inline constexpr int SlotCount = 6;

enum class Arrangement { Across2x2, Across2x3, Upright2x2, Upright3x2 };

struct ArrangementGeometry {
    Arrangement arrangement;
    std::string_view code; // as stored in layout files
    QSize board;
    QSize tile;
    bool sixSlots;                        // slots 5 and 6 are shown and placed
    std::array<QPoint, SlotCount> places; // slots 5 and 6 only count when sixSlots
};

/// The four arrangements in the order of the left strip's buttons.
const std::array<ArrangementGeometry, 4> &arrangements();
const ArrangementGeometry &geometryOf(Arrangement arrangement);

/// The longest side of a tile in any arrangement: the size a photo is kept at to draw in any tile.
inline int largestTileSide()
{
    int side = 0;
    for (const ArrangementGeometry &g : arrangements())
        side = std::max({side, g.tile.width(), g.tile.height()});
    return side;
}

/// The board lies at (32, 0) of the client area, which is the board plus a 32-pixel band each way.
inline constexpr QPoint BoardOrigin{32, 0};
constexpr QSize clientSizeForBoard(QSize board)
{
    return board + QSize(32, 32);
}

/// A caption's (left, top): 8 pixels in from its picture's left edge, 20 above the tile's bottom.
constexpr QPoint captionPlace(const QRect &picture, int tileHeight)
{
    return {picture.left() + 8, picture.top() + tileHeight - 20};
}

} // namespace quiltora
