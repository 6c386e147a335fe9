#include "platform/dropfiles.h"

#include <QMimeData>
#include <QUrl>

namespace quiltora {

struct DropList {
    QStringList paths;
};

namespace {
int live = 0;
}

bool carriesLocalFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.constFirst().isLocalFile();
}

HDROP makeDropList(const QMimeData *data)
{
    auto *drop = new DropList;
    ++live;
    if (data)
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                drop->paths << url.toLocalFile();
    return drop;
}

QString DragQueryFile(HDROP drop, int index)
{
    return drop ? drop->paths.value(index) : QString();
}

void DragFinish(HDROP drop)
{
    if (!drop)
        return;
    delete drop;
    --live;
}

int liveDropLists()
{
    return live;
}

} // namespace quiltora
