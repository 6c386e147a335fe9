#include "support/testfiles.h"
#pragma once

#include <QByteArray>
#include <QImage>

#include <array>
#include <optional>

namespace quiltora::test {

enum class ExifByteOrder { BigEndian, LittleEndian };

/// An APP1 payload ("Exif\0\0" and a TIFF structure) whose first directory holds one entry,
/// the orientation tag with the given value.
QByteArray exifOrientationPayload(int orientation, ExifByteOrder order = ExifByteOrder::BigEndian);

/// Encodes image with libjpeg: baseline, grey when image is Format_Grayscale8, else RGB;
/// with an APP1 Exif marker holding the orientation when one is given.
QByteArray makeJpeg(const QImage &image, int quality = 90, std::optional<int> exifOrientation = {},
                    ExifByteOrder order = ExifByteOrder::BigEndian);

/// A JPEG of one colour in CMYK, with the Adobe marker libjpeg writes for it; stored holds the
/// values as they go into the file (Adobe's convention stores them inverted: 255 is no ink).
QByteArray makeCmykJpeg(QSize size, std::array<uchar, 4> stored);
/// A progressive JPEG that announces the size given and, after its few real scans, holds
/// emptyScans more scans of the first component without any data: each costs ten bytes of file and
/// a pass over every block of that component.
QByteArray makeManyScanJpeg(QSize announced, int emptyScans);
/// The costliest decode known for its bytes: arithmetic-coded and progressive, a black and white
/// checkerboard of the size given in full colour, so that every block holds one coefficient, the
/// last; its first scan leaves out the ten low bits, and ten more scans of each component refine
/// it a bit at a time, each of them deciding on all 63 coefficients of every block. 7000 x 7000
/// makes 2.3 MB.
QByteArray makeCostlyArithmeticJpeg(QSize size);

} // namespace quiltora::test
