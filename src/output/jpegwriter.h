#pragma once

#include <QByteArray>
#include <QImage>

namespace quiltora {

/// Encodes image as a baseline JFIF stream with the board's fixed settings: YCbCr 4:2:0, the standard
/// tables scaled to quality (1 to 100) and limited to baseline values, standard Huffman tables, no restart
/// markers, the floating-point DCT, no smoothing, a JFIF 1.01 header with aspect ratio 1:1 and no thumbnail.
/// Any image format is taken as 24-bit RGB, rows top to bottom. Throws quiltora::Exception when libjpeg
/// refuses the image (empty, or wider or higher than it can store).
QByteArray encodeJpeg(const QImage &image, int quality);

} // namespace quiltora
