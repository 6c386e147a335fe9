/*
 * Loads a picture file chosen by its extension: the text after the extension's first character
 * picks a bitmap or a JPEG load, and an empty or unknown extension throws Exception naming the
 * path.
 */
#include "board/slots.h"

#include "board/droprules.h"
#include "platform/failure.h"
#include "platform/texts.h"

namespace quiltora {

Picture loadPictureFile(const QString &path)
{
    const QString extension = pathExtension(path);
    const auto kind = extension.isEmpty() ? std::nullopt : pictureKindForExtension(QStringView(extension).mid(1));
    if (!kind)
        throw Exception(QString::fromUtf16(texts::UnknownPictureExtension).arg(path));
    return *kind == Picture::Kind::Bitmap ? Picture::loadBitmap(path) : Picture::loadJpeg(path);
}

} // namespace quiltora
