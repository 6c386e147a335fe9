// A read-only passthrough of a folder whose reads are slow or stall, standing in for a network share
// whose server is slow or gone:
//   quiltora_slowfs SOURCE MOUNTPOINT [--delay MS] [--block RELEASE] [--match TEXT]
// --delay: every read and every status call of a matching entry first waits MS milliseconds.
// --block: they wait until the file RELEASE exists (a server that comes back).
// --match: only entries whose path contains TEXT are slow; others answer at once.
// Requests whose caller is killed are interrupted. It runs in the foreground, unmounts itself when it ends,
// and ends when its parent does.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int sourceFd = -1;
long delayMs = 0;
const char *releaseFile = nullptr;
const char *match = nullptr;

const char *relative(const char *path)
{
    return path[1] ? path + 1 : ".";
}

void sleepMs(long ms)
{
    timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Only entries below the root are slow: the mount itself must come up. A request the kernel
// interrupts (its caller got a fatal signal) ends with EINTR, as a killable NFS wait does.
int stall(const char *path)
{
    if (path[1] == '\0' || (match && !strstr(path, match)))
        return 0;
    for (long waited = 0; waited < delayMs; waited += 10) {
        if (fuse_interrupted())
            return -EINTR;
        sleepMs(10);
    }
    if (releaseFile)
        while (access(releaseFile, F_OK) != 0) {
            if (fuse_interrupted())
                return -EINTR;
            sleepMs(20);
        }
    return 0;
}

int slowGetattr(const char *path, struct stat *st, fuse_file_info *)
{
    if (const int interrupted = stall(path))
        return interrupted;
    return fstatat(sourceFd, relative(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int slowReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *,
                fuse_readdir_flags)
{
    if (const int interrupted = stall(path))
        return interrupted;
    const int fd = openat(sourceFd, relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -errno;
    }
    for (struct dirent *e = readdir(dir); e; e = readdir(dir))
        fill(buf, e->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    closedir(dir);
    return 0;
}

int slowOpen(const char *path, fuse_file_info *fi)
{
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = openat(sourceFd, relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    fi->direct_io = 1; // every read reaches us, none is served from the page cache
    return 0;
}

int slowRead(const char *path, char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    if (const int interrupted = stall(path))
        return interrupted;
    const ssize_t n = pread(int(fi->fh), buf, size, offset);
    return n < 0 ? -errno : int(n);
}

int slowRelease(const char *, fuse_file_info *fi)
{
    close(int(fi->fh));
    return 0;
}

void *slowInit(fuse_conn_info *, fuse_config *cfg)
{
    // every status call reaches us too
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    // a request whose caller is killed reaches us as SIGUSR1 on its thread
    cfg->intr = 1;
    cfg->intr_signal = SIGUSR1;
    return nullptr;
}

fuse_operations makeOperations()
{
    fuse_operations o{};
    o.getattr = slowGetattr;
    o.open = slowOpen;
    o.read = slowRead;
    o.release = slowRelease;
    o.readdir = slowReaddir;
    o.init = slowInit;
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [--delay MS] [--block RELEASE] [--match TEXT]\n",
                argv[0]);
        return 2;
    }
    for (int i = 3; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--delay") == 0)
            delayMs = atol(argv[i + 1]);
        else if (strcmp(argv[i], "--block") == 0)
            releaseFile = argv[i + 1];
        else if (strcmp(argv[i], "--match") == 0)
            match = argv[i + 1];
    }
    // a test that dies takes its file system with it
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sourceFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sourceFd < 0) {
        perror(argv[1]);
        return 2;
    }
    char foreground[] = "-f", option[] = "-o", options[] = "ro,auto_unmount,fsname=quiltora_slowfs";
    char *fuseArgs[] = {argv[0], foreground, option, options, argv[2], nullptr};
    const fuse_operations operations = makeOperations();
    return fuse_main(5, fuseArgs, &operations, nullptr);
}
