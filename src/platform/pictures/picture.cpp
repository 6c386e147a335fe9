#include "platform/pictures/picture.h"

#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

namespace {

// No photo comes near this, and a decode reads its file to the end.
constexpr qint64 MaxJpegFileMegabytes = 256;

} // namespace

namespace pictureio {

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

void checkPixelCount(qint64 width, qint64 height, qint64 maxMegapixels)
{
    if (width * height > maxMegapixels * 1000 * 1000)
        throw Exception(QString::fromUtf16(texts::PictureTooLarge).arg(maxMegapixels));
}

} // namespace pictureio

struct Picture::Data {
    Kind kind = Kind::Empty;
    QSize size; // upright
    int orientation = 1;
    std::optional<pictureio::ReadOnlyFile> jpegFile; // open until decoded
    QSize stored;

    // filled by the first draw of a JPEG; a bitmap has it from the start
    bool decoded = false;
    bool damaged = false;
    QImage source;
    QSize lastTarget;
    QImage lastRendered;
};

Picture::Picture() = default;

Picture::Picture(std::shared_ptr<Data> data) : d_(std::move(data)) {}

Picture Picture::load(const QString &path)
{
    const auto kind = pictureKindOf(path);
    if (!kind)
        throw Exception(QString::fromUtf16(texts::UnknownPictureExtension).arg(path));
    return *kind == Kind::Bitmap ? loadBitmap(path) : loadJpeg(path);
}

Picture Picture::loadBitmap(const QString &path)
{
    const pictureio::ReadOnlyFile file(path);
    auto d = std::make_shared<Data>();
    d->kind = Kind::Bitmap;
    d->decoded = true;
    if (file.size() > 0) {
        pictureio::BitmapContent content = pictureio::readBitmap(file);
        d->size = content.size;
        d->source = std::move(content.reduced);
    }
    return Picture(std::move(d));
}

Picture Picture::fromImage(const QImage &image)
{
    auto d = std::make_shared<Data>();
    d->kind = Kind::Bitmap;
    d->decoded = true;
    d->size = image.size();
    d->source = image.convertToFormat(QImage::Format_RGB32);
    return Picture(std::move(d));
}

Picture Picture::loadJpeg(const QString &path)
{
    pictureio::ReadOnlyFile file(path);
    if (file.size() > MaxJpegFileMegabytes * 1024 * 1024)
        throw Exception(QString::fromUtf16(texts::PictureFileTooLarge).arg(MaxJpegFileMegabytes));
    auto d = std::make_shared<Data>();
    d->kind = Kind::Jpeg;
    if (file.size() == 0) {
        d->decoded = true;
        return Picture(std::move(d));
    }
    const pictureio::JpegHeader header = pictureio::readJpegHeader(file);
    d->stored = header.stored;
    d->orientation = header.orientation;
    d->size = header.orientation >= 5 ? header.stored.transposed() : header.stored;
    // kept open: the picture data is read at the first draw, from the file as it was opened here
    d->jpegFile.emplace(std::move(file));
    return Picture(std::move(d));
}

Picture::Kind Picture::kind() const
{
    return d_ ? d_->kind : Kind::Empty;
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
    std::vector<Data *> pending;
    for (const Picture &picture : pictures)
        if (picture.needsDecode() &&
            std::find(pending.begin(), pending.end(), picture.d_.get()) == pending.end())
            pending.push_back(picture.d_.get());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < pending.size(); i = next++)
            decodeData(*pending[i]);
    };
    std::vector<std::thread> workers;
    for (size_t i = 1; i < std::min<size_t>(cores, pending.size()); ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
}

void Picture::decodeData(Data &d)
{
    d.decoded = true;
    pictureio::JpegContent content = pictureio::decodeJpeg(*d.jpegFile, jpegScaleEighths(d.stored), d.stored);
    d.source = std::move(content.image);
    d.damaged = content.damaged;
    d.jpegFile.reset();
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
    decode();
    if (d_->source.isNull())
        return {};
    if (target != d_->lastTarget || d_->lastRendered.isNull()) {
        d_->lastRendered = stretchedNearest(d_->source, target, d_->orientation);
        d_->lastTarget = target;
    }
    return d_->lastRendered;
}

bool Picture::damaged() const
{
    decode();
    return d_ && d_->damaged;
}

QSize Picture::decodedSize() const
{
    decode();
    return d_ && !d_->source.isNull() ? d_->source.size() : QSize();
}

QString pathExtension(QStringView path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < nameStart)
        return {};
    return path.mid(dot).toString();
}

std::optional<Picture::Kind> pictureKindOf(QStringView path)
{
    const QString extension = pathExtension(path);
    if (extension.compare(u".bmp", Qt::CaseInsensitive) == 0)
        return Picture::Kind::Bitmap;
    if (extension.compare(u".jpg", Qt::CaseInsensitive) == 0 ||
        extension.compare(u".jpeg", Qt::CaseInsensitive) == 0)
        return Picture::Kind::Jpeg;
    return std::nullopt;
}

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
    if (directory + 2 > size)
        return 1;
    const qint64 entries = u16(directory);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + 12 * i;
        if (entry + 12 > size)
            break;
        constexpr quint32 OrientationTag = 0x0112, ShortType = 3;
        if (u16(entry) != OrientationTag)
            continue;
        if (u16(entry + 2) != ShortType || u32(entry + 4) < 1)
            return 1;
        const quint32 value = u16(entry + 8);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

int jpegScaleEighths(QSize stored)
{
    // libjpeg rounds a scaled side up
    const auto reaches = [](int side, int eighths) {
        return (qint64(side) * eighths + 7) / 8 >= std::min(side, PictureCoverSide);
    };
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (reaches(stored.width(), eighths) && reaches(stored.height(), eighths))
            return eighths;
    }
    return 8;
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
    const qint64 lineStep = src.bytesPerLine() / qint64(sizeof(QRgb));
    // 5 to 8 turn the picture a quarter, so an upright column is a stored row
    const bool quarter = orientation >= 5;
    const qint64 uw = quarter ? sh : sw, uh = quarter ? sw : sh;
    const bool flipAcross = orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
    const bool flipDown = orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;

    // stored pixel = column part of the target x + row part of the target y
    std::vector<qint64> columnPart(size_t(target.width()));
    for (int x = 0; x < target.width(); ++x) {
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
