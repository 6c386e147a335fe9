#include "platform/mail.h"

#include "platform/launcher.h"
#include "platform/privatefolder.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

namespace quiltora {

namespace {

// A copy waits this long for the mail program, which may read it only when the message is sent.
constexpr std::chrono::hours CopiesKeptFor{24};
// Each mail's copies get a folder of their own, so two mails in one minute keep their names.
constexpr QByteArrayView HandOffPrefix = "mail-";

bool isFieldCode(const QByteArray &word)
{
    return word.size() == 2 && word[0] == '%' && word[1] != '%';
}

// The words of the Exec command with its field codes gone: the message goes where they stood.
QList<QByteArray> withoutFieldCodes(const QList<QByteArray> &exec)
{
    QList<QByteArray> words;
    for (const QByteArray &word : exec)
        if (!isFieldCode(word))
            words << QByteArray(word).replace("%%", "%");
    return words;
}

QByteArray fileUrl(const QByteArray &path)
{
    // everything but the unreserved characters and the slashes is escaped, quotes and commas too
    return "file://" + path.toPercentEncoding("/");
}

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QByteArray mailtoUrl(const ComposeRequest &r, bool withAttachments)
{
    QByteArray url = "mailto:";
    QList<QByteArray> to;
    for (const QString &address : r.to)
        to << encoded(address);
    url += to.join(',');
    QList<QByteArray> fields;
    if (!r.subject.isEmpty())
        fields << "subject=" + encoded(r.subject);
    if (!r.body.isEmpty())
        fields << "body=" + encoded(r.body);
    for (const QString &address : r.cc)
        fields << "cc=" + encoded(address);
    for (const QString &address : r.bcc)
        fields << "bcc=" + encoded(address);
    if (withAttachments)
        for (const QByteArray &path : r.attachments)
            fields << "attach=" + encoded(QString::fromLatin1(fileUrl(path)));
    if (!fields.isEmpty())
        url += '?' + fields.join('&');
    return url;
}

// Thunderbird's -compose takes name='value' pairs; a value cannot hold the quote itself.
QByteArray thunderbirdValue(const QString &text)
{
    return '\'' + QString(text).replace(u'\'', u'\u2019').toUtf8() + '\'';
}

QByteArray thunderbirdCompose(const ComposeRequest &r)
{
    QList<QByteArray> pairs;
    if (!r.to.isEmpty())
        pairs << "to=" + thunderbirdValue(r.to.join(u','));
    if (!r.cc.isEmpty())
        pairs << "cc=" + thunderbirdValue(r.cc.join(u','));
    if (!r.bcc.isEmpty())
        pairs << "bcc=" + thunderbirdValue(r.bcc.join(u','));
    if (!r.subject.isEmpty())
        pairs << "subject=" + thunderbirdValue(r.subject);
    if (!r.body.isEmpty())
        pairs << "body=" + thunderbirdValue(r.body);
    if (!r.attachments.isEmpty()) {
        QList<QByteArray> urls;
        for (const QByteArray &path : r.attachments)
            urls << fileUrl(path);
        pairs << "attachment='" + urls.join(',') + '\'';
    }
    return pairs.join(',');
}

// The option words xdg-email and KMail both take: the texts, then the attachments as given, then
// the To addresses. Empty texts are left out, as xdg-email refuses empty option values.
QList<QByteArray> optionWords(const ComposeRequest &r, QList<QByteArray> attachments)
{
    QList<QByteArray> words;
    if (!r.subject.isEmpty())
        words << "--subject" << r.subject.toUtf8();
    if (!r.body.isEmpty())
        words << "--body" << r.body.toUtf8();
    for (const QString &address : r.cc)
        words << "--cc" << address.toUtf8();
    for (const QString &address : r.bcc)
        words << "--bcc" << address.toUtf8();
    for (const QByteArray &attachment : attachments)
        words << "--attach" << attachment;
    for (const QString &address : r.to)
        words << address.toUtf8();
    return words;
}

ComposeRequest requestFor(const MapiMessage &message, const QList<QByteArray> &attachments)
{
    ComposeRequest r;
    r.subject = message.lpszSubject.value_or(QString());
    r.body = message.lpszNoteText.value_or(QString());
    for (const MapiRecipDesc &recipient : message.recipients) {
        const QString address = recipient.lpszAddress.value_or(QString());
        if (address.isEmpty())
            continue; // an empty recipient is a To line left for the user to fill
        if (recipient.ulRecipClass == MAPI_CC)
            r.cc << address;
        else if (recipient.ulRecipClass == MAPI_BCC)
            r.bcc << address;
        else if (recipient.ulRecipClass == MAPI_TO)
            r.to << address;
    }
    r.attachments = attachments;
    return r;
}

// The copies of one mail, in a folder of their own; gone again unless the mail is handed over.
class HandOff {
public:
    ~HandOff()
    {
        if (kept_ || !folder_)
            return;
        for (const QByteArray &name : std::as_const(names_))
            folder_->removeFile(name);
        folder_->removeIfEmpty();
    }

