#include "platform/files/files.h"

#include "platform/files/uniquefd.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

bool writeAll(int fd, QByteArrayView data)
{
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

namespace {

QByteArray folderPart(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : path.left(slash + 1);
}

bool isStickyAndWritableByAll(const struct stat &folder)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// In a sticky folder that anyone may write to (/tmp, say), a link is followed only when it is
// ours or the folder owner's: otherwise another user could aim our write at any file we may write.
// The kernel applies this rule where it follows links; we read links ourselves, so we apply it too.
bool mayFollow(const QByteArray &link, const struct stat &linkStatus)
{
    struct stat folder;
    if (::stat(folderPart(link).constData(), &folder) != 0)
        return false;
    return !isStickyAndWritableByAll(folder) || linkStatus.st_uid == ::geteuid() ||
           linkStatus.st_uid == folder.st_uid;
}

// Follows symbolic links at the last component; the result may name a file that does not exist
// yet. False when a link may not be followed, or the links go round.
bool resolveLinks(QByteArray &path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        if (!mayFollow(path, st))
            return false;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return false;
        target.truncate(n);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    return false;
}

QByteArray temporaryPrefix(const QByteArray &base)
{
    return '.' + base + ".quiltora-";
}

// A temporary name of ours is only there when a run ended between naming its new file and renaming
// it into place; the next save of that name clears such leftovers: regular files we own, no links.
void removeStaleTemporaries(int folder, const QByteArray &base)
{
    const QByteArray prefix = temporaryPrefix(base);
    for (const QByteArray &name : namesIn(folder)) {
        struct stat st;
        if (name.startsWith(prefix) && ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(folder, name.constData(), 0);
    }
}

// The new content's file: unnamed while it is written, where the file system allows, so a run that
// is killed leaves nothing; it gets a name beside the target only to be renamed over it.
class NewFile {
public:
    NewFile(int folder, QByteArray base) : folder_(folder), base_(std::move(base)) {}
    ~NewFile()
    {
        if (!name_.isEmpty())
            ::unlinkat(folder_, name_.constData(), 0);
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool create(mode_t mode)
    {
        fd_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        // the unnamed file is linked in through /proc, which a container or a chroot may lack
        struct stat st;
        if (fd_ && ::lstat(selfLink().constData(), &st) == 0)
            return true;
        if (!fd_ && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        fd_.reset();
        return createNamed(mode);
    }
    int fd() const { return fd_.get(); }
    /// Gives the unnamed file its temporary name (a named one has it already).
    bool name()
    {
        if (!name_.isEmpty())
            return true;
        const QByteArray self = selfLink();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = randomName();
            if (::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    bool close() { return fd_.close(); }
    bool renameOverTarget()
    {
        if (::renameat(folder_, name_.constData(), folder_, base_.constData()) != 0)
            return false;
        name_.clear();
        return true;
    }

private:
    QByteArray selfLink() const { return "/proc/self/fd/" + QByteArray::number(fd_.get()); }
    QByteArray randomName() const
    {
        return temporaryPrefix(base_) + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    }
    bool createNamed(mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = randomName();
            fd_.reset(::openat(folder_, name.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
            if (fd_) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int folder_;
    QByteArray base_;
    QByteArray name_;
    UniqueFd fd_;
};

// Writes data to a new file in folder and renames it over base, in one step for anyone looking:
// base names the old file or the whole new one, never a part. The new file keeps the permission
// bits (and, where allowed, the owner) of `keep`; without one it gets exactly createMode where
// that is not 0666, which leaves the choice to the umask.
bool renameNewFileOver(int folder, const QByteArray &base, QByteArrayView data, mode_t createMode,
                       const struct stat *keep)
{
    removeStaleTemporaries(folder, base);
    NewFile file(folder, base);
    if (!file.create(createMode))
        return false;
    if (keep) {
        // Only root may give the file back to its owner; anyone else keeps the copy as their own.
        (void)!::fchown(file.fd(), keep->st_uid, keep->st_gid);
        if (::fchmod(file.fd(), keep->st_mode & 07777) != 0)
            return false;
    } else if (createMode != 0666 && ::fchmod(file.fd(), createMode) != 0) {
        return false;
    }
    if (!writeAll(file.fd(), data) || ::fsync(file.fd()) != 0 || !file.name() || !file.close() ||
        !file.renameOverTarget())
        return false;
    // The rename itself reaches the disk with the folder; the content is in place either way.
    ::fsync(folder);
    return true;
}

} // namespace

bool replaceFileContents(const QString &path, QByteArrayView data)
{
    QByteArray target = QFile::encodeName(path);
    if (target.isEmpty() || target.endsWith('/') || !resolveLinks(target))
        return false;
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    if (base.isEmpty() || base == "." || base == "..")
        return false;
    const UniqueFd folder(::open(folderPart(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return false;

    struct stat st;
    bool existed = true;
    if (::fstatat(folder.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return false;
        existed = false;
    } else if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
               ::faccessat(folder.get(), base.constData(), W_OK, 0) != 0) {
        // mode bits do not stop root, yet a file with no write bit was meant to stay as it is;
        // a link here now was put there after we looked
        return false;
    }

    // Mode 0666 lets the umask (and a default ACL) decide what a new file gets.
    return renameNewFileOver(folder.get(), base, data, 0666, existed ? &st : nullptr);
}

bool writeFreshFile(int folder, const QByteArray &name, QByteArrayView data, mode_t mode)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return false;
    return renameNewFileOver(folder, name, data, mode, nullptr);
}

QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
    // the listing reads through a descriptor of its own, which it closes
    const int listing = ::dup(folder);
    DIR *dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

bool namesExistingFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return false;
    // a link that leads nowhere still names something a save would go through
    return !(::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode));
}

namespace {

SmallFile readSmall(int folder, const QByteArray &name, int flags, qsizetype maxBytes)
{
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const UniqueFd fd(
        ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags));
    if (!fd.valid())
        return {errno == ENOENT || errno == ENOTDIR ? SmallFile::Missing : SmallFile::Refused, {}};
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return {SmallFile::Refused, {}};

    // Read up to one byte more than allowed, so a file that grew since fstat is still caught.
    QByteArray data(qMin(qsizetype(st.st_size), maxBytes) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                return {SmallFile::Refused, {}};
            data.resize(qMin(got * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {SmallFile::Refused, {}};
        }
        if (n == 0)
            break;
        got += n;
    }
    data.truncate(got);
    return {SmallFile::Read, data};
}

} // namespace

SmallFile readSmallFile(const QByteArray &path, qsizetype maxBytes)
{
    return readSmall(AT_FDCWD, path, 0, maxBytes);
}

SmallFile readSmallFileAt(int folder, const QByteArray &name, qsizetype maxBytes)
{
    return readSmall(folder, name, O_NOFOLLOW, maxBytes);
}

} // namespace quiltora
