/*
 * Reads freedesktop desktop entries and turns their Exec lines into argument lists, keeping every
 * value as raw bytes. findDesktopEntry builds candidate paths from the XDG data folders and reads
 * the first file that exists. It checks Hidden and TryExec, then hands the text to
 * parseDesktopEntry, which splits Exec with splitExec and picks a localized Name and Icon.
 * expandExec and expandExecWithoutUrls replace the field codes through one shared expansion, run
 * with or without the arguments. inTerminal wraps a command for terminal entries, and
 * defaultSchemeHandler asks xdg-mime which entry id handles a scheme.
 */
#include "platform/desktop/desktopentry.h"

#include "platform/desktop/launcher.h"
#include "platform/files/files.h"

#include <QProcess>

namespace quiltora {

namespace {

// The same limit is passed to readSmallFile for desktop entries and for kdeglobals.
constexpr qsizetype MaxDesktopFileBytes = 256 * 1024;

// Only space and tab separate Exec words, so a newline produced by an \n escape stays inside its
// word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The escapes of a desktop entry's string values.
QByteArray unescapeValue(QByteArrayView value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash as the last byte has nothing to escape and is kept, so a value ending in a
        // backslash keeps it.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // The escapes \s \n \t \r become their characters, and any other escaped byte stands for
        // itself, so a doubled backslash gives one and \; gives a semicolon.
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += value[i];
        }
    }
    return out;
}

QByteArray dataHome()
{
    const QByteArray set = qgetenv("XDG_DATA_HOME");
    // The variable counts only when it is absolute, so a relative or unset value falls back; with
    // HOME=/home/u the result is /home/u/.local/share.
    return set.startsWith('/') ? set : qgetenv("HOME") + "/.local/share";
}

QByteArray configHome()
{
    const QByteArray set = qgetenv("XDG_CONFIG_HOME");
    // Same rule as dataHome: a relative or unset value gives $HOME/.config.
    return set.startsWith('/') ? set : qgetenv("HOME") + "/.config";
}

QList<QByteArray> configDirs()
{
    QList<QByteArray> dirs;
    // Relative entries are dropped, and so are the empty pieces that "::" or an unset variable
    // produce, since they fail the slash test.
    for (const QByteArray &dir : qgetenv("XDG_CONFIG_DIRS").split(':'))
        if (dir.startsWith('/'))
            dirs << dir;
    // The default applies only when no absolute folder is left.
    if (dirs.isEmpty())
        dirs = {"/etc/xdg"};
    return dirs;
}

// The locale messages are shown in, as the C library chooses it.
QByteArray messagesLocale()
{
    // The first non-empty variable wins, in the C library's order of precedence; if none is set,
    // the locale is empty, which localizedEntryValue treats as untranslated.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            return value;
    return {};
}

QList<QByteArray> dataDirs()
{
    QList<QByteArray> dirs;
    for (const QByteArray &dir : qgetenv("XDG_DATA_DIRS").split(':'))
        if (dir.startsWith('/'))
            dirs << dir;
    // The order is kept, so earlier folders win in desktopEntryCandidates.
    if (dirs.isEmpty())
        dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

// The value of key in the group (its header line, "[Desktop Entry]") of a desktop or config file.
std::optional<QByteArray> groupValue(QByteArrayView content, QByteArrayView group, QByteArrayView key)
{
    // Each header line switches inGroup, so keys of other groups such as [Desktop Action x] never
    // match, and a repeated header opens the group again.
    bool inGroup = false;
    for (QByteArrayView line : content.toByteArray().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // The comparison is with the whole trimmed header, brackets included.
            inGroup = line == group;
            continue;
        }
        // Lines before any header, comment lines and lines of other groups are skipped.
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // equals > 0 rejects lines without '=' and lines that start with it. The first '=' splits
        // the line, so Exec=a=b gives a=b, and the first matching line wins over later duplicates.
        // The key must match exactly, so Name does not match Name[de]. The value is trimmed before
        // unescaping, so a trailing \s survives as a space.
        if (equals > 0 && line.first(equals).trimmed() == key)
            return unescapeValue(line.sliced(equals + 1).trimmed());
    }
    return std::nullopt;
}

