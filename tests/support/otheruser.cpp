/*
 * Lets a test act as the fixed other user: it checks whether this run may switch users, runs a
 * command under that user's uid and gid through setpriv, and reads who owns a path.
 */
#include "support/otheruser.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace quiltora::test {

bool canActAsOtherUser()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

bool runAsOtherUser(const QStringList &command)
{
    const QString id = QString::number(OtherUid);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("setpriv"),
                  QStringList{"--reuid=" + id, "--regid=" + id, QStringLiteral("--clear-groups")} + command);
    // False when the command is still running after 30 seconds, crashes or exits with a nonzero
    // code.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

qint64 ownerOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_uid) : -1;
}

} // namespace quiltora::test
