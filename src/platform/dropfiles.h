#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace quiltora {

/// The list of files one drop hands the window; it lives until DragFinish releases it.
struct DropList;
using HDROP = DropList *;

/// Whether a drag carries local files (file: addresses); every other drag is refused at entry.
bool carriesLocalFiles(const QMimeData *data);
/// Makes the drop's list from what was dropped: the local files, in the order given.
HDROP makeDropList(const QMimeData *data);
/// The path at index, whole; empty when there is none.
QString DragQueryFile(HDROP drop, int index);
/// Releases the drop's list.
void DragFinish(HDROP drop);
/// Drop lists made and not yet released (a drop must release its list on every path).
int liveDropLists();

} // namespace quiltora
