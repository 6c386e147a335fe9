#pragma once

// Test helpers that look inside JPEG streams: the markers and tables a stream carries, a plain decode,
// and a second, independent encoder whose settings can be bent one at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QVector>

struct JpegStructure {
    bool hasSoi = false; // the stream starts with SOI
    bool hasEoi = false; // EOI follows the last scan's data
    bool jfif = false;
    int jfifMajor = 0, jfifMinor = 0, densityUnit = -1, xDensity = 0, yDensity = 0, thumbW = -1, thumbH = -1;
    int sofMarker = 0; // 0xC0 for baseline
    int width = 0, height = 0, components = 0;
    QVector<QPair<int, int>> sampling;              // per component in frame order: (h, v)
    QMap<int, QVector<int>> quantTables;            // table id -> 64 entries in natural (row-major) order
    QVector<QPair<int, int>> huffmanTables;         // (class, id) in stream order; class 0 DC, 1 AC
    QMap<QPair<int, int>, QByteArray> huffmanSpecs; // (class, id) -> 16 code-length counts, then the symbols
    bool hasDri = false;
    bool progressive = false;
    bool arithmetic = false;
};

/// Walks the markers of bytes; a cut or malformed stream yields what was read up to the damage.
JpegStructure readJpegStructure(QByteArrayView bytes);

/// Decodes with libjpeg into Format_RGB32, chroma repeated rather than interpolated (no fancy
/// upsampling) so that colours of areas aligned to 2x2 come back as encoded. Null on any libjpeg error.
QImage decodeJpegForTest(QByteArrayView bytes);

/// The standard's example luminance or chrominance table scaled to quality the way libjpeg scales it,
/// limited to baseline values 1..255; natural order.
QVector<int> standardQuantTable(bool chroma, int quality);

/// One setting bent away from the board's fixed JPEG settings.
enum class JpegDeviation {
    None,
    IntegerDct,
    Smoothing,
    Progressive,
    Restart,
    Arithmetic,
    OptimizedHuffman,
    Grayscale,
    Sampling444,
    DotsPerInch,
    Jfif102,
};

/// Encodes image (taken as 24-bit RGB) with the fixed settings, but for deviation. Empty on a libjpeg error.
QByteArray encodeJpegReference(const QImage &image, int quality,
                               JpegDeviation deviation = JpegDeviation::None);
