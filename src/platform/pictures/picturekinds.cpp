// The picture formats the program reads, found by a path's extension.

#include "platform/pictures/picture.h"
#include "platform/pictures/picturereaders.h"

#include <array>

namespace quiltora {

namespace {

constexpr std::array<QStringView, 1> BitmapExtensions{u".bmp"};
constexpr std::array<QStringView, 2> JpegExtensions{u".jpg", u".jpeg"};

// A format the program reads is one row here and its reader in picturereaders.h.
constexpr std::array<PictureKind, 2> Kinds{{
    {u"bitmap", BitmapExtensions, pictureio::readBitmap},
    {u"JPEG", JpegExtensions, pictureio::readJpeg},
}};

} // namespace

std::span<const PictureKind> pictureKinds()
{
    return Kinds;
}

QString pathExtension(QStringView path)
{
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < nameStart)
        return {};
    return path.mid(dot).toString();
}

const PictureKind *pictureKindOf(QStringView path)
{
    const QString extension = pathExtension(path);
    for (const PictureKind &kind : Kinds)
        for (const QStringView name : kind.extensions)
            if (extension.compare(name, Qt::CaseInsensitive) == 0)
                return &kind;
    return nullptr;
}

} // namespace quiltora
