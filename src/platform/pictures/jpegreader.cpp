// JPEG through libjpeg: the header at load, the picture data scaled down at the first draw.

#include "platform/pictures/decodebudget.h"
#include "platform/pictures/jpegerrortrap.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace quiltora::pictureio {
namespace {

// The number shown for a file that does not start with the start-of-image marker, whatever
// libjpeg calls it.
constexpr int NotJpegCode = 52;

// No photo comes near this, and a decode reads its file to the end.
constexpr qint64 MaxJpegFileMegabytes = 256;

// Reads the file into libjpeg piece by piece, from where the decode stands: a picture file is
// never held in memory whole. Past the end of the file, or once the work is cut off, libjpeg finds
// the end-of-image marker, as libjpeg's own memory source gives it, and finishes as for a file cut
// short.
struct FileSource {
    jpeg_source_mgr manager; // first, so libjpeg's pointer to it is a pointer to the source
    int fd;
    qint64 next;
    bool ended;
    JOCTET buffer[64 * 1024];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info)
{
    static const JOCTET EndOfImage[] = {0xff, JPEG_EOI};
    auto *source = reinterpret_cast<FileSource *>(info->src);
    ssize_t n = -1;
    if (!source->ended) {
        do
            n = ::pread(source->fd, source->buffer, sizeof source->buffer, off_t(source->next));
        while (n < 0 && errno == EINTR);
    }
    if (n <= 0) {
        if (!source->ended)
            WARNMS(info, JWRN_JPEG_EOF);
        source->ended = true;
        source->manager.next_input_byte = EndOfImage;
        source->manager.bytes_in_buffer = sizeof EndOfImage;
        return TRUE;
    }
    source->next += n;
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<FileSource *>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    // past what is in the buffer: the next reading starts further on in the file
    source->next += count - qint64(source->manager.bytes_in_buffer);
    source->manager.bytes_in_buffer = 0;
}

void initSource(FileSource *source, int fd)
{
    source->manager.init_source = startSource;
    source->manager.fill_input_buffer = fillSource;
    source->manager.skip_input_data = skipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = endSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    source->fd = fd;
    source->next = 0;
    source->ended = false;
}

// A file may hold any number of scans, and each scan of a progressive JPEG goes over every block of
// its components again, though it may hold no data at all: a few bytes a scan are enough to keep
// a decode busy for minutes. Real files have a dozen scans, and go over each block about six
// times. Arithmetic coding can make each of those visits cost sixty decisions for a few bits of
// file, so the work is bounded in time as well. A decode stops reading the file at the first bound
// it reaches and draws what it has by then, as it does where the data is damaged (JpegMaxScans,
// JpegVisitsPerBlock, JpegMaxDecodeCpuMilliseconds).
struct WorkBound {
    qint64 budget = 0;
    qint64 visits = 0;
    qint64 cpuStartNs = 0;
    int scansSeen = 0;
    bool cut = false;
};

qint64 threadCpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool overTime(const WorkBound &bound)
{
    return threadCpuNs() - bound.cpuStartNs > JpegMaxDecodeCpuMilliseconds * 1000000;
}

// Counts a scan as it starts; true when it goes past the bounds on scans and visits.
bool overScans(j_decompress_ptr info, WorkBound *bound)
{
    if (info->input_scan_number == bound->scansSeen)
        return false;
    bound->scansSeen = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i)
        bound->visits +=
            qint64(info->cur_comp_info[i]->width_in_blocks) * info->cur_comp_info[i]->height_in_blocks;
    return bound->scansSeen > JpegMaxScans || bound->visits > bound->budget;
}

// Owns one decompressor. Every libjpeg call that can fail runs inside one of the guarded steps
// below: each has its own setjmp and only plain data in its frame, so a longjmp skips no
// destructor, and no C++ exception ever crosses libjpeg.
struct Decompressor {
    jpeg_decompress_struct info{};
    JpegErrorTrap trap{};
    WorkBound bound{};
    FileSource source;

    explicit Decompressor(int fd)
    {
        info.err = trap.install();
        initSource(&source, fd);
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor &) = delete;
    Decompressor &operator=(const Decompressor &) = delete;

    int failure() const { return trap.code(); }
};

bool readHeaderGuarded(Decompressor *d, bool keepExif)
{
    if (setjmp(d->trap.jump))
        return false;
    jpeg_create_decompress(&d->info);
    // A last bound on what libjpeg may take; beyond it a decode fails instead of growing.
    d->info.mem->max_memory_to_use = 320L * 1024 * 1024;
    d->info.src = &d->source.manager;
    if (keepExif)
        jpeg_save_markers(&d->info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&d->info, TRUE);
    return true;
}

