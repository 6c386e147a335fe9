#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace quiltora {

/// Writes all of data to the open file, going on after interruptions and short writes; false when a
/// write fails. Safe in a child between fork and exec: it neither allocates nor takes a lock.
bool writeAll(int fd, QByteArrayView data);

/// Writes data to path as a whole: to a new unnamed file in the same folder (a hidden temporary name
/// where the file system has no unnamed files, or no /proc is there to link one in), synced, then
/// renamed over path. An existing file
/// keeps its permission bits (and, where allowed, its owner); a new one gets 0666 less the umask.
/// A symbolic link at path stays a link: the file it points to is the one replaced, but in a sticky
/// folder that anyone may write to only a link of the user's own or of the folder's owner is
/// followed. Temporaries of ours for that name left by a run that was killed are removed. Returns
/// false, leaving an existing file byte for byte as it was and no temporary file behind, when
/// anything fails: missing or unwritable folder, path naming a folder or anything else but a
/// regular file, a read-only file (no write access, or no write bit at all even where root could
/// write), a link that may not be followed, a write failing part-way, sync, close or rename
/// failing. A file size limit must have SIGXFSZ ignored by the caller, so the write fails instead
/// of the process.
bool replaceFileContents(const QString &path, QByteArrayView data);

/// Writes data as a new file name in the open folder, with exactly mode, renamed into place over
/// whatever stood at name (a file, a link): nothing is ever written into what was there, and on
/// failure it stays as it was. False for a folder of that name and any failure of the write.
bool writeFreshFile(int folder, const QByteArray &name, QByteArrayView data, mode_t mode);

/// The names in the open folder, "." and ".." left out.
QList<QByteArray> namesIn(int folder);

/// Whether path names something a save to it would replace: a file or a link, even one that leads
/// nowhere; not a folder, and not nothing.
bool namesExistingFile(const QString &path);

/// What reading a small file found.
struct SmallFile {
    enum Status {
        Read,    ///< data holds the whole file
        Missing, ///< neither the file nor a folder on its way exists
        Refused, ///< not a regular file, unreadable, or larger than the limit
    };
    Status status;
    QByteArray data;
};

/// Reads a regular file of at most maxBytes bytes; path is as the file system spells it. Never
/// blocks: a FIFO or a device is refused without being read.
SmallFile readSmallFile(const QByteArray &path, qsizetype maxBytes);
/// The same for the file name in folder, a link at its last step not followed.
SmallFile readSmallFileAt(int folder, const QByteArray &name, qsizetype maxBytes);

} // namespace quiltora
