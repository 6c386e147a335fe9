#include "platform/files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting the error a deferred write may only show here.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The temporary file beside the target; removed unless it has been renamed into place.
class TempFile {
public:
    ~TempFile()
    {
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    bool create(const QByteArray &folder, const QByteArray &base)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = folder + '.' + base + ".quiltora-" +
                                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
            // Mode 0666 lets the umask (and a default ACL) decide what a new file gets.
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd >= 0) {
                name_ = name;
                fd_.reset(fd);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    Fd &fd() { return fd_; }
    const QByteArray &name() const { return name_; }
    void committed() { name_.clear(); }

private:
    QByteArray name_;
    Fd fd_;
};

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

// Follows symbolic links at the last component; the result may name a file that does not exist yet.
bool resolveLinks(QByteArray &path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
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

} // namespace

bool replaceFileContents(const QString &path, QByteArrayView data)
{
    QByteArray target = QFile::encodeName(path);
    if (target.isEmpty() || target.endsWith('/') || !resolveLinks(target))
        return false;

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray base = target.mid(slash + 1);
    if (base.isEmpty() || base == "." || base == "..")
        return false;

    struct stat st;
    bool existed = true;
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        existed = false;
    } else if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0) {
        // mode bits do not stop root, yet a file with no write bit was meant to stay as it is
        return false;
    }

    TempFile temp;
    if (!temp.create(folder, base))
        return false;
    if (existed) {
        // Only root may give the file back to its owner; anyone else keeps the copy as their own.
        (void)!::fchown(temp.fd().get(), st.st_uid, st.st_gid);
        if (::fchmod(temp.fd().get(), st.st_mode & 07777) != 0)
            return false;
    }
    if (!writeAll(temp.fd().get(), data) || ::fsync(temp.fd().get()) != 0 || !temp.fd().close())
        return false;
    if (::rename(temp.name().constData(), target.constData()) != 0)
        return false;
    temp.committed();

    // The rename itself reaches the disk with the folder; the content is in place either way.
    const Fd dir(::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
    return true;
}

SmallFile readSmallFile(const QString &path, qsizetype maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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

} // namespace quiltora
