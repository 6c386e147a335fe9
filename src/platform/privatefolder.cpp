/*
 * Opens and creates folders that only the running user may change, holding each as an open
 * descriptor and reaching files and subfolders through it. at() and programCache() open an
 * absolute path, subFolder() and newSubFolder() go one name deeper, and every one of them hands
 * its descriptor to checked() before a PrivateFolder exists.
 */
#include "platform/privatefolder.h"

#include "platform/files.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

namespace {

// O_NOFOLLOW makes a symbolic link as the last name fail to open, and O_DIRECTORY refuses anything
// but a folder.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr qint64 MaxCopyBytes = 256LL * 1024 * 1024;

// Whole seconds by modification time: with age one hour, a file changed two hours ago gives 7200 >
// 3600, true.
bool olderThan(const struct stat &st, std::chrono::seconds age)
{
    return std::time(nullptr) - st.st_mtime > age.count();
}

} // namespace

std::optional<PrivateFolder> PrivateFolder::checked(QByteArray path, int fd)
{
    // Held by UniqueFd from here; refused when it is not a directory, not owned by the effective
    // user, or writable by group or others.
    UniqueFd folder(fd);
    struct stat st;
    if (!folder || ::fstat(folder.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)))
        return std::nullopt;
    return PrivateFolder(std::move(path), std::move(folder));
}

QByteArray PrivateFolder::programCachePath()
{
    // An XDG_CACHE_HOME that is not absolute is passed over for HOME; when neither is absolute the
    // path is empty, which at() refuses.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache + "/quiltora";
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? home + "/.cache/quiltora" : QByteArray();
}

std::optional<PrivateFolder> PrivateFolder::programCache()
{
    return at(programCachePath());
}

std::optional<PrivateFolder> PrivateFolder::at(const QByteArray &path)
{
    // A relative or empty path is refused; for an absolute one the loop makes each parent with
    // mode 0700, e.g. /a/b/c tries /a then /a/b, ignoring failures.
    if (!path.startsWith('/'))
        return std::nullopt;
    // The folders above are the user's to arrange; missing ones are made as the cache's base is.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    // A folder found already is taken as it is; only a missing one (ENOENT) is made and opened
    // again, and checked() decides either way.
    int fd = ::open(path.constData(), FolderFlags);
    if (fd < 0 && errno == ENOENT && ::mkdir(path.constData(), 0700) == 0)
        fd = ::open(path.constData(), FolderFlags);
    return checked(path, fd);
}

std::optional<PrivateFolder> PrivateFolder::subFolder(const QByteArray &name) const
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return std::nullopt;
    int fd = ::openat(fd_.get(), name.constData(), FolderFlags);
    if (fd < 0 && errno == ENOENT && ::mkdirat(fd_.get(), name.constData(), 0700) == 0)
        fd = ::openat(fd_.get(), name.constData(), FolderFlags);
    return checked(path_ + '/' + name, fd);
}

std::optional<PrivateFolder> PrivateFolder::newSubFolder(const QByteArray &prefix) const
{
    // Names are prefix plus six characters drawn from these 36; the size minus one keeps the
    // terminating zero out of the draw.
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        // EEXIST means the name is taken and another is drawn; any other error ends the search, as
        // do 100 taken names.
        if (::mkdirat(fd_.get(), name.constData(), 0700) == 0)
            return checked(path_ + '/' + name, ::openat(fd_.get(), name.constData(), FolderFlags));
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
    const SmallFile file = readSmallFile(source, MaxCopyBytes);
    return file.status == SmallFile::Read && writeNewFile(name, file.data);
}

void PrivateFolder::removeFile(const QByteArray &name) const
{
    struct stat st;
    // Looked at without following links, so only a regular file is unlinked; a symbolic link or
    // folder of that name stays.
    if (::fstatat(fd_.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(fd_.get(), name.constData(), 0);
}

void PrivateFolder::removeOld(std::chrono::seconds age,
                              const std::function<bool(QByteArrayView name)> &ours) const
{
    // An entry must be claimed by ours, be a folder owned by the effective user and be older than
    // age before anything in it is touched.
    for (const QByteArray &name : namesIn(fd_.get())) {
        struct stat st;
        if (!ours(name) || ::fstatat(fd_.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || !olderThan(st, age))
            continue;
        const UniqueFd inner(::openat(fd_.get(), name.constData(), FolderFlags));
        if (!inner)
            continue;
        for (const QByteArray &file : namesIn(inner.get())) {
            struct stat fileStatus;
            // Only regular files older than age are removed, so the AT_REMOVEDIR below fails while
            // anything is left and such a folder waits for a later call.
            if (::fstatat(inner.get(), file.constData(), &fileStatus, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(fileStatus.st_mode) && olderThan(fileStatus, age))
                ::unlinkat(inner.get(), file.constData(), 0);
        }
        ::unlinkat(fd_.get(), name.constData(), AT_REMOVEDIR);
    }
}

} // namespace quiltora
