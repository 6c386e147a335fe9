#pragma once

#include <QImage>
#include <QSize>

namespace quiltora {

/// Copies src into a new Format_RGB32 image of size target, each axis scaled on its own with no smoothing:
/// at the same size the copy is identical, along an enlarged axis pixels repeat, and along a shrunk axis the
/// dropped rows or columns are merged into the kept one by a bitwise AND of their colour values.
///
/// On an axis of source length S and target length D, target position i takes the source positions from
/// floor(i*S/D) up to floor((i+1)*S/D) - 1, or floor(i*S/D) alone where that range is empty (enlarging).
/// A null source or an empty target gives a null image.
QImage stretchBlackOnWhite(const QImage &src, QSize target);

} // namespace quiltora
