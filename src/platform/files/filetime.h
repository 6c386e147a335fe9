#pragma once

#include "platform/text/civiltime.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace quiltora {

/// The last-write time of an existing file or other non-folder entry, in seconds since the Unix epoch;
/// nullopt when the path names nothing, a folder, a socket, or something that cannot be opened for
/// reading; a FIFO gives its time without waiting for a writer.
/// Nothing is ever written; the entry is open only while its time is read.
std::optional<qint64> lastWriteTimeUtc(const QString &path);

/// A file's last-write time as local time in the DOS form, turned local with the offset of now
/// (not that of the file's date); nullopt when the file cannot be opened or its time has no DOS form.
std::optional<DosDateTime> fileDosDateTime(const QString &path);

} // namespace quiltora
