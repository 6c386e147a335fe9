#include "platform/desktop/mail.h"

#include "platform/desktop/launcher.h"
#include "platform/files/privatefolder.h"

#include <QFile>
#include <QUrl>

#include <unistd.h>

namespace quiltora {

namespace {

// A copy waits this long for the mail program, which may read it only when the message is sent.
constexpr std::chrono::hours CopiesKeptFor{24};
// Each mail's copies get a folder of their own, so two mails in one minute keep their names.
constexpr QByteArrayView HandOffPrefix = "mail-";

QByteArray fileUrl(const QByteArray &path)
{
    // everything but the unreserved characters and the slashes is escaped, quotes and commas too
    return "file://" + path.toPercentEncoding("/");
}

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// How a mailto: address carries the attachments, if at all.
enum class Attach { No, AsPaths, AsFileUrls };

QByteArray mailtoUrl(const ComposeRequest &r, Attach attach)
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
    for (const QByteArray &path : r.attachments) {
        if (attach == Attach::AsFileUrls)
            fields << "attach=" + encoded(QString::fromLatin1(fileUrl(path)));
        else if (attach == Attach::AsPaths)
            fields << "attach=" + path.toPercentEncoding();
    }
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

// KMail's options: the texts, then the attachments as given, then the To addresses. Empty texts
// are left out.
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