bool prepareOutputGuarded(Decompressor *d, int scaleEighths, J_COLOR_SPACE space)
{
    if (setjmp(d->trap.jump))
        return false;
    d->info.scale_num = unsigned(scaleEighths);
    d->info.scale_denom = 8;
    d->info.out_color_space = space;
    jpeg_calc_output_dimensions(&d->info);
    return true;
}

struct RowTarget {
    uchar *bits;
    qsizetype bytesPerLine;
    JDIMENSION width;
    JDIMENSION height;
    uchar *cmykRow; // set for CMYK data, which libjpeg cannot turn into RGB itself
    bool adobeCmyk; // Adobe's CMYK is stored inverted
    JDIMENSION rowsDone;
};

void cmykToRgb32(const uchar *cmyk, uchar *out, JDIMENSION width, bool adobe)
{
    auto *rgb = reinterpret_cast<QRgb *>(out);
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!adobe) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgb[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Starts the decode. A picture of several scans is read into memory by consumeGuarded and drawn
// from there, so that the reading can stop at a bound and what it has is still drawn.
bool startGuarded(Decompressor *d, bool multiScan)
{
    if (setjmp(d->trap.jump))
        return false;
    d->info.buffered_image = multiScan;
    jpeg_start_decompress(&d->info);
    return true;
}

// Reads the scans of a multi-scan picture one row of blocks at a time, to the end of the file or
// to the first bound.
bool consumeGuarded(Decompressor *d)
{
    if (setjmp(d->trap.jump))
        return false;
    while (!jpeg_input_complete(&d->info)) {
        if (overTime(d->bound) || overScans(&d->info, &d->bound)) {
            d->bound.cut = true;
            return true;
        }
        const int state = jpeg_consume_input(&d->info);
        if (state == JPEG_SUSPENDED || state == JPEG_REACHED_EOI)
            break;
    }
    return true;
}

bool readRowsGuarded(Decompressor *d, RowTarget *t, int scan)
{
    if (setjmp(d->trap.jump))
        return false;
    if (d->info.buffered_image)
        jpeg_start_output(&d->info, scan);
    if (d->info.output_width != t->width || d->info.output_height != t->height)
        return false;
    while (d->info.output_scanline < t->height) {
        if (overTime(d->bound)) {
            d->bound.cut = true;
            return true;
        }
        uchar *line = t->bits + qsizetype(d->info.output_scanline) * t->bytesPerLine;
        JSAMPROW row = t->cmykRow ? t->cmykRow : line;
        if (jpeg_read_scanlines(&d->info, &row, 1) != 1)
            return false;
        if (t->cmykRow)
            cmykToRgb32(t->cmykRow, line, t->width, t->adobeCmyk);
        t->rowsDone = d->info.output_scanline;
    }
    if (d->bound.cut)
        return true;
    // reads on to the end marker, so that junk after the picture data counts as damage
    if (d->info.buffered_image)
        jpeg_finish_output(&d->info);
    jpeg_finish_decompress(&d->info);
    return true;
}

// What libjpeg takes for a decode at the output size set: the coefficients of the whole picture
// when it has several scans, and a few rows of samples at the output size.
qint64 libjpegBytes(const jpeg_decompress_struct &info, bool multiScan)
{
    qint64 bytes = 4 * 1024 * 1024 + qint64(info.output_width) * info.num_components * 64;
    if (!multiScan)
        return bytes;
    const auto roundUp = [](qint64 n, int step) { return (n + step - 1) / step * step; };
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info &c = info.comp_info[i];
        bytes += roundUp(c.width_in_blocks, c.h_samp_factor) * roundUp(c.height_in_blocks, c.v_samp_factor) *
                 qint64(sizeof(JBLOCK));
    }
    return bytes;
}

void checkJpegPixelCount(qint64 width, qint64 height, bool multiScan)
{
    checkPixelCount(width, height);
    if (multiScan)
        checkPixelCount(width, height, MultiScanJpegMaxMegapixels);
}

[[noreturn]] void failWithCode(int code)
{
    throw Exception(QString::fromUtf16(texts::JpegError).arg(code));
}

DecodedContent decodeAtFirstDraw(const ReadOnlyFile &file, QSize stored, int coverSide)
{
    JpegContent content = decodeJpeg(file, jpegScaleEighths(stored, coverSide), stored);
    return {std::move(content.image), content.damaged};
}

} // namespace

int jpegScaleEighths(QSize stored, int coverSide)
{
    const QSize needed = smallestCovering(stored, coverSide);
    // libjpeg rounds a scaled side up
    const auto reaches = [](int side, int eighths, int neededSide) {
        return (qint64(side) * eighths + 7) / 8 >= neededSide;
    };
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (reaches(stored.width(), eighths, needed.width()) &&
            reaches(stored.height(), eighths, needed.height()))
            return eighths;
    }
    return 8;
}

