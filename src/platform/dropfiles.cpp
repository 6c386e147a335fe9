/*
 * Turns a drag's addresses into an HDROP of local file paths, judging the drag by its first
 * address alone.
 */
#include "platform/dropfiles.h"

#include <QMimeData>
#include <QUrl>

namespace quiltora {

bool carriesLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.constFirst().isLocalFile();
}

HDROP dropListOf(const QMimeData *data)
{
    HDROP drop;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                drop.files << url.toLocalFile();
    return drop;
}

QString DragQueryFile(const HDROP &drop, int index)
{
    // QList::value gives an empty string for a negative or past-the-end index.
    return drop.files.value(index);
}

} // namespace quiltora