// The Exec words with their field codes done; without urls, the codes for files and URLs just go.
QList<QByteArray> expandFieldCodes(const DesktopEntry &entry, const QList<QByteArray> &urls, bool withUrls)
{
    // urlsPlaced records that a file or URL code appeared even when withUrls drops it, so the
    // arguments are appended at the end only for entries that have no such code.
    QList<QByteArray> words;
    bool urlsPlaced = false;
    for (const QByteArray &word : entry.exec) {
        // A word that is wholly a file or URL code becomes all the arguments as separate words, or
        // nothing at all; for example, app %U with two URLs gives three words.
        if (word == "%U" || word == "%F" || word == "%u" || word == "%f") {
            if (withUrls)
                words << urls;
            urlsPlaced = true;
            continue;
        }
        // %i turns into two words, or into none when the entry has no icon.
        if (word == "%i") {
            if (!entry.icon.isEmpty())
                words << "--icon" << entry.icon;
            continue;
        }
        QByteArray out;
        QList<QByteArray> rest; // the arguments after the first, for a code inside a word
        bool hadCode = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone '%' as the last byte of a word is kept as it is.
            if (word[i] != '%' || i + 1 == word.size()) {
                out += word[i];
                continue;
            }
            hadCode = true;
            switch (word[++i]) {
            case '%':
                out += '%';
                break;
            case 'u':
            case 'f':
            case 'U':
            case 'F':
                urlsPlaced = true;
                // A code inside a word takes only the first argument; for example, --open=%u with
                // a and b gives --open=a, then b from rest.
                if (withUrls && !urls.isEmpty()) {
                    out += urls.first();
                    rest = urls.mid(1);
                }
                break;
            case 'c':
                out += entry.name;
                break;
            case 'k':
                out += entry.file;
                break;
            default: // %d %D %n %N %v %m are deprecated; they and unknown codes go
                break;
            }
        }
        // a word that was nothing but a code that stands for nothing goes with it
        if (!out.isEmpty() || !hadCode)
            words << out;
        // The arguments beyond the first follow the word that took the first, in their order.
        words << rest;
    }
    // When every word vanished, no program is left, so nothing is returned and no arguments are
    // appended; expandExec relies on this.
    if (words.isEmpty())
        return {};
    // The arguments go at the end only when the entry had no file or URL code anywhere.
    if (withUrls && !urlsPlaced)
        words << urls;
    return words;
}

} // namespace

