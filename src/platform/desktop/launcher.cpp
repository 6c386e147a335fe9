#include "platform/desktop/launcher.h"

#include "platform/files/files.h"
#include "platform/files/uniquefd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quiltora {

namespace {

// What the watcher process writes down the pipe: 'E' when the program could not be started,
// or 'X' and the program's wait status once it has ended.
constexpr char ExecFailed = 'E';
constexpr char Exited = 'X';

bool isExecutableFile(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

// Runs in the forked watcher: only async-signal-safe calls from here on, since the parent has
// other threads whose locks a child may find held.
// The descriptor the watcher reports on, once it has let go of everything else of Quiltora's.
constexpr int ReportFd = 3;

// Keeps only what the watcher and the program need: /dev/null as input and both outputs, and the
// report pipe, which the program does not get. Quiltora's X connection, buses and folders are not
// held open for as long as the program runs.
void keepOnlyOwnDescriptors(int nullFd, int report, int descriptorLimit)
{
    // first out of the way, as either may sit where the other goes
    nullFd = ::fcntl(nullFd, F_DUPFD, 10);
    report = ::fcntl(report, F_DUPFD, 10);
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(nullFd, STDOUT_FILENO);
    ::dup2(nullFd, STDERR_FILENO);
    ::dup2(report, ReportFd);
    ::fcntl(ReportFd, F_SETFD, FD_CLOEXEC);
    if (::close_range(ReportFd + 1, ~0U, 0) != 0)
        for (int fd = ReportFd + 1; fd < descriptorLimit; ++fd)
            ::close(fd);
}

[[noreturn]] void watch(const char *path, char *const argv[], char *const envp[], int nullFd, int report,
                        int descriptorLimit)
{
    ::signal(SIGPIPE, SIG_IGN); // the parent may have stopped listening long ago
    keepOnlyOwnDescriptors(nullFd, report, descriptorLimit);
    report = ReportFd;
    const pid_t program = ::fork();
    if (program == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // ignored signals stay ignored across exec; the program gets the usual dispositions
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        ::execve(path, argv, envp);
        writeAll(report, QByteArrayView(&ExecFailed, 1));
        ::_exit(127);
    }
    if (program < 0) {
        writeAll(report, QByteArrayView(&ExecFailed, 1));
        ::_exit(1);
    }
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    char message[1 + sizeof status];
    message[0] = Exited;
    std::memcpy(message + 1, &status, sizeof status);
    writeAll(report, QByteArrayView(message, sizeof message));
    ::_exit(0);
}

// Reads the watcher's report as it comes; done once it says how the program ended.
struct Report {
    QByteArray bytes;
    bool closed = false;

    void readFrom(int fd)
    {
        char buffer[64];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
                continue;
            }
            if (n == 0)
                closed = true;
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
    }
    bool complete() const
    {
        return closed || bytes.startsWith(ExecFailed) ||
               (bytes.startsWith(Exited) && bytes.size() >= qsizetype(1 + sizeof(int)));
    }
    LaunchOutcome outcome() const
    {
        if (bytes.startsWith(Exited) && bytes.size() >= qsizetype(1 + sizeof(int))) {
            int status = 0;
            std::memcpy(&status, bytes.constData() + 1, sizeof status);
            if (WIFEXITED(status))
                return {LaunchOutcome::Ended, WEXITSTATUS(status)};
            return {LaunchOutcome::Crashed, -1};
        }
        if (bytes.isEmpty() && !closed)
            return {LaunchOutcome::Running, -1};
        return {LaunchOutcome::NotStarted, -1};
    }
};

void waitForReport(int fd, Report &report, std::chrono::milliseconds wait)
{
    if (wait.count() <= 0)
        return;
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            report.readFrom(fd);
            if (report.complete())
                loop.quit();
        });
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!report.complete()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) > 0)
            report.readFrom(fd);
    }
}

// The names under which a started program looks for the token that lets its window to the front:
// Wayland's own, and the older startup-notification one that toolkits also read it from.
constexpr QByteArrayView TokenNames[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};

QList<QByteArray> ownEnvironment()
{
    QList<QByteArray> own;
    for (char **entry = environ; entry && *entry; ++entry)
        own << QByteArray(*entry);
    return own;
}

} // namespace

QList<QByteArray> startedEnvironment(const QList<QByteArray> &own, const QByteArray &activationToken)
{
    QList<QByteArray> started;
    for (const QByteArray &entry : own) {
        const QByteArrayView name = QByteArrayView(entry).first(qMax<qsizetype>(entry.indexOf('='), 0));
        if (std::find(std::begin(TokenNames), std::end(TokenNames), name) == std::end(TokenNames))
            started << entry;
    }
    if (!activationToken.isEmpty() && !activationToken.contains('\0'))
        for (const QByteArrayView name : TokenNames)
            started << name.toByteArray() + '=' + activationToken;
    return started;
}

QByteArray findProgram(const QByteArray &program)
{
    if (program.isEmpty())
        return {};
    if (program.contains('/'))
        return isExecutableFile(program) ? program : QByteArray();
    const char *path = std::getenv("PATH");
    const QByteArray folders = path ? QByteArray(path) : QByteArray("/usr/local/bin:/usr/bin:/bin");
    for (const QByteArray &folder : folders.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + program;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

LaunchOutcome launch(const QByteArray &program, const QList<QByteArray> &arguments,
                     std::chrono::milliseconds wait, const QByteArray &activationToken)
{
    const QByteArray path = findProgram(program);
    if (path.isEmpty())
        return {};
    // Everything the children need is made before they exist: they may not allocate.
    QList<QByteArray> words{program};
    words += arguments;
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    QList<QByteArray> environment = startedEnvironment(ownEnvironment(), activationToken);
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const UniqueFd nullFd(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int ends[2];
    if (!nullFd || ::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    rlimit files{};
    const int descriptorLimit =
        ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? int(files.rlim_cur) : 65536;

    const pid_t go = ::fork();
    if (go == 0) {
        // The short-lived middle: a session of its own, then the watcher, then gone, so that
        // the watcher is adopted by init and nobody has to reap it.
        ::setsid();
        const pid_t watcher = ::fork();
        if (watcher == 0)
            watch(path.constData(), argv.data(), envp.data(), nullFd.get(), writeEnd.get(), descriptorLimit);
        ::_exit(watcher < 0 ? 1 : 0);
    }
    if (go < 0)
        return {};
    int status = 0;
    while (::waitpid(go, &status, 0) < 0 && errno == EINTR) {
    }
    writeEnd.reset();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);

    Report report;
    report.readFrom(readEnd.get());
    if (!report.complete())
        waitForReport(readEnd.get(), report, wait);
    return report.outcome();
}

} // namespace quiltora