    bool add(const MapiFileDesc &file)
    {
        if (!file.lpszPathName)
            return false;
        const QByteArray source = *file.lpszPathName;
        QByteArray name = file.lpszFileName ? QFile::encodeName(*file.lpszFileName) : QByteArray();
        name = name.mid(name.lastIndexOf('/') + 1);
        if (name.isEmpty() || name == "." || name == "..")
            name = source.mid(source.lastIndexOf('/') + 1);
        if (!folder_ && !(folder_ = makeFolder()))
            return false;
        if (name.isEmpty() || names_.contains(name) || !folder_->copyInto(source, name))
            return false;
        names_ << name;
        paths_ << folder_->path() + '/' + name;
        return true;
    }
    const QList<QByteArray> &paths() const { return paths_; }
    void keep() { kept_ = true; }

private:
    static std::optional<PrivateFolder> makeFolder()
    {
        const auto cache = PrivateFolder::programCache();
        const auto mail = cache ? cache->subFolder(HandOffFolder) : std::nullopt;
        if (!mail)
            return std::nullopt;
        mail->removeOld(CopiesKeptFor, [](QByteArrayView name) { return name.startsWith(HandOffPrefix); });
        return mail->newSubFolder(HandOffPrefix.toByteArray());
    }

    std::optional<PrivateFolder> folder_;
    QList<QByteArray> names_;
    QList<QByteArray> paths_;
    bool kept_ = false;
};

// The mail programs whose own way of opening a new message is known; others get xdg-email.
enum class MailProgramKind { Thunderbird, Evolution, ClawsMail, KMail, Other };

// The kind of mail program an Exec command starts, by the program's file name.
MailProgramKind mailProgramKind(const QList<QByteArray> &exec)
{
    qsizetype first = 0;
    // "env NAME=value … program" starts program
    if (!exec.isEmpty() && exec[0].mid(exec[0].lastIndexOf('/') + 1) == "env")
        for (first = 1; first < exec.size() && exec[first].contains('='); ++first) {
        }
    if (first >= exec.size())
        return MailProgramKind::Other;
    const QByteArray name = exec[first].mid(exec[first].lastIndexOf('/') + 1);
    if (name == "thunderbird" || name == "thunderbird-esr" || name == "betterbird" || name == "icedove")
        return MailProgramKind::Thunderbird;
    if (name == "evolution")
        return MailProgramKind::Evolution;
    if (name == "claws-mail")
        return MailProgramKind::ClawsMail;
    if (name == "kmail")
        return MailProgramKind::KMail;
    return MailProgramKind::Other;
}

} // namespace

QList<QByteArray> composeCommand(const QList<QByteArray> &exec, const ComposeRequest &request)
{
    QList<QByteArray> command = withoutFieldCodes(exec);
    if (command.isEmpty())
        return {};
    switch (mailProgramKind(exec)) {
    case MailProgramKind::Thunderbird:
        return command << "-compose" << thunderbirdCompose(request);
    case MailProgramKind::Evolution:
        return command << mailtoUrl(request, true);
    case MailProgramKind::ClawsMail:
        command << "--compose" << mailtoUrl(request, false);
        if (!request.attachments.isEmpty())
            command << "--attach" << request.attachments;
        return command;
    case MailProgramKind::KMail: {
        QList<QByteArray> urls;
        for (const QByteArray &path : request.attachments)
            urls << fileUrl(path);
        return command + optionWords(request, urls);
    }
    case MailProgramKind::Other:
        break;
    }
    return QList<QByteArray>{"xdg-email", "--utf8"} + optionWords(request, request.attachments);
}

unsigned long SimpleMapi::SendMail(const MapiMessage &message, unsigned long flags)
{
    if (!decided_) {
        decided_ = true;
        const QByteArray id = defaultSchemeHandler("mailto");
        if (!id.isEmpty())
            mailProgram_ = findDesktopEntry(id).value_or(DesktopEntry{id, {}, {}});
    }
    if (!mailProgram_)
        return MAPI_E_USER_ABORT;
    // A mail program here only ever opens a message for the user to complete.
    if (!(flags & MAPI_DIALOG))
        return MAPI_E_FAILURE;

    HandOff handOff;
    for (const MapiFileDesc &file : message.files)
        if (!handOff.add(file))
            return MAPI_E_FAILURE;
    // a declared program that is not there is no mail program, whichever way it would be started
    const QList<QByteArray> &exec = mailProgram_->exec;
    if (exec.isEmpty() || findProgram(exec[0]).isEmpty())
        return MAPI_E_FAILURE;
    const QList<QByteArray> command = composeCommand(exec, requestFor(message, handOff.paths()));
    const LaunchOutcome outcome = launch(command[0], command.mid(1), HandOffWait);
    // once started, the mail program may read the copies at any time, whatever its launcher says
    if (outcome.kind != LaunchOutcome::NotStarted)
        handOff.keep();
    switch (outcome.kind) {
    case LaunchOutcome::Running:
        return SUCCESS_SUCCESS;
    case LaunchOutcome::Ended:
        return outcome.exitCode == 0 ? SUCCESS_SUCCESS : MAPI_E_USER_ABORT;
    case LaunchOutcome::NotStarted:
    case LaunchOutcome::Crashed:
        break;
    }
    return MAPI_E_FAILURE;
}

} // namespace quiltora
