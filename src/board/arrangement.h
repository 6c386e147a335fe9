#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <span>
#include <string_view>

namespace quiltora {

/// Landscape tiles are 320 x 240, portrait ones 240 x 320.
enum class TileShape { Across, Upright };
QSize tileSize(TileShape shape);

/// One board layout and the button of the left strip that chooses it.
struct Arrangement {
    std::string_view code; // as stored in layout files
    TileShape shape;
    int columns;
    int rows;
    const char *button;        // the button's object name
    std::u16string_view label; // the button's text

    QSize tile() const { return tileSize(shape); }
    QSize board() const { return {columns * tile().width(), rows * tile().height()}; }
    int slotCount() const { return columns * rows; }
    bool holds(int k) const { return k >= 1 && k <= slotCount(); }
    /// Slot k's column and row; k from 1 to slotCount().
    QPoint cell(int k) const;
    /// The (left, top) of slot k's picture on the board.
    QPoint place(int k) const;
    /// Whether slot k's tile lies on the yellow squares of the board's checkerboard.
    bool yellow(int k) const;
};

/// Every arrangement, in the order of the left strip's buttons under each caption; the first is the
/// one the program starts in.
std::span<const Arrangement> arrangements();
/// The arrangement with this layout code, compared exactly ("2x2Y" names none).
const Arrangement *arrangementCoded(std::string_view code);

/// How many slots the board has: as many as the largest arrangement shows.
int slotCount();
/// Slot k's bounds before any arrangement placed it: its tile in the first arrangement showing it.
QRect initialBounds(int k);
/// Whether slot k has a yellow placeholder: it lies on a yellow square in some arrangement.
bool hasPlaceholder(int k);

/// The longest side of a tile in any arrangement: the size a photo is kept at to draw in any tile.
inline int largestTileSide()
{
    int side = 0;
    for (const Arrangement &a : arrangements())
        side = std::max({side, a.tile().width(), a.tile().height()});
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
