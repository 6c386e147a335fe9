/*
 * Mounts a source folder through the slow test file system, run as a child process, and waits
 * until the mount point shows a device different from its parent's. The mount point and the
 * release file live in a temporary folder. When a prerequisite is missing or the mount does not
 * come up, unavailable_ holds the reason. Destruction releases waiting reads, unmounts lazily and
 * stops the child.
 */
#include "support/slowmount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace quiltora::test {

namespace {

// A mount shows as a different st_dev on the mount point than on the folder holding it; a failed
// stat counts as not mounted.
bool mountedAt(const QString &mountPoint, const QString &parent)
{
    struct stat inner = {};
    struct stat outer = {};
    return ::stat(QFile::encodeName(mountPoint).constData(), &inner) == 0 &&
           ::stat(QFile::encodeName(parent).constData(), &outer) == 0 && inner.st_dev != outer.st_dev;
}

} // namespace

SlowMount::SlowMount(const QString &source, Mode mode, int delayMs, const QString &match)
{
#ifndef QUILTORA_SLOWFS
    unavailable_ = QStringLiteral("built without libfuse3 (libfuse3-dev)");
    return;
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        unavailable_ = QStringLiteral("no usable /dev/fuse here");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()) {
        unavailable_ = QStringLiteral("fusermount3 (fuse3) is not installed");
        return;
    }
    mountPoint_ = dir_.filePath(QStringLiteral("share"));
    releaseFile_ = dir_.filePath(QStringLiteral("released"));
    QDir().mkpath(mountPoint_);
    QStringList arguments{source, mountPoint_};
    if (mode == Mode::Delay)
        arguments << QStringLiteral("--delay") << QString::number(delayMs);
    else
        arguments << QStringLiteral("--block") << releaseFile_;
    if (!match.isEmpty())
        arguments << QStringLiteral("--match") << match;
    // its remarks (and fusermount3's when it unmounts after us) are shown only when it fails
    fs_.setProcessChannelMode(QProcess::MergedChannels);
    fs_.start(QStringLiteral(QUILTORA_SLOWFS), arguments);
    // Waits up to 500 times 20 ms, 10 seconds, and stops early once the child has exited.
    for (int i = 0; i < 500 && !mountedAt(mountPoint_, dir_.path()); ++i) {
        if (fs_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    if (!mountedAt(mountPoint_, dir_.path()))
        unavailable_ = QStringLiteral("the slow file system could not be mounted: ") +
                       QString::fromLocal8Bit(fs_.readAll());
#endif
}

SlowMount::~SlowMount()
{
    // Releases first, so readers blocked in the file system get their answers before it is
    // unmounted and stopped.
    release();
    if (!mountPoint_.isEmpty()) {
        // lazily: a reader that is still inside lets go when the file system ends
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint_});
    }
    // Terminates, kills after 5 seconds without an exit, and the last wait collects the killed
    // child.
    if (fs_.state() != QProcess::NotRunning) {
        fs_.terminate();
        if (!fs_.waitForFinished(5000))
            fs_.kill();
        fs_.waitForFinished(5000);
    }
}

bool SlowMount::released() const
{
    return !releaseFile_.isEmpty() && QFile::exists(releaseFile_);
}

QString SlowMount::path(const QString &name) const
{
    return mountPoint_ + u'/' + name;
}

void SlowMount::release()
{
    // Creating the file, even empty, is the release: the file system checks for its existence
    // every 20 ms.
    if (!releaseFile_.isEmpty()) {
        QFile file(releaseFile_);
        file.open(QIODevice::WriteOnly);
    }
}

} // namespace quiltora::test