ReaderResult readJpeg(const ReadOnlyFile &file, int)
{
    if (file.size() > MaxJpegFileMegabytes * 1024 * 1024)
        throw Exception(QString::fromUtf16(texts::PictureFileTooLarge).arg(MaxJpegFileMegabytes));
    const JpegHeader header = readJpegHeader(file);
    ReaderResult result;
    result.stored = header.stored;
    result.orientation = header.orientation;
    // the picture data waits for the first draw
    result.decodeLater = decodeAtFirstDraw;
    return result;
}

JpegHeader readJpegHeader(const ReadOnlyFile &file)
{
    uchar start[2] = {};
    if (file.size() < 2)
        failWithCode(NotJpegCode);
    file.readAt(0, reinterpret_cast<char *>(start), 2);
    if (start[0] != 0xff || start[1] != 0xd8)
        failWithCode(NotJpegCode);
    const auto d = std::make_unique<Decompressor>(file.descriptor());
    if (!readHeaderGuarded(d.get(), true))
        failWithCode(d->failure());
    checkJpegPixelCount(d->info.image_width, d->info.image_height, jpeg_has_multiple_scans(&d->info));

    JpegHeader header;
    header.stored = QSize(int(d->info.image_width), int(d->info.image_height));
    for (jpeg_saved_marker_ptr m = d->info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0", 6) == 0) {
            header.orientation = exifOrientation(
                QByteArrayView(reinterpret_cast<const char *>(m->data), qsizetype(m->data_length)));
            break;
        }
    }
    return header;
}

JpegContent decodeJpeg(const ReadOnlyFile &file, int scaleEighths, QSize expected)
{
    JpegContent result;
    result.damaged = true;
    // on the heap: the file's buffer is too large for a decode thread's stack
    const auto owner = std::make_unique<Decompressor>(file.descriptor());
    Decompressor &d = *owner;
    d.bound.cpuStartNs = threadCpuNs();
    if (!readHeaderGuarded(&d, false))
        return result;
    // The file may have been rewritten since its load: the limits hold for what is read now, and a
    // picture of another size is not the one that was loaded.
    const bool multiScan = jpeg_has_multiple_scans(&d.info);
    if (QSize(int(d.info.image_width), int(d.info.image_height)) != expected)
        return result;
    try {
        checkJpegPixelCount(d.info.image_width, d.info.image_height, multiScan);
    } catch (const Exception &) {
        return result;
    }
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    const J_COLOR_SPACE space =
        cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    if (!prepareOutputGuarded(&d, scaleEighths, space))
        return result;

    // taken before anything large is made, and held until the decode is done
    const qint64 decoderBytes = libjpegBytes(d.info, multiScan);
    const BudgetShare share(MemoryBudget::decodes(),
                            decoderBytes + qint64(d.info.output_width) * d.info.output_height * 4);
    if (!share.granted())
        return result;
    d.info.mem->max_memory_to_use = long(decoderBytes);

    QImage image(int(d.info.output_width), int(d.info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return result;
    // rows the data never reaches stay grey
    image.fill(qRgb(128, 128, 128));
    std::vector<uchar> cmykRow(cmyk ? size_t(d.info.output_width) * 4 : 0);
    RowTarget target{image.bits(),
                     image.bytesPerLine(),
                     d.info.output_width,
                     d.info.output_height,
                     cmyk ? cmykRow.data() : nullptr,
                     bool(d.info.saw_Adobe_marker),
                     0};
    qint64 blocks = 0;
    for (int i = 0; i < d.info.num_components; ++i)
        blocks += qint64(d.info.comp_info[i].width_in_blocks) * d.info.comp_info[i].height_in_blocks;
    d.bound.budget = JpegVisitsPerBlock * blocks;
    bool complete = startGuarded(&d, multiScan) && (!multiScan || consumeGuarded(&d));
    if (complete) {
        // cut off inside a scan, the last whole one is drawn, with what came of the one cut
        int scan = d.info.input_scan_number;
        if (d.bound.cut) {
            scan = std::max(1, scan - 1);
            // rows of the first scan still to come are read as if the file ended here
            d.source.ended = true;
            d.source.manager.bytes_in_buffer = 0;
        }
        complete = readRowsGuarded(&d, &target, scan);
    }
    result.damaged = !complete || d.trap.warnings() > 0 || d.bound.cut;
    result.scans = d.bound.scansSeen;
    if (complete || target.rowsDone > 0)
        result.image = image;
    return result;
}

} // namespace quiltora::pictureio
