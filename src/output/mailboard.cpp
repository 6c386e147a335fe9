#include "output/mailboard.h"

#include "platform/texts.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quiltora {

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString minuteStamp(const QDateTime &localNow)
{
    const QDate date = localNow.date();
    const QTime time = localNow.time();
    return QString::asprintf("%04d%02d%02d%02d%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute());
}

QString programFolder(const QString &executablePath)
{
    const qsizetype cut = executablePath.lastIndexOf(u'/');
    if (cut < 0)
        return {};
    return executablePath.left(cut == 0 ? 1 : cut);
}

QString mailPictureFile(const QString &folder, const QString &stamp)
{
    return folder + u'/' + stamp + QStringLiteral(".jpg");
}

void fillMailRecords(MailRecords &records, const QString &attachmentPath)
{
    records.recip = MapiRecipDesc{0, MAPI_TO, QString(), QString(), 0, nullptr};
    // the position is all bits set: the picture takes no place in the note text
    records.file = MapiFileDesc{0, 0, static_cast<unsigned long>(-1), attachmentPath, std::nullopt, nullptr};
    records.message = MapiMessage{0,
                                  QString::fromUtf16(texts::MailSubject),
                                  QString(),
                                  std::nullopt,
                                  std::nullopt,
                                  std::nullopt,
                                  0,
                                  nullptr,
                                  1,
                                  &records.recip,
                                  1,
                                  &records.file};
}

} // namespace quiltora
