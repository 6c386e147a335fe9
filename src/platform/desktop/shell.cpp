#include "platform/desktop/shell.h"

#include "platform/desktop/launcher.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace quiltora {

void ShellExecute(const QString &operation, const QByteArray &file, const QByteArray &activationToken)
{
    if (!operation.isEmpty() && operation.compare(u"open", Qt::CaseInsensitive) != 0)
        return;
    launch("xdg-open", {file}, std::chrono::milliseconds(0), activationToken);
}

QByteArray ExecutableFile()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (n <= 0 || n >= path.size())
        return {};
    path.truncate(n);
    // Once the file is replaced, as every upgrade does while the program runs, the kernel marks
    // the name " (deleted)"; the name the program was started as is what comes before the mark.
    static constexpr QByteArrayView Deleted(" (deleted)");
    struct stat self, named;
    if (path.endsWith(Deleted) &&
        !(::stat("/proc/self/exe", &self) == 0 && ::stat(path.constData(), &named) == 0 &&
          self.st_dev == named.st_dev && self.st_ino == named.st_ino))
        path.chop(Deleted.size());
    return path;
}

} // namespace quiltora
