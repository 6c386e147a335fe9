// The bitmap reader on arbitrary files, then drawn into both tile shapes.
//
// Invariants: a read either fails with one of the reader's own messages or gives a bitmap whose
// size is the header's (empty only for an empty file); a bitmap with a size draws at exactly the
// size asked for.

#include "board/arrangement.h"
#include "check.h"
#include "platform/pictures/picture.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"
#include "scratchfile.h"

using namespace quiltora;

namespace {

ScratchFile *scratch = nullptr;

bool readerMessage(const QString &message)
{
    return message == QString::fromUtf16(texts::StreamReadError) ||
           message == QString::fromUtf16(texts::InvalidBitmap) ||
           message == QString::fromUtf16(texts::PictureTooLarge).arg(PictureMaxMegapixels);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    scratch = new ScratchFile(QStringLiteral("input.bmp"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = scratch->write(QByteArrayView(data, qsizetype(size)));
    Picture picture;
    try {
        picture = Picture::load(path, largestTileSide());
    } catch (const Exception &e) {
        FUZZ_CHECK(readerMessage(e.message()));
        return 0;
    }
    FUZZ_CHECK(picture.kind() == pictureKindOf(path));
    FUZZ_CHECK(picture.isEmpty() == (size == 0));
    for (const QSize tile : {QSize(320, 240), QSize(240, 320)}) {
        const QImage image = picture.rendered(tile);
        if (picture.isEmpty()) {
            FUZZ_CHECK(image.isNull());
            continue;
        }
        FUZZ_CHECK(image.size() == tile);
        FUZZ_CHECK(image.format() == QImage::Format_RGB32);
    }
    return 0;
}
