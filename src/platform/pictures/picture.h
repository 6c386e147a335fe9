#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringView>

#include <memory>
#include <span>

namespace quiltora {

struct PictureKind;
namespace pictureio {
class ReadOnlyFile;
struct ReaderResult;
} // namespace pictureio

/// A slot's photo: empty, or read from a file by the reader of its kind (pictureKinds()). A value
/// type: copies share one picture.
///
/// A picture is kept only as large as its tiles need (smallestCovering). A bitmap is decoded and
/// checked at load. A JPEG reads only its header at load and keeps its file open; its picture data
/// is read and decoded at the first rendered() call, or for several pictures at once by
/// decodeTogether(). A picture belongs to one thread at a time: the worker that loads and decodes
/// it (pictureloader) hands it to the UI thread whole; decodeTogether() works on others only while
/// it runs.
class Picture {
public:
    Picture();

    /// Reads the picture at path with the reader its extension names (pictureKindOf), to be drawn
    /// with no side longer than coverSide. A zero-length file is an empty picture of that kind.
    /// Throws quiltora::Exception with the text the user sees, also for an extension of no picture.
    static Picture load(const QString &path, int coverSide);

    /// A picture made in memory, kept whole (the capture surface); of no kind.
    static Picture fromImage(const QImage &image);

    /// The kind whose reader read it; null for an empty Picture() and one made in memory.
    const PictureKind *kind() const;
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

    /// True when the picture data read at the first draw (a JPEG's) turned out damaged or cut short; what
    /// decoded is drawn. Decodes if that has not happened yet.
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

/// A picture format the program reads: the extensions that name it and the reader that reads it.
struct PictureKind {
    QStringView name;                        // how tests and checks tell the kinds apart
    std::span<const QStringView> extensions; // dot included, in small letters
    /// Reads a non-empty file of this kind (picturereaders.h).
    pictureio::ReaderResult (*read)(const pictureio::ReadOnlyFile &file, int coverSide);
};

/// Every picture format the program reads, one row each: the drop, the layout load, the file
/// dialog's preview and Picture::load all go by it.
std::span<const PictureKind> pictureKinds();

/// The kind a path names by its extension alone, in any letter case; null for any other
/// extension, or none.
const PictureKind *pictureKindOf(QStringView path);

/// The smallest size a picture of size stored may be reduced to and still cover a tile drawn with
/// no side longer than coverSide: each side coverSide, or whole where it is shorter already. Each
/// reader reduces a picture towards it as far as its own steps allow, never below it.
QSize smallestCovering(QSize stored, int coverSide);

/// Larger pictures are refused before anything is decoded.
inline constexpr qint64 PictureMaxMegapixels = 250;
/// A progressive (multi-scan) JPEG keeps every coefficient while it decodes, 3 to 6 bytes a pixel
/// whatever the scale, so it has a lower limit.
inline constexpr qint64 MultiScanJpegMaxMegapixels = 50;

/// The EXIF orientation (1 to 8) from an APP1 payload beginning "Exif\0\0"; 1 when there is none,
/// it is malformed or out of range.
int exifOrientation(QByteArrayView app1);

/// source stretched to target by nearest pixel, after turning it upright by the EXIF orientation
/// (1 to 8; other values count as 1). Null when source is null or target is empty.
QImage stretchedNearest(const QImage &source, QSize target, int orientation = 1);

} // namespace quiltora
