#include "platform/files/dropfiles.h"

#include <QMimeData>
#include <QUrl>

namespace quiltora {

QList<QUrl> draggedUrls(const QMimeData *data)
{
    return data && data->hasUrls() ? data->urls() : QList<QUrl>{};
}

std::optional<HDROP> localFilesOf(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return std::nullopt;
    HDROP drop;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            drop.files << url.toLocalFile();
    return drop;
}

QString DragQueryFile(const HDROP &drop, int index)
{
    return drop.files.value(index);
}

} // namespace quiltora
