#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace quiltora {

/// A slot's photo: empty, a Windows bitmap or a JPEG. A value type: copies share one picture.
///
/// A bitmap is decoded and checked at load, kept only as large as a tile needs. A JPEG reads only
/// its header at load and keeps its file open; its picture data is read and decoded at the first
/// rendered() call, or for several pictures at once by decodeTogether(). A picture belongs to one
/// thread at a time: the worker that loads and decodes it (pictureloader) hands it to the UI thread
/// whole; decodeTogether() works on others only while it runs.
class Picture {
public:
    enum class Kind { Empty, Bitmap, Jpeg };

    Picture();

    /// Reads the picture at path by the format its extension names (pictureKindOf). Throws
    /// quiltora::Exception with the text the user sees, also for an extension of no picture.
    static Picture load(const QString &path);
    /// Reads a Windows bitmap. Throws quiltora::Exception with the text the user sees.
    static Picture loadBitmap(const QString &path);
    /// Reads a JPEG's header and keeps the file open for the decode. Throws quiltora::Exception.
    static Picture loadJpeg(const QString &path);

    /// A bitmap made in memory, kept whole (the capture surface).
    static Picture fromImage(const QImage &image);

    Kind kind() const;
    /// True when there is nothing to draw (no picture, or a zero-length file).
    bool isEmpty() const;
    /// Upright size, after the JPEG's orientation; empty for an empty picture.
    QSize size() const;

    /// The picture stretched to target by nearest pixel (rows and columns dropped or repeated),
    /// upright, Format_RGB32. Null for an empty picture or one that cannot be decoded at all.
    /// The decode and the last result are kept, so repeated paints at one size cost nothing.
    QImage rendered(QSize target) const;

    /// Whether the first draw still has the picture data to decode.
    bool needsDecode() const;
    /// Decodes the pictures that need it at the same time, each on a thread of its own with at
    /// most one per core, and returns once all are done: what a paint of several new slots waits
    /// for. Each decode has its own libjpeg objects; nothing of a picture is shared between them.
    static void decodeTogether(const QList<Picture> &pictures);

    /// True when the JPEG's picture data turned out damaged or cut short; what decoded is drawn.
    /// Decodes if that has not happened yet.
    bool damaged() const;
    /// Size of the reduced picture kept for drawing, as stored in the file (before orientation).
    /// Decodes if that has not happened yet.
    QSize decodedSize() const;

private:
    struct Data;
    explicit Picture(std::shared_ptr<Data> data);
    void decode() const;
    static void decodeData(Data &d);

    std::shared_ptr<Data> d_;
};

/// The extension of a path, dot included: from the last "." of its file name to the end; empty
/// when the file name has no dot.
QString pathExtension(QStringView path);

/// The picture format a path names by its extension alone: ".bmp" a bitmap, ".jpg" and ".jpeg" a
/// JPEG, in any letter case; any other extension, or none, names no picture the program reads.
std::optional<Picture::Kind> pictureKindOf(QStringView path);

/// The largest side a tile ever draws a picture at, in either shape (320 x 240 or 240 x 320).
inline constexpr int PictureCoverSide = 320;
/// Larger pictures are refused before anything is decoded.
inline constexpr qint64 PictureMaxMegapixels = 250;
/// A progressive (multi-scan) JPEG keeps every coefficient while it decodes, 3 to 6 bytes a pixel
/// whatever the scale, so it has a lower limit.
inline constexpr qint64 MultiScanJpegMaxMegapixels = 50;

/// The EXIF orientation (1 to 8) from an APP1 payload beginning "Exif\0\0"; 1 when there is none,
/// it is malformed or out of range.
int exifOrientation(QByteArrayView app1);

/// The libjpeg scale, in eighths, that decodes a picture of the stored size as small as possible
/// while each side still reaches PictureCoverSide (or stays whole when it is shorter already).
int jpegScaleEighths(QSize stored);

/// source stretched to target by nearest pixel, after turning it upright by the EXIF orientation
/// (1 to 8; other values count as 1). Null when source is null or target is empty.
QImage stretchedNearest(const QImage &source, QSize target, int orientation = 1);

} // namespace quiltora
