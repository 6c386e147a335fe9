/*
 * Parses a JPEG's marker segments into a JpegStructure and gives tests a reference libjpeg encoder
 * and decoder. readJpegStructure walks the markers from the start of image and hands each
 * length-prefixed segment to readSegment, which fills the frame, JFIF, quantisation and Huffman
 * fields. The walk skips the entropy-coded data after each scan header. standardQuantTable scales
 * two fixed base tables by a quality factor. decodeJpegForTest and encodeJpegReference keep
 * libjpeg's state in Decompression and Compression holders, whose destructors release it, while
 * separate setjmp functions catch its errors.
 */
#include "support/jpegstructure.h"

#include "platform/pictures/jpegerrortrap.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

// zigzag[k] is the natural (row-major) index of the k-th coefficient in stream order.
std::array<int, 64> zigzagToNatural()
{
    std::array<int, 64> order{};
    int k = 0;
    // Walks the anti-diagonals row + col = 0 to 14, going up on even sums and down on odd ones: k
    // = 0 to 5 map to 0, 1, 8, 16, 9, 2.
    for (int sum = 0; sum <= 14; ++sum) {
        const int low = std::max(0, sum - 7), high = std::min(sum, 7);
        for (int i = 0; i <= high - low; ++i) {
            const int row = sum % 2 == 0 ? high - i : low + i;
            order[static_cast<size_t>(k++)] = row * 8 + (sum - row);
        }
    }
    return order;
}

int be16(const uchar *p)
{
    return (p[0] << 8) | p[1];
}

bool isFrameMarker(int m)
{
    // 0xC4 and 0xCC are handled below as table markers and 0xC8 is left out too, so only these
    // markers set the frame fields.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}
bool isRestartMarker(int m)
{
    return m >= 0xD0 && m <= 0xD7;
}

void readSegment(JpegStructure &s, int marker, const uchar *seg, qsizetype len)
{
    // seg excludes marker and length; 14 bytes cover the five-byte identifier with its null, two
    // version bytes, the unit, two 16-bit densities and the thumbnail size.
    if (marker == 0xE0 && len >= 14 && std::memcmp(seg, "JFIF", 5) == 0) {
        s.jfif = true;
        s.jfifMajor = seg[5];
        s.jfifMinor = seg[6];
        s.densityUnit = seg[7];
        s.xDensity = be16(seg + 8);
        s.yDensity = be16(seg + 10);
        s.thumbW = seg[12];
        s.thumbH = seg[13];
    } else if (isFrameMarker(marker) && len >= 6) {
        // seg[0] is the precision, then height, width, the component count and three bytes per
        // component whose middle byte holds horizontal sampling in its high nibble and vertical in
        // its low; a component cut off by len is not added.
        s.sofMarker = marker;
        s.height = be16(seg + 1);
        s.width = be16(seg + 3);
        s.components = seg[5];
        for (int i = 0; i < s.components && 6 + 3 * i + 2 < len; ++i)
            s.sampling.append({seg[7 + 3 * i] >> 4, seg[7 + 3 * i] & 15});
        // Both flags only turn on, never off, and a second frame header appends its sampling after
        // the first's.
        s.progressive = s.progressive || (marker & 3) == 2;
        s.arithmetic = s.arithmetic || marker >= 0xC9;
    } else if (marker == 0xCC) {
        s.arithmetic = true;
    } else if (marker == 0xDB) {
        static const std::array<int, 64> natural = zigzagToNatural();
        // A segment may hold several tables, each a precision and id byte followed by 64 entries
        // of one or two bytes in zigzag order, stored here in natural order; a truncated table
        // ends the segment and a repeated id replaces the earlier table.
        for (qsizetype i = 0; i < len;) {
            const bool wide = seg[i] >> 4;
            const int id = seg[i] & 15;
            if (i + 1 + (wide ? 128 : 64) > len)
                return;
            QVector<int> table(64);
            for (int k = 0; k < 64; ++k)
                table[natural[static_cast<size_t>(k)]] = wide ? be16(seg + i + 1 + 2 * k) : seg[i + 1 + k];
            s.quantTables.insert(id, table);
            i += 1 + (wide ? 128 : 64);
        }
    } else if (marker == 0xC4) {
        // Each table is a class and id byte, 16 code counts per length, then as many symbols as
        // the counts sum to; huffmanTables keeps every occurrence in order, huffmanSpecs the
        // counts and symbols of the last one per key.
        for (qsizetype i = 0; i + 17 <= len;) {
            int symbols = 0;
            for (int k = 1; k <= 16; ++k)
                symbols += seg[i + k];
            if (i + 17 + symbols > len)
                return;
            const QPair<int, int> key{seg[i] >> 4, seg[i] & 15};
            s.huffmanTables.append(key);
            s.huffmanSpecs.insert(key, QByteArray(reinterpret_cast<const char *>(seg + i + 1), 16 + symbols));
            i += 17 + symbols;
        }
    } else if (marker == 0xDD) {
        s.hasDri = true;
    }
}

} // namespace

