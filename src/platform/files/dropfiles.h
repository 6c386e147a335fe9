#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace quiltora {

/// The files one drop hands the window, full paths in the order given. A value: it goes with the
/// handler that received it, on every path out of it.
struct HDROP {
    QStringList files;
};

/// The addresses a drag carries, fetched from its source once; empty when it carries none or the
/// transfer failed.
QList<QUrl> draggedUrls(const QMimeData *data);
/// The drop's list of what was dropped, the local files in the order given, when the drag carries
/// local files (its first address is a file: address); every other drag is refused.
std::optional<HDROP> localFilesOf(const QList<QUrl> &urls);
/// The path at index, whole; empty when there is none.
QString DragQueryFile(const HDROP &drop, int index);

} // namespace quiltora
