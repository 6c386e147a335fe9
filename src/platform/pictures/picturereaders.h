#pragma once

// The file readers behind Picture, one for each row of pictureKinds(); nothing outside
// platform/pictures uses them.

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

struct DecodedContent {
    QImage image;         // as stored, reduced; null when nothing at all could be decoded
    bool damaged = false; // the picture data was damaged or cut short; what decoded is drawn
};

/// A decode left for the first draw: the picture data of the file as it was opened at load.
using DecodeLater = DecodedContent (*)(const ReadOnlyFile &file, QSize stored, int coverSide);

/// What a reader found in a non-empty file at load: either the picture decoded and reduced
/// already, or how to decode it at its first draw from the file, which is then kept open.
struct ReaderResult {
    QSize stored;        // as the file stores it
    int orientation = 1; // EXIF, 1 to 8: how the stored picture is turned upright
    QImage reduced;      // as stored, reduced towards smallestCovering(stored, coverSide)
    DecodeLater decodeLater = nullptr;
};

/// Reads a non-empty bitmap file, reduced by whole steps. Throws StreamReadError or InvalidBitmap.
ReaderResult readBitmap(const ReadOnlyFile &file, int coverSide);

/// Reads the header of a non-empty JPEG file and leaves its picture data for the first draw.
/// Throws PictureFileTooLarge, "JPEG エラー #n" or PictureTooLarge.
ReaderResult readJpeg(const ReadOnlyFile &file, int coverSide);

/// The libjpeg scale, in eighths, that decodes a picture of the stored size as small as it goes
/// while it still reaches smallestCovering(stored, coverSide).
int jpegScaleEighths(QSize stored, int coverSide);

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
