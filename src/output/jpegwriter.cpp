/*
 * Encodes a QImage as a JPEG in memory through libjpeg's compressor. encodeJpeg converts the image
 * to packed RGB, preallocates the output buffer inside a Compression object, and passes both to
 * compress, which sets every encoder parameter and writes the rows. A libjpeg error longjmps back
 * to the setjmp in compress, which then returns false. The Compression destructor runs in
 * encodeJpeg's frame on success and failure alike, and a failure becomes a quiltora::Exception
 * carrying libjpeg's message code.
 */
#include "output/jpegwriter.h"

#include "platform/pictures/jpegerrortrap.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace quiltora {

namespace {

// Owns everything libjpeg touches, so that cleanup happens outside the frame libjpeg jumps back into.
struct Compression {
    jpeg_compress_struct cinfo{};
    JpegErrorTrap error{};
    unsigned char *initial = nullptr;
    unsigned long initialSize = 0;
    unsigned char *stream = nullptr;
    unsigned long streamSize = 0;

    // The error manager is hooked in here, before jpeg_create_compress, which needs cinfo.err
    // already set.
    Compression() { cinfo.err = error.install(); }
    ~Compression()
    {
        jpeg_destroy_compress(&cinfo);
        // libjpeg replaces stream with its own allocation when the output outgrows initial. Both
        // buffers are then freed; when they are the same buffer, it is freed only once.
        if (stream != initial)
            std::free(stream);
        std::free(initial);
    }
    Compression(const Compression &) = delete;
    Compression &operator=(const Compression &) = delete;
};

struct Pixels {
    const unsigned char *bits;
    long long bytesPerLine;
    int width;
    int height;
};

// Only trivial objects live in this frame: libjpeg may longjmp back into it.
bool compress(Compression &c, const Pixels &pixels, int quality)
{
    jpeg_compress_struct *cinfo = &c.cinfo;
    // setjmp returns nonzero only when the error trap jumps back here after a libjpeg error.
    if (setjmp(c.error.jump))
        return false;

    jpeg_create_compress(cinfo);
    c.stream = c.initial;
    c.streamSize = c.initialSize;
    jpeg_mem_dest(cinfo, &c.stream, &c.streamSize);

    cinfo->image_width = static_cast<JDIMENSION>(pixels.width);
    cinfo->image_height = static_cast<JDIMENSION>(pixels.height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_colorspace(cinfo, JCS_YCbCr);
    // Luma sampled 2x2 against 1x1 for both chroma components gives 4:2:0.
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
        cinfo->comp_info[i].h_samp_factor = 1;
        cinfo->comp_info[i].v_samp_factor = 1;
    }
    // TRUE limits the scaled quantisation values to the baseline range of 1 to 255.
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = FALSE;
    cinfo->arith_code = FALSE;
    cinfo->restart_interval = 0;
    cinfo->restart_in_rows = 0;
    cinfo->dct_method = JDCT_FLOAT;
    cinfo->smoothing_factor = 0;
    cinfo->write_JFIF_header = TRUE;
    cinfo->JFIF_major_version = 1;
    cinfo->JFIF_minor_version = 1;
    cinfo->density_unit = 0;
    cinfo->X_density = 1;
    cinfo->Y_density = 1;
    cinfo->write_Adobe_marker = FALSE;

    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // bytesPerLine is 64-bit, so the row offset is computed without int overflow. libjpeg's
        // row type is non-const, though it only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.bits + cinfo->next_scanline * pixels.bytesPerLine);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage &image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const Pixels pixels{rgb.constBits(), rgb.bytesPerLine(), rgb.width(), rgb.height()};

    Compression c;
    // A buffer of our own, large enough for any practical stream of this size: libjpeg then never swaps in
    // one of its own, which a failure half-way would leave us unable to free.
    const auto padded = [](int n) { return (static_cast<unsigned long>(n) + 15) / 16 * 16; };
    // Each side is rounded up to a multiple of 16, so a 100 by 50 picture gets 3*112*64 + 2048 =
    // 23552 bytes.
    c.initialSize = 3 * padded(rgb.width()) * padded(rgb.height()) + 2048;
    c.initial = static_cast<unsigned char *>(std::malloc(c.initialSize));
    if (!c.initial)
        throw Exception(QString::fromUtf16(texts::JpegError).arg(int(JERR_OUT_OF_MEMORY)));
    if (!compress(c, pixels, quality))
        throw Exception(QString::fromUtf16(texts::JpegError).arg(c.error.code()));
    return QByteArray(reinterpret_cast<const char *>(c.stream), static_cast<qsizetype>(c.streamSize));
}

} // namespace quiltora
