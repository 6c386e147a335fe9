#pragma once

#include "platform/desktop/mail.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace quiltora {

namespace texts {
/// The board mail's subject.
inline constexpr char16_t MailSubject[] = u"(添付画像あり)";
/// A mail program that takes no attachment from outside: %1 is the picture's copy, kept a day.
inline constexpr char16_t AttachByHand[] =
    u"お使いのメーラーには画像を添付できません。\n"
    u"次のファイルをメッセージに添付してください (1 日後に削除されます)。\n%1";
} // namespace texts

/// The minute a mail is made in, "%Y%m%d%H%M": twelve digits, zero-padded.
QString minuteStamp(const QDateTime &localNow);

/// The board mail's picture: stamp + ".jpg" in the program's private folder of the user's
/// ($XDG_CACHE_HOME/quiltora), where nobody else can put a file or a link.
class MailPicture {
public:
    explicit MailPicture(const QString &stamp);

    /// The full path, its bytes as on disk.
    const QByteArray &path() const { return path_; }
    /// Writes board as a JPEG of quality as a new file of the user's alone (mode 0600); a file of
    /// that name goes first. Throws Exception("ファイル %s を作成できません") with the path, or with
    /// the path of the hand-off folder beside it when that cannot be used (a link, someone else's).
    void write(const QImage &board, int quality) const;
    /// Removes the picture when it is there.
    void remove() const;

private:
    QByteArray name_;
    QByteArray path_;
};

/// A new message with the board picture at attachmentPath: the fixed subject, an empty body, and
/// no recipient, for the user to fill in.
MapiMessage boardMailMessage(const QByteArray &attachmentPath);

/// What the user is told when the mail program took the message but not its attachments: the
/// copies to attach by hand, a line each.
QString attachByHandText(const QList<QByteArray> &copies);

} // namespace quiltora
