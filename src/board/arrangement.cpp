#include "board/arrangement.h"

namespace quiltora {

const std::array<ArrangementGeometry, 4> &arrangements()
{
    // In the 3x2 upright board slot 5 is the top right tile and slot 6 the bottom right one, so
    // the yellow slots 2, 3 and 6 keep forming a checkerboard with 1, 4 and 5.
    static const std::array<ArrangementGeometry, 4> table{{
        {Arrangement::Across2x2,
         "2x2y",
         {640, 480},
         {320, 240},
         false,
         {{{0, 0}, {320, 0}, {0, 240}, {320, 240}, {}, {}}}},
        {Arrangement::Across2x3,
         "2x3y",
         {640, 720},
         {320, 240},
         true,
         {{{0, 0}, {320, 0}, {0, 240}, {320, 240}, {0, 480}, {320, 480}}}},
        {Arrangement::Upright2x2,
         "2x2t",
         {480, 640},
         {240, 320},
         false,
         {{{0, 0}, {240, 0}, {0, 320}, {240, 320}, {}, {}}}},
        {Arrangement::Upright3x2,
         "3x2t",
         {720, 640},
         {240, 320},
         true,
         {{{0, 0}, {240, 0}, {0, 320}, {240, 320}, {480, 0}, {480, 320}}}},
    }};
    return table;
}

const ArrangementGeometry &geometryOf(Arrangement arrangement)
{
    return arrangements()[static_cast<std::size_t>(arrangement)];
}

} // namespace quiltora
