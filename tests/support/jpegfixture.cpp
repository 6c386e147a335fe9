/*
 * Builds JPEG byte streams for tests with libjpeg's compressor writing into memory. The encoders
 * set libjpeg's parameters inside a function that holds only the setjmp frame, so the error trap
 * can jump back to a false return. The caller then destroys the compressor, copies the bytes out
 * and frees libjpeg's buffer. exifOrientationPayload builds the APP1 bytes makeJpeg embeds, and
 * makeManyScanJpeg patches an encodeJpegReference result instead of encoding anew.
 */
#include "support/jpegfixture.h"
#include "support/jpegstructure.h"

#include "platform/pictures/jpegerrortrap.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace quiltora::test {
namespace {

struct Job {
    const uchar *rows;
    qsizetype bytesPerLine; // 0 repeats one row
    int width;
    int height;
    int components;
    J_COLOR_SPACE space;
    int quality;
    const QByteArray *app1;
    unsigned char *out;
    unsigned long outSize;
};

// Returns false when the trap jumps back here; job->out may then hold a partly written buffer,
// which run frees all the same.
bool compress(jpeg_compress_struct *info, quiltora::JpegErrorTrap *trap, Job *job)
{
    if (setjmp(trap->jump))
        return false;
    jpeg_create_compress(info);
    // With out null and size 0, libjpeg allocates and grows the buffer itself and reports its
    // final pointer and size through job.
    jpeg_mem_dest(info, &job->out, &job->outSize);
    info->image_width = JDIMENSION(job->width);
    info->image_height = JDIMENSION(job->height);
    info->input_components = job->components;
    info->in_color_space = job->space;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, job->quality, TRUE);
    jpeg_start_compress(info, TRUE);
    // Written after jpeg_start_compress and before the first scanline, the marker follows the
    // headers libjpeg writes itself; an empty app1 adds none.
    if (!job->app1->isEmpty())
        jpeg_write_marker(info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(job->app1->constData()),
                          unsigned(job->app1->size()));
    while (info->next_scanline < info->image_height) {
        // With bytesPerLine 0 every scanline points at the first row, so a one-row buffer gives a
        // uniform image.
        auto row = const_cast<JSAMPROW>(job->rows + info->next_scanline * job->bytesPerLine);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

QByteArray run(Job job)
{
    jpeg_compress_struct info{};
    quiltora::JpegErrorTrap trap{};
    info.err = trap.install();
    const bool ok = compress(&info, &trap, &job);
    jpeg_destroy_compress(&info);
    QByteArray result =
        ok ? QByteArray(reinterpret_cast<const char *>(job.out), qsizetype(job.outSize)) : QByteArray();
    std::free(job.out);
    return result;
}

bool compressCostly(jpeg_compress_struct *info, quiltora::JpegErrorTrap *trap, QSize size, uchar **out,
                    unsigned long *outSize, std::vector<jpeg_scan_info> *scans, std::vector<uchar> *row)
{
    if (setjmp(trap->jump))
        return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, out, outSize);
    info->image_width = JDIMENSION(size.width());
    info->image_height = JDIMENSION(size.height());
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, 100, TRUE);
    info->arith_code = TRUE;
    for (int i = 0; i < 3; ++i)
        info->comp_info[i].h_samp_factor = info->comp_info[i].v_samp_factor = 1;
    constexpr int LowBits = 10; // the most libjpeg's encoder leaves out
    // A script of 34 scans: the DC coefficients of all three components together, then per
    // component a first AC pass over coefficients 1 to 63 without the low ten bits, and ten
    // refinement passes adding bit 9 down to bit 0.
    scans->push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int c = 0; c < 3; ++c) {
        scans->push_back({1, {c, 0, 0, 0}, 1, 63, 0, LowBits});
        for (int bit = LowBits; bit > 0; --bit)
            scans->push_back({1, {c, 0, 0, 0}, 1, 63, bit, bit - 1});
    }
    info->scan_info = scans->data();
    info->num_scans = int(scans->size());
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // Values alternate with x + y, so neighbouring pixels differ in both directions and each
        // row starts opposite to the one above.
        for (int x = 0; x < size.width(); ++x)
            std::fill_n(row->begin() + 3 * x, 3, uchar((x + int(info->next_scanline)) % 2 ? 255 : 0));
        JSAMPROW line = row->data();
        jpeg_write_scanlines(info, &line, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

QByteArray makeCostlyArithmeticJpeg(QSize size)
{
    jpeg_compress_struct info{};
    quiltora::JpegErrorTrap trap{};
    info.err = trap.install();
    uchar *out = nullptr;
    unsigned long outSize = 0;
    std::vector<jpeg_scan_info> scans;
    std::vector<uchar> row(size_t(size.width()) * 3);
    const bool ok = compressCostly(&info, &trap, size, &out, &outSize, &scans, &row);
    jpeg_destroy_compress(&info);
    QByteArray result =
        ok ? QByteArray(reinterpret_cast<const char *>(out), qsizetype(outSize)) : QByteArray();
    std::free(out);
    return result;
}

QByteArray exifOrientationPayload(int orientation, ExifByteOrder order)
{
    const bool big = order == ExifByteOrder::BigEndian;
    // The payload is 32 bytes: six of identifier, eight of TIFF header, two of entry count, twelve
    // of the entry and four of next-directory offset.
    QByteArray out("Exif\0\0", 6);
    const auto u16 = [&](unsigned v) {
        out.append(char(big ? v >> 8 : v & 0xff));
        out.append(char(big ? v & 0xff : v >> 8));
    };
    const auto u32 = [&](unsigned v) {
        big ? (u16(v >> 16), u16(v & 0xffff)) : (u16(v & 0xffff), u16(v >> 16));
    };
    out.append(big ? "MM" : "II");
    u16(42);
    u32(8);      // first directory right after the TIFF header
    u16(1);      // one entry
    u16(0x0112); // orientation
    u16(3);      // SHORT
    u32(1);      // one value
    u16(unsigned(orientation));
    u16(0); // rest of the value field
    u32(0); // no next directory
    return out;
}

QByteArray makeJpeg(const QImage &image, int quality, std::optional<int> exifOrientation, ExifByteOrder order)
{
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const QImage input = grey ? image : image.convertToFormat(QImage::Format_RGB888);
    const QByteArray app1 = exifOrientation ? exifOrientationPayload(*exifOrientation, order) : QByteArray();
    // app1 must outlive run, since the job holds only its address; rows advance by the image's own
    // bytesPerLine, padding included.
    return run({input.constBits(), input.bytesPerLine(), input.width(), input.height(), grey ? 1 : 3,
                grey ? JCS_GRAYSCALE : JCS_RGB, quality, &app1, nullptr, 0});
}

QByteArray makeCmykJpeg(QSize size, std::array<uchar, 4> stored)
{
    std::vector<uchar> row;
    for (int x = 0; x < size.width(); ++x)
        row.insert(row.end(), stored.begin(), stored.end());
    const QByteArray app1;
    return run({row.data(), 0, size.width(), size.height(), 4, JCS_CMYK, 95, &app1, nullptr, 0});
}

QByteArray makeManyScanJpeg(QSize announced, int emptyScans)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    QByteArray bytes = encodeJpegReference(picture, 90, JpegDeviation::Progressive);
    // Following the frame header's layout, height and width sit big-endian at +5 and +7 and the
    // first component's id at +10; with no such header the result is empty.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc2", 2));
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(announced.height() >> 8);
    bytes[sof + 6] = char(announced.height() & 0xff);
    bytes[sof + 7] = char(announced.width() >> 8);
    bytes[sof + 8] = char(announced.width() & 0xff);
    const char firstComponent = bytes[sof + 10];
    // SOS of one component, AC coefficients 1 to 63, first pass, AC table 0
    const QByteArray scan =
        QByteArray("\xff\xda\x00\x08\x01", 5) + firstComponent + QByteArray("\x00\x01\x3f\x00", 4);
    // The copies go in before the last occurrence of that closing marker, after the real scans; at
    // ten bytes each, 1000 empty scans add 10,000 bytes.
    bytes.insert(bytes.lastIndexOf(QByteArray("\xff\xd9", 2)), scan.repeated(emptyScans));
    return bytes;
}

} // namespace quiltora::test