    bool add(const QByteArray &source)
    {
        const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
        if (name.isEmpty() || name == "." || name == "..")
            return false;
        if (!folder_ && !(folder_ = makeFolder()))
            return false;
        if (names_.contains(name) || !folder_->copyInto(source, name))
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

// Mutt's options: the texts, then the attachments, then "--" and the To addresses. It takes no
// body from the command line.
QList<QByteArray> muttWords(const ComposeRequest &r)
{
    QList<QByteArray> words;
    if (!r.subject.isEmpty())
        words << "-s" << r.subject.toUtf8();
    for (const QString &address : r.cc)
        words << "-c" << address.toUtf8();
    for (const QString &address : r.bcc)
        words << "-b" << address.toUtf8();
    if (!r.attachments.isEmpty())
        words << "-a" << r.attachments;
    words << "--";
    for (const QString &address : r.to)
        words << address.toUtf8();
    return words;
}

// How a mail program is handed a new message.
enum class Route {
    ThunderbirdCompose, ///< -compose with name='value' pairs, the attachments as file addresses
    MailtoAttach,       ///< a mailto: address carrying the attachments as attach=
    ComposeAttach,      ///< --compose with a mailto: address, then --attach and the files
    KMailOptions,       ///< --subject and the like, --attach with file addresses
    BalsaOptions,       ///< a mailto: address, --attach= with each file's address
    MuttOptions,        ///< -s, -a files, "--", then the To addresses
    MailtoAlone,        ///< a mailto: address without the attachments, which the program cannot take
};

struct MailRoute {
    QByteArrayView programs; ///< the file names of the programs, blank-separated
    Route route;
    QByteArrayView measured; ///< the versions the route was measured with (Debian 12), or why not
    /// the status its command ends with once its running self has the message, if not 0
    int handedOverStatus = 0;
};

// Every mail program known, with the way it takes a new message, in place of its entry's %u. Others
// get a mailto: address there with the attachments' paths as attach=, as xdg-email hands it on.
constexpr MailRoute MailRoutes[] = {
    {"thunderbird thunderbird-esr betterbird icedove", Route::ThunderbirdCompose, "Thunderbird 153.9esr"},
    {"evolution", Route::MailtoAttach, "Evolution 3.46.4"},
    {"geary", Route::MailtoAttach, "Geary 43.0", 255},
    {"claws-mail", Route::ComposeAttach, "Claws Mail 4.1.1"},
    {"sylpheed", Route::ComposeAttach, "Sylpheed 3.8.0~beta1"},
    {"kmail", Route::KMailOptions, "KMail 22.12.3"},
    {"balsa", Route::BalsaOptions,
     "Balsa 2.6.4, running; started by the command it crashes, whatever it is given"},
    {"mutt neomutt", Route::MuttOptions, "Mutt 2.2.12, NeoMutt 20220429"},
    {"aerc", Route::MailtoAlone, "aerc 0.14.0: its manual's mailto: fields and options name no attachment"},
};

// The route of the mail program a command starts, by the program's file name.
const MailRoute *knownRoute(const QList<QByteArray> &command)
{
    qsizetype first = 0;
    // "env NAME=value … program" starts program
    if (!command.isEmpty() && command[0].mid(command[0].lastIndexOf('/') + 1) == "env")
        for (first = 1; first < command.size() && command[first].contains('='); ++first) {
        }
    if (first >= command.size())
        return nullptr;
    const QByteArray name = command[first].mid(command[first].lastIndexOf('/') + 1);
    for (const MailRoute &known : MailRoutes)
        if (known.programs.toByteArray().split(' ').contains(name))
            return &known;
    return nullptr;
}

std::optional<Route> routeOf(const QList<QByteArray> &command)
{
    const MailRoute *known = knownRoute(command);
    return known ? std::optional<Route>(known->route) : std::nullopt;
}

QList<QByteArray> routeWords(Route route, const ComposeRequest &request)
{
    QList<QByteArray> urls;
    for (const QByteArray &path : request.attachments)
        urls << fileUrl(path);
    QList<QByteArray> words;
    switch (route) {
    case Route::ThunderbirdCompose:
        return {"-compose", thunderbirdCompose(request)};
    case Route::MailtoAttach:
        return {mailtoUrl(request, Attach::AsFileUrls)};
    case Route::ComposeAttach:
        words << "--compose" << mailtoUrl(request, Attach::No);
        if (!request.attachments.isEmpty())
            words << "--attach" << request.attachments;
        return words;
    case Route::KMailOptions:
        return optionWords(request, urls);
    case Route::BalsaOptions:
        words << mailtoUrl(request, Attach::No);
        for (const QByteArray &url : std::as_const(urls))
            words << "--attach=" + url; // a plain path it refuses: "Operation not supported"
        return words;
    case Route::MuttOptions:
        return muttWords(request);
    case Route::MailtoAlone:
        return {mailtoUrl(request, Attach::No)};
    }
    return words;
}

} // namespace

QList<QByteArray> composeCommand(const DesktopEntry &entry, const ComposeRequest &request)
{
    const QList<QByteArray> program = expandExecWithoutUrls(entry);
    if (program.isEmpty())
        return {};
    const std::optional<Route> route = routeOf(program);
    // the message goes where the entry takes its address
    const QList<QByteArray> command = expandExec(
        entry, route ? routeWords(*route, request) : QList<QByteArray>{mailtoUrl(request, Attach::AsPaths)});
    return entry.terminal ? inTerminal(command) : command;
}

bool takesAttachments(const DesktopEntry &entry)
{
    return routeOf(expandExecWithoutUrls(entry)) != Route::MailtoAlone;
}

bool handedOver(const DesktopEntry &entry, int exitCode)
{
    if (exitCode == 0)
        return true;
    const MailRoute *known = knownRoute(expandExecWithoutUrls(entry));
    return known && known->handedOverStatus != 0 && exitCode == known->handedOverStatus;
}

MailHandOff SimpleMapi::SendMail(const MapiMessage &message, const QByteArray &activationToken)
{
    using Outcome = MailHandOff::Outcome;
    if (!decided_) {
        decided_ = true;
        const QByteArray id = defaultSchemeHandler("mailto");
        if (!id.isEmpty())
            mailProgram_ = findDesktopEntry(id).value_or(DesktopEntry{id, {}, {}, {}, {}, false});
    }
    if (!mailProgram_)
        return {Outcome::Declined, {}};

    HandOff handOff;
    for (const QByteArray &file : message.attachments)
        if (!handOff.add(file))
            return {Outcome::Failed, {}};
    // a declared program that is not there is no mail program, whichever way it would be started
    const QList<QByteArray> program = expandExecWithoutUrls(*mailProgram_);
    if (program.isEmpty() || findProgram(program[0]).isEmpty())
        return {Outcome::Failed, {}};
    MapiMessage withCopies = message;
    withCopies.attachments = handOff.paths();
    const QList<QByteArray> command = composeCommand(*mailProgram_, withCopies);
    if (findProgram(command[0]).isEmpty())
        return {Outcome::Failed, {}}; // a terminal program and no terminal
    const LaunchOutcome launched = launch(command[0], command.mid(1), HandOffWait, activationToken);
    // once started, the mail program may read the copies at any time, whatever its launcher says
    if (launched.kind != LaunchOutcome::NotStarted)
        handOff.keep();
    MailHandOff result;
    switch (launched.kind) {
    case LaunchOutcome::Running:
        result.outcome = Outcome::HandedOver;
        break;
    case LaunchOutcome::Ended:
        result.outcome =
            handedOver(*mailProgram_, launched.exitCode) ? Outcome::HandedOver : Outcome::Declined;
        break;
    case LaunchOutcome::NotStarted:
    case LaunchOutcome::Crashed:
        break;
    }
    // the copies stay where they are, for the user to attach by hand
    if (result.outcome == Outcome::HandedOver && !takesAttachments(*mailProgram_))
        result.notAttached = handOff.paths();
    return result;
}

} // namespace quiltora
