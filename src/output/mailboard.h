#pragma once

#include "platform/mail.h"

#include <QDateTime>
#include <QString>

namespace quiltora {

/// The program's own full path, as the system reports it.
QString executablePath();

/// The minute a mail is made in, "%Y%m%d%H%M": twelve digits, zero-padded.
QString minuteStamp(const QDateTime &localNow);

/// The folder part of a path, without its trailing "/" except at the root, which keeps it.
QString programFolder(const QString &executablePath);

/// Where the mail's picture is written: folder + "/" + stamp + ".jpg"; at the root the separator
/// is doubled, which the system accepts.
QString mailPictureFile(const QString &folder, const QString &stamp);

/// The three records of the board mail. They point into each other, so they are filled in place
/// and never copied.
struct MailRecords {
    MapiRecipDesc recip;
    MapiFileDesc file;
    MapiMessage message;

    MailRecords() = default;
    MailRecords(const MailRecords &) = delete;
    MailRecords &operator=(const MailRecords &) = delete;
};

/// A new message with the board picture at attachmentPath: the fixed subject, an empty note and
/// one empty To recipient for the user to fill in.
void fillMailRecords(MailRecords &records, const QString &attachmentPath);

} // namespace quiltora
