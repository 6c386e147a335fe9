/*
 * Hands a file to xdg-open without waiting, and finds the running program's path through
 * /proc/self/exe.
 */
#include "platform/shell.h"

#include "platform/launcher.h"

#include <climits>
#include <unistd.h>

namespace quiltora {

void ShellExecute(const QString &operation, const QByteArray &file)
{
    if (!operation.isEmpty() && operation.compare(u"open", Qt::CaseInsensitive) != 0)
        return;
    launch("xdg-open", {file}, std::chrono::milliseconds(0));
}

QByteArray ExecutableFile()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink adds no terminating zero, and a result filling the buffer may be cut short, so both
    // are refused.
    if (n <= 0 || n >= path.size())
        return {};
    path.truncate(n);
    return path;
}

} // namespace quiltora
