#pragma once

// The file readers behind Picture; nothing outside platform/picture*.cpp uses them.

#include "platform/files/uniquefd.h"
#include "platform/pictures/picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace quiltora::pictureio {

/// A picture file opened for reading only. Anything but a regular file is refused, so a FIFO
/// never blocks and a folder fails at once.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path); // throws StreamReadError

    int descriptor() const { return fd_.get(); }
    qint64 size() const { return size_; }
    /// Reads length bytes at offset, or throws StreamReadError when the file has fewer.
    void readAt(qint64 offset, char *out, qint64 length) const;

private:
    UniqueFd fd_;
    qint64 size_ = 0;
};

/// Refuses a picture over maxMegapixels.
void checkPixelCount(qint64 width, qint64 height, qint64 maxMegapixels = PictureMaxMegapixels);

struct BitmapContent {
    QSize size;     // as the header gives it
    QImage reduced; // upright, reduced by whole steps to what a tile needs
};
/// Reads a non-empty bitmap file. Throws StreamReadError or InvalidBitmap.
BitmapContent readBitmap(const ReadOnlyFile &file);

struct JpegHeader {
    QSize stored;        // as the frame header gives it
    int orientation = 1; // EXIF, 1 to 8
};
/// Reads the header of a JPEG file, and no more of it. Throws "JPEG エラー #n" or PictureTooLarge.
JpegHeader readJpegHeader(const ReadOnlyFile &file);

struct JpegContent {
    QImage image;         // as stored, scaled; null when nothing at all could be decoded
    bool damaged = false; // libjpeg warned or failed on the picture data, or the work was cut off
    int scans = 0;        // scans started before the decode ended
};
/// A decode reads at most this many scans of a file,
inline constexpr int JpegMaxScans = 1000;
/// goes over each block of the picture at most this many times, all scans together,
inline constexpr qint64 JpegVisitsPerBlock = 16;
/// and takes at most about this much of its thread's processor time.
inline constexpr qint64 JpegMaxDecodeCpuMilliseconds = 800;

/// Decodes at scaleEighths / 8 the picture loaded as expected (its stored size), within the bounds
/// of work above and its share of the decodes' memory (MemoryBudget::decodes()): past a bound of
/// work the rest of the file is not read and what decoded by then is kept, as for damaged data. A
/// file that now holds a picture of another size, or one over the limits, or one whose decode needs
/// more than all the decodes' memory, gives nothing and counts as damaged. Never throws.
JpegContent decodeJpeg(const ReadOnlyFile &file, int scaleEighths, QSize expected);

} // namespace quiltora::pictureio
