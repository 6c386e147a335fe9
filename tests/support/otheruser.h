#pragma once

#include <QStringList>

#include <sys/types.h>

namespace quiltora::test {

/// The user who plays someone else on this machine (nobody).
inline constexpr uid_t OtherUid = 65534;

/// Whether this run may act as the other user (it runs as root, and setpriv is there).
bool canActAsOtherUser();

/// Runs command as the other user, with no supplementary groups; true when it ran and exited 0.
bool runAsOtherUser(const QStringList &command);

/// The owner of path itself (a link is not followed); -1 when there is nothing.
qint64 ownerOf(const QString &path);

} // namespace quiltora::test