JpegStructure readJpegStructure(QByteArrayView bytes)
{
    JpegStructure s;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n < 2 || p[0] != 0xFF || p[1] != 0xD8)
        return s;
    s.hasSoi = true;
    // The walk stops at the first byte other than 0xFF where a marker should start; runs of 0xFF
    // fill bytes before a marker are skipped.
    for (qsizetype pos = 2; pos < n && p[pos] == 0xFF;) {
        while (pos < n && p[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            break;
        const int marker = p[pos++];
        if (marker == 0xD9) {
            s.hasEoi = true;
            break;
        }
        if (marker == 0x01 || isRestartMarker(marker))
            continue;
        if (pos + 2 > n)
            break;
        // The length counts its own two bytes, so a value under 2 or one reaching past the end
        // ends the walk.
        const int length = be16(p + pos);
        if (length < 2 || pos + length > n)
            break;
        readSegment(s, marker, p + pos + 2, length - 2);
        pos += length;
        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a restart.
            while (pos + 1 < n && !(p[pos] == 0xFF && p[pos + 1] != 0 && !isRestartMarker(p[pos + 1])))
                ++pos;
        }
    }
    return s;
}

QVector<int> standardQuantTable(bool chroma, int quality)
{
    static const int luminance[64] = {
        16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
        69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99,
    };
    static const int chrominance[64] = {
        17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
        99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    };
    quality = std::clamp(quality, 1, 100);
    // Quality 75 gives scale 50, so an entry of 16 becomes (16 * 50 + 50) / 100 = 8; quality 25
    // gives 200 and 32; quality 100 gives 0, so every entry is clamped up to 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    QVector<int> table(64);
    for (int i = 0; i < 64; ++i)
        table[i] = std::clamp(((chroma ? chrominance : luminance)[i] * scale + 50) / 100, 1, 255);
    return table;
}

namespace {

struct Decompression {
    jpeg_decompress_struct cinfo{};
    quiltora::JpegErrorTrap error{};
    Decompression() { cinfo.err = error.install(); }
    ~Decompression() { jpeg_destroy_decompress(&cinfo); }
};

// The setjmp frames below hold trivial objects only.
bool readHeader(Decompression &d, const uchar *data, unsigned long size)
{
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, data, size);
    jpeg_read_header(&d.cinfo, TRUE);
    // Output settings go between jpeg_read_header and jpeg_start_decompress: any colour space is
    // converted to RGB and plain upsampling is asked for.
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d.cinfo);
    return true;
}

