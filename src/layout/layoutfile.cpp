#include "layout/layoutfile.h"

#include <QDir>
#include <QFileInfo>

namespace quiltora {

QString pathKey(int slot)
{
    return QStringLiteral("Image%1_FilePath").arg(slot);
}

QString captionKey(int slot)
{
    return QStringLiteral("Image%1_Caption").arg(slot);
}

std::optional<Arrangement> arrangementForCode(const QString &code)
{
    for (const ArrangementGeometry &g : arrangements())
        if (code == QLatin1String(g.code.data(), qsizetype(g.code.size())))
            return g.arrangement;
    return std::nullopt;
}

QString codeOf(Arrangement arrangement)
{
    const std::string_view code = geometryOf(arrangement).code;
    return QString::fromLatin1(code.data(), qsizetype(code.size()));
}

QString resolveStoredPath(const QString &stored, const QString &layoutFile)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QDir::cleanPath(QFileInfo(layoutFile).absoluteDir().filePath(stored));
}

} // namespace quiltora
