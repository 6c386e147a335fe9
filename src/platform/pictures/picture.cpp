/*
 * Loads pictures from files and draws them stretched to a target size. load opens a ReadOnlyFile
 * and lets the picture kind's reader take the header. The picture then either keeps the reduced
 * image the reader returns, or keeps the file open with a decode function that runs at the first
 * draw. Pictures sharing one Data share its decode, its damaged flag and its last rendering.
 * decodeTogether runs pending decodes on several threads, and rendered maps the source through the
 * EXIF orientation by nearest-neighbour sampling.
 */
#include "platform/pictures/picture.h"

#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

namespace pictureio {

// Retries the open on EINTR. A failed open, a failed fstat or anything but a regular file throws,
// so size_ is always a regular file's size.
ReadOnlyFile::ReadOnlyFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    fd_.reset(fd);
    struct stat status = {};
    if (!fd_ || ::fstat(fd_.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw Exception(QString::fromUtf16(texts::StreamReadError));
    size_ = status.st_size;
}

// Reads exactly length bytes with pread, which leaves the descriptor's position alone. A short
// read continues where it stopped, an interrupted read is retried, and the end of the file before
// length is reached throws.
void ReadOnlyFile::readAt(qint64 offset, char *out, qint64 length) const
{
    while (length > 0) {
        const ssize_t n = ::pread(fd_.get(), out, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Exception(QString::fromUtf16(texts::StreamReadError));
        out += n;
        offset += n;
        length -= n;
    }
}

// Compares in 64 bits: 20000 by 15000 is 300 million pixels, which fails a limit of 250
// megapixels.
void checkPixelCount(qint64 width, qint64 height, qint64 maxMegapixels)
{
    if (width * height > maxMegapixels * 1000 * 1000)
        throw Exception(QString::fromUtf16(texts::PictureTooLarge).arg(maxMegapixels));
}

} // namespace pictureio

struct Picture::Data {
    const PictureKind *kind = nullptr;
    QSize size; // upright
    int orientation = 1;
    // The size as stored in the file, before the orientation turns it.
    QSize stored;
    int coverSide = 0;
    // for a picture decoded at its first draw: its decode and its file, open until then
    pictureio::DecodeLater decodeLater = nullptr;
    std::optional<pictureio::ReadOnlyFile> file;

    // filled by the first draw of a picture decoded late; the others have it from the start
    bool decoded = false;
    bool damaged = false;
    QImage source;
    // Together with lastRendered, a cache of the most recent rendering only.
    QSize lastTarget;
    QImage lastRendered;
};

Picture::Picture() = default;

Picture::Picture(std::shared_ptr<Data> data) : d_(std::move(data)) {}

Picture Picture::load(const QString &path, int coverSide)
{
    const PictureKind *kind = pictureKindOf(path);
    if (!kind)
        throw Exception(QString::fromUtf16(texts::UnknownPictureExtension).arg(path));
    pictureio::ReadOnlyFile file(path);
    auto d = std::make_shared<Data>();
    d->kind = kind;
    d->coverSide = coverSide;
    // An empty file gives a decoded picture of empty size, which isEmpty reports and rendered
    // draws as nothing.
    if (file.size() == 0) {
        d->decoded = true;
        return Picture(std::move(d));
    }
    pictureio::ReaderResult read = kind->read(file, coverSide);
    d->stored = read.stored;
    d->orientation = read.orientation;
    // Orientations 5 to 8 turn the picture a quarter: stored 4000 by 3000 with orientation 6 is
    // 3000 by 4000 upright.
    d->size = read.orientation >= 5 ? read.stored.transposed() : read.stored;
    d->source = std::move(read.reduced);
    d->decodeLater = read.decodeLater;
    d->decoded = !read.decodeLater;
    // kept open: the picture data is read at the first draw, from the file as it was opened here
    if (read.decodeLater)
        d->file.emplace(std::move(file));
    return Picture(std::move(d));
}

Picture Picture::fromImage(const QImage &image)
{
    auto d = std::make_shared<Data>();
    d->decoded = true;
    d->size = image.size();
    d->source = image.convertToFormat(QImage::Format_RGB32);
    return Picture(std::move(d));
}

const PictureKind *Picture::kind() const
{
    return d_ ? d_->kind : nullptr;
}

bool Picture::isEmpty() const
{
    return !d_ || d_->size.isEmpty();
}

QSize Picture::size() const
{
    return d_ ? d_->size : QSize();
}

bool Picture::needsDecode() const
{
    return d_ && !d_->decoded;
}

void Picture::decodeTogether(const QList<Picture> &pictures)
{
    // Collected by Data pointer, so pictures that share one Data are decoded once.
    std::vector<Data *> pending;
    for (const Picture &picture : pictures)
        if (picture.needsDecode() &&
            std::find(pending.begin(), pending.end(), picture.d_.get()) == pending.end())
            pending.push_back(picture.d_.get());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // Each increment of next hands one index to exactly one thread, so no two threads write
        // the same Data.
        for (size_t i = next++; i < pending.size(); i = next++)
            decodeData(*pending[i]);
    };
    std::vector<std::thread> workers;
    // The calling thread works too, so this starts one thread fewer than min(cores, pending): 3
    // pending on 8 cores starts 2 threads, and none pending starts none.
    for (size_t i = 1; i < std::min<size_t>(cores, pending.size()); ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
}

void Picture::decodeData(Data &d)
{
    // Set before the call, so a decode that throws is not tried again.
    d.decoded = true;
    pictureio::DecodedContent content = d.decodeLater(*d.file, d.stored, d.coverSide);
    d.source = std::move(content.image);
    d.damaged = content.damaged;
    d.file.reset();
}

void Picture::decode() const
{
    if (needsDecode())
        decodeData(*d_);
}

QImage Picture::rendered(QSize target) const
{
    if (isEmpty() || target.isEmpty())
        return {};
    // The first draw of a late picture pays for its decode here.
    decode();
    if (d_->source.isNull())
        return {};
    // Rendered again only when the target changes; the same target returns the cached image.
    if (target != d_->lastTarget || d_->lastRendered.isNull()) {
        d_->lastRendered = stretchedNearest(d_->source, target, d_->orientation);
        d_->lastTarget = target;
    }
    return d_->lastRendered;
}

bool Picture::damaged() const
{
    // Damage is only known once the picture data has been read, so this forces the decode.
    decode();
    return d_ && d_->damaged;
}

QSize Picture::decodedSize() const
{
    decode();
    return d_ && !d_->source.isNull() ? d_->source.size() : QSize();
}

// Caps each side at coverSide: stored 4000 by 3000 with coverSide 500 gives 500 by 500, while 300
// by 200 stays 300 by 200.
QSize smallestCovering(QSize stored, int coverSide)
{
    // a tile has at least one pixel each way
    const int side = std::max(coverSide, 1);
    return stored.boundedTo(QSize(side, side));
}

// After the Exif header comes a TIFF header: two bytes of byte order, 42, then the offset of the
// first directory, whose 12-byte entries are searched for the orientation tag. Anything malformed
// or missing gives 1.
int exifOrientation(QByteArrayView app1)
{
    constexpr QByteArrayView exifHeader("Exif\0\0", 6);
    if (!app1.startsWith(exifHeader))
        return 1;
    const QByteArrayView tiff = app1.sliced(exifHeader.size());
    const qsizetype size = tiff.size();
    if (size < 8)
        return 1;
    const bool big = tiff.startsWith("MM");
    if (!big && !tiff.startsWith("II"))
        return 1;
    const auto at = [&](qsizetype i) { return quint32(uchar(tiff[i])); };
    const auto u16 = [&](qsizetype i) { return big ? at(i) << 8 | at(i + 1) : at(i + 1) << 8 | at(i); };
    const auto u32 = [&](qsizetype i) { return big ? u16(i) << 16 | u16(i + 2) : u16(i + 2) << 16 | u16(i); };
    if (u16(2) != 42)
        return 1;
    const qint64 directory = u32(4);
    // The entry count needs two bytes at the directory offset.
    if (directory + 2 > size)
        return 1;
    const qint64 entries = u16(directory);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + 12 * i;
        // A directory cut short ends the search without an orientation.
        if (entry + 12 > size)
            break;
        constexpr quint32 OrientationTag = 0x0112, ShortType = 3;
        if (u16(entry) != OrientationTag)
            continue;
        if (u16(entry + 2) != ShortType || u32(entry + 4) < 1)
            return 1;
        // A SHORT value fills the first two bytes of the entry's four-byte value field.
        const quint32 value = u16(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

QImage stretchedNearest(const QImage &source, QSize target, int orientation)
{
    if (source.isNull() || target.isEmpty())
        return {};
    const QImage src =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    const qint64 sw = src.width(), sh = src.height();
    // Pixels per row including padding, so stored row y starts at y * lineStep.
    const qint64 lineStep = src.bytesPerLine() / qint64(sizeof(QRgb));
    // 5 to 8 turn the picture a quarter, so an upright column is a stored row
    const bool quarter = orientation >= 5;
    const qint64 uw = quarter ? sh : sw, uh = quarter ? sw : sh;
    // For orientation 6, quarter and flipDown hold, so upright pixel 0,0 reads stored row sh - 1,
    // column 0: the stored bottom-left corner becomes the top-left.
    const bool flipAcross = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flipDown = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;

    // stored pixel = column part of the target x + row part of the target y
    std::vector<qint64> columnPart(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x) {
        // Nearest neighbour: with uw 1000 and a target width of 250, x = 1 reads upright column 4.
        const qint64 ux = x * uw / target.width();
        columnPart[size_t(x)] =
            quarter ? (flipDown ? sh - 1 - ux : ux) * lineStep : (flipAcross ? sw - 1 - ux : ux);
    }
    QImage out(target, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const auto *pixels = reinterpret_cast<const QRgb *>(src.constBits());
    for (int y = 0; y < target.height(); ++y) {
        const qint64 uy = y * uh / target.height();
        const qint64 rowPart =
            quarter ? (flipAcross ? sw - 1 - uy : uy) : (flipDown ? sh - 1 - uy : uy) * lineStep;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < target.width(); ++x)
            line[x] = pixels[rowPart + columnPart[size_t(x)]];
    }
    return out;
}

} // namespace quiltora
