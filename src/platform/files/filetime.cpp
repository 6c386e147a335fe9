#include "platform/files/filetime.h"

#include "platform/files/uniquefd.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

std::optional<qint64> lastWriteTimeUtc(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    // Non-blocking so that a FIFO without a writer opens at once instead of waiting for one.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st = {};
    // Linux opens folders for reading; they must fail like a path that names nothing.
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return static_cast<qint64>(st.st_mtim.tv_sec);
}

std::optional<DosDateTime> fileDosDateTime(const QString &path)
{
    const std::optional<qint64> utc = lastWriteTimeUtc(path);
    // far outside the DOS range anyway; keeps the sum below from overflowing
    constexpr qint64 limit = qint64(1) << 40;
    if (!utc || *utc < -limit || *utc > limit)
        return std::nullopt;
    return toDosDateTime(civilFromUnix(*utc + utcOffsetNow()));
}

} // namespace quiltora
