#include "platform/mail.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace quiltora {
namespace {

std::optional<bool> &mailSystemDecision()
{
    static std::optional<bool> declared;
    return declared;
}

// Runs a helper to its end. With an application running, its windows keep repainting meanwhile
// but get no input, as under a modal dialog. nullopt when it did not start or crashed.
std::optional<int> runToEnd(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setStandardInputFile(QProcess::nullDevice());
    bool done = false;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done = true;
            loop.quit();
        }
    });
    process.start(program, arguments);
    if (QCoreApplication::instance()) {
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        process.waitForFinished(-1);
    }
    if (process.error() == QProcess::FailedToStart || process.exitStatus() == QProcess::CrashExit)
        return std::nullopt;
    return process.exitCode();
}

bool mailSystemDeclared()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto status = runToEnd(
        query, QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    return status == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

// Created for the user alone: the pictures may be private.
bool makePrivateFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(path).isDir();
}

bool isOlderThanOneDay(const QFileInfo &entry, const QDateTime &now)
{
    return entry.lastModified().secsTo(now) > 24 * 60 * 60;
}

// Mail programs read attachments whenever they send, so a copy is kept for a day, long enough for
// any message the user is still writing.
void removeOldCopies(const QString &folder)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto filter = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks;
    const QFileInfoList entries = QDir(folder).entryInfoList(filter);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // judged before its contents go, which makes it look new
            const bool oldFolder = isOlderThanOneDay(entry, now);
            const QFileInfoList inner = QDir(entry.filePath()).entryInfoList(filter);
            for (const QFileInfo &file : inner) {
                if (file.isFile() && isOlderThanOneDay(file, now))
                    QFile::remove(file.filePath());
            }
            // a fresh empty sub-folder may belong to a mail being handed off right now
            if (oldFolder)
                QDir(folder).rmdir(entry.fileName());
        } else if (isOlderThanOneDay(entry, now)) {
            QFile::remove(entry.filePath());
        }
    }
}

bool nameIsTaken(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

class HandOff {
public:
    explicit HandOff(QString base) : base_(std::move(base)) {}
    HandOff(const HandOff &) = delete;
    HandOff &operator=(const HandOff &) = delete;

    // Undone unless kept: a mail that is not handed off leaves nothing behind.
    ~HandOff()
    {
        if (kept_)
            return;
        for (const QString &copy : std::as_const(copies_))
            QFile::remove(copy);
        for (const QString &folder : std::as_const(subFolders_))
            QDir().rmdir(folder);
    }

    bool add(const QString &source, const QString &name)
    {
        const QString folder = folderFreeFor(name);
        if (folder.isEmpty())
            return false;
        const QString copy = folder + u'/' + name;
        // a pipe or a device would hold the copy up for ever
        if (!QFileInfo(source).isFile() || !QFile::copy(source, copy))
            return false;
        copies_ << copy;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

    const QStringList &copies() const { return copies_; }
    void keep() { kept_ = true; }

private:
    // The copy keeps its own name; a name already waiting from an earlier mail sends this mail's
    // copy into a sub-folder of its own.
    QString folderFreeFor(const QString &name)
    {
        if (!nameIsTaken(base_ + u'/' + name))
            return base_;
        for (const QString &folder : std::as_const(subFolders_)) {
            if (!nameIsTaken(folder + u'/' + name))
                return folder;
        }
        QByteArray pattern = QFile::encodeName(base_ + QStringLiteral("/XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            return {};
        subFolders_ << QFile::decodeName(pattern);
        return subFolders_.back();
    }

    QString base_;
    QStringList copies_;
    QStringList subFolders_;
    bool kept_ = false;
};

} // namespace

QString handOffFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quiltora/mail");
}

QString handOffFileName(const MapiFileDesc &file)
{
    if (file.lpszFileName && !file.lpszFileName->isEmpty()) {
        const QString name = QFileInfo(*file.lpszFileName).fileName();
        if (!name.isEmpty() && name != u"." && name != u"..")
            return name;
    }
    return file.lpszPathName ? QFileInfo(*file.lpszPathName).fileName() : QString();
}

QStringList xdgEmailArguments(const MapiMessage &message, const QStringList &attachmentCopies)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (message.lpszSubject && !message.lpszSubject->isEmpty())
        arguments << QStringLiteral("--subject") << *message.lpszSubject;
    if (message.lpszNoteText && !message.lpszNoteText->isEmpty())
        arguments << QStringLiteral("--body") << *message.lpszNoteText;
    for (unsigned long i = 0; message.lpRecips && i < message.nRecipCount; ++i) {
        const MapiRecipDesc &recipient = message.lpRecips[i];
        if (!recipient.lpszAddress || recipient.lpszAddress->isEmpty())
            continue;
        if (recipient.ulRecipClass == MAPI_TO)
            arguments << *recipient.lpszAddress;
        else if (recipient.ulRecipClass == MAPI_CC)
            arguments << QStringLiteral("--cc") << *recipient.lpszAddress;
        else if (recipient.ulRecipClass == MAPI_BCC)
            arguments << QStringLiteral("--bcc") << *recipient.lpszAddress;
    }
    for (const QString &copy : attachmentCopies)
        arguments << QStringLiteral("--attach") << copy;
    return arguments;
}

unsigned long MAPISendMail(unsigned long session, QWidget *uiParent, const MapiMessage &message,
                           unsigned long flags, unsigned long reserved)
{
    Q_UNUSED(session);
    Q_UNUSED(uiParent);
    Q_UNUSED(reserved);

    std::optional<bool> &declared = mailSystemDecision();
    if (!declared)
        declared = mailSystemDeclared();
    if (!*declared)
        return MAPI_E_USER_ABORT;
    // xdg-email only ever opens a message for the user to complete
    if (!(flags & MAPI_DIALOG))
        return MAPI_E_FAILURE;
    if (message.nFileCount > 0 && !message.lpFiles)
        return MAPI_E_FAILURE;

    const QString base = handOffFolder();
    const QString programCache = QFileInfo(base).path();
    if (!QDir().mkpath(QFileInfo(programCache).path()) || !makePrivateFolder(programCache) ||
        !makePrivateFolder(base))
        return MAPI_E_FAILURE;
    removeOldCopies(base);

    HandOff handOff(base);
    for (unsigned long i = 0; i < message.nFileCount; ++i) {
        const MapiFileDesc &file = message.lpFiles[i];
        const QString name = handOffFileName(file);
        if (!file.lpszPathName || name.isEmpty() || !handOff.add(*file.lpszPathName, name))
            return MAPI_E_FAILURE;
    }

    QProcess mailer;
    mailer.setStandardOutputFile(QProcess::nullDevice());
    mailer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto status =
        runToEnd(mailer, QStringLiteral("xdg-email"), xdgEmailArguments(message, handOff.copies()));
    // once started, the mail program may read the copies at any time, whatever xdg-email says
    if (mailer.error() != QProcess::FailedToStart)
        handOff.keep();
    if (!status)
        return MAPI_E_FAILURE;
    return *status == 0 ? SUCCESS_SUCCESS : MAPI_E_USER_ABORT;
}

namespace {
int beeps = 0;
}

int messageBeeps()
{
    return beeps;
}

void MessageBeep(unsigned int type)
{
    Q_UNUSED(type);
    ++beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

void forgetMailSystemDecisionForTesting()
{
    mailSystemDecision().reset();
}

} // namespace quiltora