std::optional<QList<QByteArray>> splitExec(QByteArrayView exec)
{
    QList<QByteArray> words;
    qsizetype i = 0;
    // Blanks between words are skipped, and trailing blanks end the loop without adding an empty
    // word.
    while (i < exec.size()) {
        while (i < exec.size() && isBlank(exec[i]))
            ++i;
        if (i == exec.size())
            break;
        QByteArray word;
        // Quoted and unquoted parts join into one word until a blank outside quotes, so a"b c"d
        // gives the single word ab cd.
        while (i < exec.size() && !isBlank(exec[i])) {
            if (exec[i] != '"') {
                word += exec[i++];
                continue;
            }
            ++i;
            for (;;) {
                // Reaching the end inside quotes rejects the whole value instead of returning a
                // cut-off word.
                if (i == exec.size())
                    return std::nullopt;
                const char c = exec[i++];
                if (c == '"')
                    break;
                // Inside quotes only these four characters can be escaped; any other backslash is
                // kept together with the byte after it.
                if (c == '\\' && i < exec.size() && QByteArray("\"`$\\").contains(exec[i]))
                    word += exec[i++];
                else
                    word += c;
            }
        }
        // An empty pair of quotes still adds an empty word.
        words << word;
    }
    // A value that is empty or only blanks gives nullopt, so parseDesktopEntry rejects the entry.
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

std::optional<QByteArray> desktopEntryValue(QByteArrayView content, QByteArrayView key)
{
    return groupValue(content, "[Desktop Entry]", key);
}

std::optional<QByteArray> localizedEntryValue(QByteArrayView content, QByteArrayView key,
                                              QByteArrayView locale)
{
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part
    QByteArray lang = locale.toByteArray(), country, modifier;
    // The modifier is cut first because it follows the encoding; then the encoding is dropped and
    // the country split off. For example, sr_RS.UTF-8@latin gives lang sr, country RS and modifier
    // latin.
    if (const qsizetype at = lang.indexOf('@'); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf('.'); dot >= 0)
        lang.truncate(dot);
    if (const qsizetype underscore = lang.indexOf('_'); underscore >= 0) {
        country = lang.mid(underscore + 1);
        lang.truncate(underscore);
    }
    QList<QByteArray> tried;
    // An empty locale, C and POSIX try no translated key and go straight to the plain one.
    if (!lang.isEmpty() && lang != "C" && lang != "POSIX") {
        // With that example, the suffixes tried are sr_RS@latin, sr_RS, sr@latin and sr, the most
        // specific first.
        if (!country.isEmpty() && !modifier.isEmpty())
            tried << lang + '_' + country + '@' + modifier;
        if (!country.isEmpty())
            tried << lang + '_' + country;
        if (!modifier.isEmpty())
            tried << lang + '@' + modifier;
        tried << lang;
    }
    // Each try rescans the whole text through desktopEntryValue, looking for a key such as
    // Name[sr_RS].
    for (const QByteArray &suffix : std::as_const(tried))
        if (auto value = desktopEntryValue(content, key.toByteArray() + '[' + suffix + ']'))
            return value;
    // The untranslated key is the last resort; if it is absent too, the result is nullopt.
    return desktopEntryValue(content, key);
}

std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &id, const QByteArray &file,
                                              QByteArrayView content, QByteArrayView locale)
{
    // Without Exec, or with an Exec that splitExec rejects, there is no entry; a missing Name or
    // Icon just becomes empty.
    const auto exec = desktopEntryValue(content, "Exec");
    const auto words = exec ? splitExec(*exec) : std::nullopt;
    if (!words)
        return std::nullopt;
    // The initializer follows DesktopEntry's field order: id, file, exec, name, icon, terminal.
    DesktopEntry entry{id, file, *words, {}, {}, false};
    entry.name = localizedEntryValue(content, "Name", locale).value_or(QByteArray());
    entry.icon = localizedEntryValue(content, "Icon", locale).value_or(QByteArray());
    // Only the exact value true sets terminal; a missing key compares unequal.
    entry.terminal = desktopEntryValue(content, "Terminal") == "true";
    return entry;
}

QList<QByteArray> expandExec(const DesktopEntry &entry, const QList<QByteArray> &urls)
{
    // an address never stands for the program
    if (expandFieldCodes(entry, {}, false).isEmpty())
        return {};
    // The arguments are placed only after that check, so a command made of nothing but codes gives
    // an empty list and never one that starts with an argument.
    return expandFieldCodes(entry, urls, true);
}

QList<QByteArray> expandExecWithoutUrls(const DesktopEntry &entry)
{
    // Its first word is the program that findProgram and the mail routing look at.
    return expandFieldCodes(entry, {}, false);
}

