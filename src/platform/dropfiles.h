#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace quiltora {

/// The files one drop hands the window, full paths in the order given. A value: it goes with the
/// handler that received it, on every path out of it.
struct HDROP {
    QStringList files;
};

/// Whether a drag carries local files (file: addresses); every other drag is refused at entry.
bool carriesLocalFiles(const QMimeData *data);
/// The drop's list of what was dropped: the local files, in the order given.
HDROP dropListOf(const QMimeData *data);
/// The path at index, whole; empty when there is none.
QString DragQueryFile(const HDROP &drop, int index);

} // namespace quiltora
