/*
 * Prepares the mailed board picture. A minute stamp names a JPEG in the program's private cache
 * folder, and MailPicture writes and removes it there. The other helpers build the draft message
 * that attaches the picture and the notice that lists copies to attach by hand.
 */
#include "output/mailboard.h"

#include "output/jpegwriter.h"
#include "platform/files/privatefolder.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <QFile>

namespace quiltora {

QString minuteStamp(const QDateTime &localNow)
{
    const QDate date = localNow.date();
    const QTime time = localNow.time();
    return QString::asprintf("%04d%02d%02d%02d%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute());
}

// path_ is built from name_, which is declared first and so is already initialised here.
MailPicture::MailPicture(const QString &stamp)
    : name_(stamp.toLatin1() + ".jpg"), path_(PrivateFolder::programCachePath() + '/' + name_)
{
}

void MailPicture::write(const QImage &board, int quality) const
{
    // Encoding comes first, so a picture that libjpeg refuses throws before anything is written.
    const QByteArray stream = encodeJpeg(board, quality);
    const auto folder = PrivateFolder::programCache();
    if (!folder || !folder->writeNewFile(name_, stream))
        throw Exception(QString::fromUtf16(texts::CannotCreateFile).arg(QFile::decodeName(path_)));
    // The mail program's copy goes into a folder beside it: one that cannot be used is told here,
    // as what it is, rather than as a mail program missing.
    if (!folder->subFolder(HandOffFolder)) {
        // The picture just written is taken back, so this failure leaves no file behind.
        folder->removeFile(name_);
        throw Exception(QString::fromUtf16(texts::CannotCreateFile)
                            .arg(QFile::decodeName(folder->path() + '/' + HandOffFolder)));
    }
}

void MailPicture::remove() const
{
    // Without a usable cache folder there is nothing to remove, and nothing is reported.
    if (const auto folder = PrivateFolder::programCache())
        folder->removeFile(name_);
}

MapiMessage boardMailMessage(const QByteArray &attachmentPath)
{
    MapiMessage message;
    message.subject = QString::fromUtf16(texts::MailSubject);
    message.attachments = {attachmentPath};
    return message;
}

QString attachByHandText(const QList<QByteArray> &copies)
{
    QStringList paths;
    for (const QByteArray &copy : copies)
        paths << QFile::decodeName(copy);
    return QString::fromUtf16(texts::AttachByHand).arg(paths.join(u'\n'));
}

} // namespace quiltora