bool readPixels(Decompression &d, uchar *bits, qsizetype bytesPerLine)
{
    if (setjmp(d.error.jump))
        return false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = bits + d.cinfo.output_scanline * bytesPerLine;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

struct Compression {
    jpeg_compress_struct cinfo{};
    quiltora::JpegErrorTrap error{};
    unsigned char *initial = nullptr;
    unsigned char *stream = nullptr;
    unsigned long streamSize = 0;
    Compression() { cinfo.err = error.install(); }
    ~Compression()
    {
        jpeg_destroy_compress(&cinfo);
        if (stream != initial)
            std::free(stream);
        std::free(initial);
    }
};

bool compress(Compression &c, const uchar *bits, qsizetype bytesPerLine, int width, int height, int quality,
              JpegDeviation deviation)
{
    jpeg_compress_struct *cinfo = &c.cinfo;
    if (setjmp(c.error.jump))
        return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &c.stream, &c.streamSize);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // jpeg_set_colorspace resets the component settings, so sampling is set after it; luma 2
    // against chroma 1 gives 4:2:0, and Sampling444 makes all three 1.
    if (deviation == JpegDeviation::Grayscale) {
        jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
    } else {
        jpeg_set_colorspace(cinfo, JCS_YCbCr);
        const int luma = deviation == JpegDeviation::Sampling444 ? 1 : 2;
        cinfo->comp_info[0].h_samp_factor = cinfo->comp_info[0].v_samp_factor = luma;
        cinfo->comp_info[1].h_samp_factor = cinfo->comp_info[1].v_samp_factor = 1;
        cinfo->comp_info[2].h_samp_factor = cinfo->comp_info[2].v_samp_factor = 1;
    }
    jpeg_set_quality(cinfo, quality, TRUE);
    // Each deviation changes one setting from a baseline of sequential Huffman coding, float DCT,
    // JFIF 1.01, unit 0 at density 1:1, no restarts and no smoothing.
    cinfo->optimize_coding = deviation == JpegDeviation::OptimizedHuffman;
    cinfo->arith_code = deviation == JpegDeviation::Arithmetic;
    cinfo->restart_interval = 0;
    cinfo->restart_in_rows = deviation == JpegDeviation::Restart ? 1 : 0;
    cinfo->dct_method = deviation == JpegDeviation::IntegerDct ? JDCT_ISLOW : JDCT_FLOAT;
    cinfo->smoothing_factor = deviation == JpegDeviation::Smoothing ? 50 : 0;
    cinfo->write_JFIF_header = TRUE;
    cinfo->JFIF_major_version = 1;
    cinfo->JFIF_minor_version = deviation == JpegDeviation::Jfif102 ? 2 : 1;
    cinfo->density_unit = deviation == JpegDeviation::DotsPerInch ? 1 : 0;
    cinfo->X_density = cinfo->Y_density = deviation == JpegDeviation::DotsPerInch ? 72 : 1;
    if (deviation == JpegDeviation::Progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bits + cinfo->next_scanline * bytesPerLine);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

QImage decodeJpegForTest(QByteArrayView bytes)
{
    Decompression d;
    if (!readHeader(d, reinterpret_cast<const uchar *>(bytes.data()),
                    static_cast<unsigned long>(bytes.size())))
        return {};
    QImage rgb(int(d.cinfo.output_width), int(d.cinfo.output_height), QImage::Format_RGB888);
    if (rgb.isNull() || !readPixels(d, rgb.bits(), rgb.bytesPerLine()))
        return {};
    return rgb.convertToFormat(QImage::Format_RGB32);
}

QByteArray encodeJpegReference(const QImage &image, int quality, JpegDeviation deviation)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Compression c;
    // Ours and large, so that libjpeg never replaces it with a buffer a failure would leave dangling.
    c.streamSize = static_cast<unsigned long>(4 * (rgb.width() + 16) * (rgb.height() + 16) + 4096);
    c.initial = c.stream = static_cast<unsigned char *>(std::malloc(c.streamSize));
    if (!c.initial ||
        !compress(c, rgb.constBits(), rgb.bytesPerLine(), rgb.width(), rgb.height(), quality, deviation))
        return {};
    // After jpeg_finish_compress streamSize holds the number of bytes written, not the buffer's
    // size.
    return QByteArray(reinterpret_cast<const char *>(c.stream), static_cast<qsizetype>(c.streamSize));
}
