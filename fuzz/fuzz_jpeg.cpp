// The JPEG reader on arbitrary files: the header with its EXIF orientation at load, then the
// picture data at the first draw, into both tile shapes. The EXIF parser also gets each input as
// an APP1 payload of its own.
//
// Invariants: a load either fails with one of the reader's own messages or gives a JPEG picture,
// empty only for an empty file; the kept decode is never larger than the stored picture; a
// picture that decoded draws at exactly the size asked for; an orientation is always 1 to 8; a
// decode reads no more scans than its bound allows.

#include "board/arrangement.h"
#include "check.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"
#include "scratchfile.h"

#include <QRegularExpression>

using namespace quiltora;

namespace {

ScratchFile *scratch = nullptr;

bool readerMessage(const QString &message)
{
    static const QRegularExpression jpegError(QRegularExpression::anchoredPattern(
        QString::fromUtf16(texts::JpegError).arg(QStringLiteral("[0-9]+"))));
    return jpegError.match(message).hasMatch() || message == QString::fromUtf16(texts::StreamReadError) ||
           message == QString::fromUtf16(texts::PictureTooLarge).arg(PictureMaxMegapixels);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratch = new ScratchFile(QStringLiteral("input.jpg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const int orientation = exifOrientation(bytes);
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);

    const QString &path = scratch->write(bytes);
    Picture picture;
    try {
        picture = Picture::load(path, largestTileSide());
    } catch (const Exception &e) {
        FUZZ_CHECK(readerMessage(e.message()));
        return 0;
    }
    FUZZ_CHECK(picture.kind() == pictureKindOf(path));
    if (size == 0) {
        FUZZ_CHECK(picture.isEmpty());
        return 0;
    }
    const QSize upright = picture.size();
    FUZZ_CHECK(!upright.isEmpty());
    for (const QSize tile : {QSize(320, 240), QSize(240, 320)}) {
        const QImage image = picture.rendered(tile);
        if (image.isNull()) {
            FUZZ_CHECK(picture.damaged());
            continue;
        }
        FUZZ_CHECK(image.size() == tile);
        FUZZ_CHECK(image.format() == QImage::Format_RGB32);
    }
    // the bound on work holds, with the scan it was reached in
    const pictureio::ReadOnlyFile file(path);
    const QSize stored = pictureio::readJpegHeader(file).stored;
    const pictureio::JpegContent content =
        pictureio::decodeJpeg(file, pictureio::jpegScaleEighths(stored, largestTileSide()), stored);
    FUZZ_CHECK(content.scans <= pictureio::JpegMaxScans + 1);
    // the kept decode is as stored, so it lies either way round against the upright size
    const QSize kept = picture.decodedSize();
    FUZZ_CHECK(kept.boundedTo(upright) == kept || kept.boundedTo(upright.transposed()) == kept);
    return 0;
}
