#include "board/arrangement.h"

#include <algorithm>
#include <array>

namespace quiltora {

namespace {

// A new arrangement is one row here; its slots, places, placeholders and button follow from it.
constexpr std::array Table{
    Arrangement{"2x2y", TileShape::Across, 2, 2, "SpeedButton10", u"2x2"},
    Arrangement{"2x3y", TileShape::Across, 2, 3, "SpeedButton11", u"2x3"},
    Arrangement{"2x2t", TileShape::Upright, 2, 2, "SpeedButton20", u"2x2"},
    Arrangement{"3x2t", TileShape::Upright, 3, 2, "SpeedButton21", u"3x2"},
};

} // namespace

QSize tileSize(TileShape shape)
{
    return shape == TileShape::Across ? QSize(320, 240) : QSize(240, 320);
}

// Slots are numbered ring by ring from the top left corner, so a slot keeps its tile from a smaller
// board to a larger one: each ring takes its new column top down, then its new row left to right.
// This puts slot 5 of 3x2 at the top right and slot 6 below it.
QPoint Arrangement::cell(int k) const
{
    int n = 0;
    for (int ring = 0; ring < std::max(columns, rows); ++ring) {
        if (ring < columns)
            for (int row = 0; row < std::min(ring, rows); ++row)
                if (++n == k)
                    return {ring, row};
        if (ring < rows)
            for (int column = 0; column <= std::min(ring, columns - 1); ++column)
                if (++n == k)
                    return {column, ring};
    }
    return {};
}

QPoint Arrangement::place(int k) const
{
    const QPoint c = cell(k);
    return {c.x() * tile().width(), c.y() * tile().height()};
}

// Yellow and white alternate along rows and columns, white in the top left corner.
bool Arrangement::yellow(int k) const
{
    const QPoint c = cell(k);
    return (c.x() + c.y()) % 2 == 1;
}

std::span<const Arrangement> arrangements()
{
    return Table;
}

const Arrangement *arrangementCoded(std::string_view code)
{
    for (const Arrangement &a : Table)
        if (a.code == code)
            return &a;
    return nullptr;
}

int slotCount()
{
    int count = 0;
    for (const Arrangement &a : Table)
        count = std::max(count, a.slotCount());
    return count;
}

QRect initialBounds(int k)
{
    for (const Arrangement &a : Table)
        if (a.holds(k))
            return {a.place(k), a.tile()};
    return {};
}

bool hasPlaceholder(int k)
{
    return std::ranges::any_of(Table, [k](const Arrangement &a) { return a.holds(k) && a.yellow(k); });
}

} // namespace quiltora
