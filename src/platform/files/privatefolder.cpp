/*
 * Hands out folders that are open descriptors, never bare paths. Every folder comes out of
 * checked, which accepts a descriptor only when it names a folder owned by the effective user with
 * no group or other write bit. at and subFolder open without following a link at the last step,
 * and make that step once when it is missing. Sub-folders made through inner keep a duplicate of
 * their parent's descriptor and their own name, which removeIfEmpty needs. programCache keeps one
 * duplicate under a mutex and re-checks a fresh duplicate on each call.
 */
#include "platform/files/privatefolder.h"

#include "platform/files/files.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

namespace {

// O_DIRECTORY refuses anything but a folder, and O_NOFOLLOW refuses a link at the final step.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Cap handed to the small-file readers, so copyInto fails for a larger source.
constexpr qint64 MaxCopyBytes = 256LL * 1024 * 1024;

// Strictly older: with now 1000, mtime 400 and age 600, 600 > 600 is false and the entry is kept.
bool olderThan(const struct stat &st, std::chrono::seconds age)
{
    return std::time(nullptr) - st.st_mtime > age.count();
}

} // namespace

std::optional<PrivateFolder> PrivateFolder::checked(QByteArray path, int fd)
{
    UniqueFd folder(fd);
    struct stat st;
    if (!folder || ::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)))
        return std::nullopt;
    return PrivateFolder(std::move(path), std::move(folder));
}

QByteArray PrivateFolder::programCachePath()
{
    // A relative XDG_CACHE_HOME is ignored in favour of HOME; without an absolute HOME the empty
    // result makes at refuse.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache + "/quiltora";
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? home + "/.cache/quiltora" : QByteArray();
}

std::optional<PrivateFolder> PrivateFolder::programCache()
{
    static std::mutex mutex;
    static QByteArray keptPath;
    static UniqueFd kept;
    const QByteArray path = programCachePath();
    const std::lock_guard lock(mutex);
    struct stat st;
    // A link count of zero means the kept folder was removed; a changed environment gives another
    // path; either way it is opened again by path.
    if (!kept || keptPath != path || ::fstat(kept.get(), &st) != 0 || st.st_nlink == 0) {
        kept.reset();
        auto folder = at(path);
        if (folder) {
            keptPath = path;
            // kept holds its own duplicate, so the returned folder owns its descriptor apart from
            // the kept one.
            kept.reset(::fcntl(folder->fd_.get(), F_DUPFD_CLOEXEC, 0));
        }
        return folder;
    }
    // Checked again each time, so a change of owner or mode since the first call is seen.
    return checked(path, ::fcntl(kept.get(), F_DUPFD_CLOEXEC, 0));
}

std::optional<PrivateFolder> PrivateFolder::at(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return std::nullopt;
    // The folders above are the user's to arrange; missing ones are made as the cache's base is.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    int fd = ::open(path.constData(), FolderFlags);
    if (fd < 0 && errno == ENOENT && ::mkdir(path.constData(), 0700) == 0)
        fd = ::open(path.constData(), FolderFlags);
    return checked(path, fd);
}

std::optional<PrivateFolder> PrivateFolder::subFolder(const QByteArray &name) const
{
    // Refuses names that are empty or would step outside this folder.
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return std::nullopt;
    int fd = ::openat(fd_.get(), name.constData(), FolderFlags);
    if (fd < 0 && errno == ENOENT && ::mkdirat(fd_.get(), name.constData(), 0700) == 0)
        fd = ::openat(fd_.get(), name.constData(), FolderFlags);
    return inner(name, fd);
}

std::optional<PrivateFolder> PrivateFolder::inner(const QByteArray &name, int fd) const
{
    auto folder = checked(path_ + '/' + name, fd);
    if (folder) {
        // A duplicate of this folder's descriptor, so removeIfEmpty works even after this folder
        // value is gone.
        folder->parent_.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
        folder->ownName_ = name;
    }
    return folder;
}

std::optional<PrivateFolder> PrivateFolder::newSubFolder(const QByteArray &prefix) const
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // At most 100 random names; any mkdirat error other than EEXIST ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        if (::mkdirat(fd_.get(), name.constData(), 0700) == 0)
            return inner(name, ::openat(fd_.get(), name.constData(), FolderFlags));
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

QString PrivateFolder::filePath(const QByteArray &name) const
{
    return QFile::decodeName(path_ + '/' + name);
}

bool PrivateFolder::writeNewFile(const QByteArray &name, QByteArrayView data) const
{
    return writeFreshFile(fd_.get(), name, data, 0600);
}

bool PrivateFolder::copyInto(const QByteArray &source, const QByteArray &name) const
{
    const qsizetype slash = source.lastIndexOf('/');
    // Only a source directly in the cache folder is read through it: for ".../quiltora/x" the name
    // is "x", while ".../quiltora/sub/x" is read by path.
    const auto cache = slash > 0 && source.left(slash) == programCachePath() ? programCache() : std::nullopt;
    const SmallFile file = cache ? readSmallFileAt(cache->fd_.get(), source.mid(slash + 1), MaxCopyBytes)
                                 : readSmallFile(source, MaxCopyBytes);
    if (file.status != SmallFile::Read || !writeNewFile(name, file.data))
        return false;
    // the path goes to another program: it must lead to this copy, not to what was put on its way
    struct stat made, named;
    // Compares the entry made here, not followed, with what the full path reaches; they differ
    // when something on path_ was swapped.
    return ::fstatat(fd_.get(), name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::stat((path_ + '/' + name).constData(), &named) == 0 && made.st_dev == named.st_dev &&
           made.st_ino == named.st_ino;
}

void PrivateFolder::removeFile(const QByteArray &name) const
{
    struct stat st;
    // Only a regular file is unlinked; a link is not followed, so its target stays.
    if (::fstatat(fd_.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(fd_.get(), name.constData(), 0);
}

void PrivateFolder::removeIfEmpty() const
{
    // AT_REMOVEDIR fails on a folder that still holds anything, so only an empty one goes; a
    // folder from at or programCache has no parent.
    if (parent_)
        ::unlinkat(parent_.get(), ownName_.constData(), AT_REMOVEDIR);
}

void PrivateFolder::removeOld(std::chrono::seconds age,
                              const std::function<bool(QByteArrayView name)> &ours) const
{
    for (const QByteArray &name : namesIn(fd_.get())) {
        struct stat st;
        if (!ours(name) || ::fstatat(fd_.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || !olderThan(st, age))
            continue;
        const UniqueFd inner(::openat(fd_.get(), name.constData(), FolderFlags));
        if (!inner)
            continue;
        // Only old regular files go; anything left in the folder makes the removal after this loop
        // fail, so the folder stays.
        for (const QByteArray &file : namesIn(inner.get())) {
            struct stat fileStatus;
            if (::fstatat(inner.get(), file.constData(), &fileStatus, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(fileStatus.st_mode) && olderThan(fileStatus, age))
                ::unlinkat(inner.get(), file.constData(), 0);
        }
        ::unlinkat(fd_.get(), name.constData(), AT_REMOVEDIR);
    }
}

} // namespace quiltora