QList<QByteArray> desktopEntryCandidates(const QByteArray &id)
{
    // The id comes first, then one variant per dash, each turning only that dash into a slash;
    // a-b-c.desktop adds a/b-c.desktop and a-b/c.desktop. A leading dash is never turned.
    QList<QByteArray> names{id};
    // "-" may stand for a sub-folder, from the left
    for (qsizetype dash = id.indexOf('-'); dash > 0; dash = id.indexOf('-', dash + 1)) {
        QByteArray nested = id;
        nested[dash] = '/';
        names << nested;
    }
    QList<QByteArray> candidates;
    // Each folder is searched for all the name variants before the next folder, so the user's data
    // home wins over the system folders.
    for (const QByteArray &base : QList<QByteArray>{dataHome()} + dataDirs())
        for (const QByteArray &name : std::as_const(names))
            candidates << base + "/applications/" + name;
    return candidates;
}

std::optional<DesktopEntry> findDesktopEntry(const QByteArray &id)
{
    // An id with a slash is refused, so it cannot name a path outside the applications folders,
    // and only names ending in .desktop count as ids.
    if (id.isEmpty() || id.contains('/') || !id.endsWith(".desktop"))
        return std::nullopt;
    for (const QByteArray &candidate : desktopEntryCandidates(id)) {
        const SmallFile file = readSmallFile(candidate, MaxDesktopFileBytes);
        // A missing file moves on to the next candidate, but any other status than Read ends the
        // search instead of falling through to a copy further down.
        if (file.status == SmallFile::Missing)
            continue;
        // the first one found hides the others, as it does for the desktop
        if (file.status != SmallFile::Read || desktopEntryValue(file.data, "Hidden") == "true")
            return std::nullopt;
        // An empty TryExec is ignored; otherwise its program must be found as given or on PATH, or
        // the entry counts as not installed.
        const auto tryExec = desktopEntryValue(file.data, "TryExec");
        if (tryExec && !tryExec->isEmpty() && findProgram(*tryExec).isEmpty())
            return std::nullopt;
        // The locale is read from the environment at every lookup.
        return parseDesktopEntry(id, candidate, file.data, messagesLocale());
    }
    return std::nullopt;
}

QList<QByteArray> inTerminal(const QList<QByteArray> &command)
{
    QList<QByteArray> terminal;
    // XDG_CURRENT_DESKTOP may list several desktops separated by colons, and KDE anywhere in the
    // list enables the kdeglobals lookup.
    if (qgetenv("XDG_CURRENT_DESKTOP").split(':').contains("KDE")) {
        // The user's config folder is tried before the system ones. The first TerminalApplication
        // whose first word is a program that can be found stops the search, and unreadable or
        // missing files are skipped.
        for (const QByteArray &dir : QList<QByteArray>{configHome()} + configDirs()) {
            const SmallFile file = readSmallFile(dir + "/kdeglobals", MaxDesktopFileBytes);
            const auto value = file.status == SmallFile::Read
                                   ? groupValue(file.data, "[General]", "TerminalApplication")
                                   : std::nullopt;
            const auto words = value ? splitExec(*value) : std::nullopt;
            if (words && !findProgram(words->first()).isEmpty()) {
                terminal = *words;
                break;
            }
        }
    }
    // x-terminal-emulator is used when it is found; xterm is the fallback and is not checked here.
    if (terminal.isEmpty())
        terminal = {findProgram("x-terminal-emulator").isEmpty() ? "xterm" : "x-terminal-emulator"};
    // -e is added to every choice, with the command's words after it, for example xterm -e mutt.
    return terminal << "-e" << command;
}

QByteArray defaultSchemeHandler(const QByteArray &scheme)
{
    QProcess query;
    // Error output goes to this process's own stderr and input comes from the null device, so
    // xdg-mime cannot fill a pipe that nobody reads or wait for input.
    query.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    query.setStandardInputFile(QProcess::nullDevice());
    // If xdg-mime cannot be started, waitForFinished returns false and the empty result follows.
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/") + QString::fromLatin1(scheme)});
    // The wait blocks the calling thread for up to ten seconds; on timeout the process is killed
    // and given one more second to end.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    // A crash or a non-zero exit counts as no handler.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // trimmed drops the trailing newline, and no output gives an empty id.
    return query.readAllStandardOutput().trimmed();
}

} // namespace quiltora
