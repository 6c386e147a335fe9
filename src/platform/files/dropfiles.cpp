/*
 * Turns a drag's addresses into the local paths a drop hands over; the first address decides
 * whether the drag is taken, and later non-file addresses are skipped.
 */
#include "platform/files/dropfiles.h"

#include <QMimeData>
#include <QUrl>

namespace quiltora {

QList<QUrl> draggedUrls(const QMimeData *data)
{
    return data && data->hasUrls() ? data->urls() : QList<QUrl>{};
}

std::optional<QStringList> localFilesOf(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return std::nullopt;
    QStringList files;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace quiltora
