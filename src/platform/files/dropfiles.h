#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace quiltora {

/// The addresses a drag carries, fetched from its source once; empty when it carries none or the
/// transfer failed.
QList<QUrl> draggedUrls(const QMimeData *data);
/// What a drop hands the window: the full paths of the local files in the order given, when the
/// drag carries local files (its first address is a file: address); every other drag is refused.
std::optional<QStringList> localFilesOf(const QList<QUrl> &urls);

} // namespace quiltora
