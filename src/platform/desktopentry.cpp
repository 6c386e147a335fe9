/*
 * Finds a program's desktop entry by id and reads its Exec command. desktopEntryCandidates builds
 * the paths from the XDG data folders, and findDesktopEntry reads each with readSmallFile until
 * one exists. It takes that file's values through desktopEntryValue and splits Exec with
 * splitExec. defaultSchemeHandler asks xdg-mime for the id of a scheme's default program, an id
 * findDesktopEntry can then look up. The environment is read anew on each call and nothing is kept
 * between calls.
 */
#include "platform/desktopentry.h"

#include "platform/files.h"

#include <QProcess>

namespace quiltora {

namespace {

// A larger file comes back Refused, which ends findDesktopEntry's search with nullopt.
constexpr qsizetype MaxDesktopFileBytes = 256 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The escapes of a desktop entry's string values.
QByteArray unescapeValue(QByteArrayView value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end is kept as it is; an unknown escape yields the
        // character after it, so "\\" gives "\" and "\;" gives ";".
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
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
    // An unset or relative XDG_DATA_HOME falls back to $HOME/.local/share.
    return set.startsWith('/') ? set : qgetenv("HOME") + "/.local/share";
}

QList<QByteArray> dataDirs()
{
    QList<QByteArray> dirs;
    for (const QByteArray &dir : qgetenv("XDG_DATA_DIRS").split(':'))
        if (dir.startsWith('/'))
            dirs << dir;
    // Relative entries are dropped, so a value with none absolute gets the two standard folders.
    if (dirs.isEmpty())
        dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

} // namespace

std::optional<QList<QByteArray>> splitExec(QByteArrayView exec)
{
    QList<QByteArray> words;
    qsizetype i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && isBlank(exec[i]))
            ++i;
        if (i == exec.size())
            break;
        QByteArray word;
        while (i < exec.size() && !isBlank(exec[i])) {
            // A quote may join a word midway: x"y z" w gives the words "xy z" and "w".
            if (exec[i] != '"') {
                word += exec[i++];
                continue;
            }
            ++i;
            for (;;) {
                if (i == exec.size())
                    return std::nullopt;
                const char c = exec[i++];
                if (c == '"')
                    break;
                // Only these four characters are escaped inside quotes; any other backslash is
                // kept with the character after it.
                if (c == '\\' && i < exec.size() && QByteArray("\"`$\\").contains(exec[i]))
                    word += exec[i++];
                else
                    word += c;
            }
        }
        words << word;
    }
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

std::optional<QByteArray> desktopEntryValue(QByteArrayView content, QByteArrayView key)
{
    bool inEntry = false;
    for (QByteArrayView line : content.toByteArray().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Keys of any other group are skipped until a [Desktop Entry] header turns reading
            // back on.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // The first matching key wins; a line starting with "=" has no key and is skipped.
        if (equals > 0 && line.first(equals).trimmed() == key)
            return unescapeValue(line.sliced(equals + 1).trimmed());
    }
    return std::nullopt;
}

QList<QByteArray> desktopEntryCandidates(const QByteArray &id)
{
    QList<QByteArray> names{id};
    // "-" may stand for a sub-folder, from the left
    for (qsizetype dash = id.indexOf('-'); dash > 0; dash = id.indexOf('-', dash + 1)) {
        QByteArray nested = id;
        nested[dash] = '/';
        names << nested;
    }
    QList<QByteArray> candidates;
    // The data home comes first, then the data dirs; within each folder the plain name precedes
    // its nested forms.
    for (const QByteArray &base : QList<QByteArray>{dataHome()} + dataDirs())
        for (const QByteArray &name : std::as_const(names))
            candidates << base + "/applications/" + name;
    return candidates;
}

std::optional<DesktopEntry> findDesktopEntry(const QByteArray &id)
{
    // An id with a slash could reach outside the applications folders, so it is refused.
    if (id.isEmpty() || id.contains('/') || !id.endsWith(".desktop"))
        return std::nullopt;
    for (const QByteArray &candidate : desktopEntryCandidates(id)) {
        const SmallFile file = readSmallFile(candidate, MaxDesktopFileBytes);
        if (file.status == SmallFile::Missing)
            continue;
        // the first one found hides the others, as it does for the desktop
        if (file.status != SmallFile::Read || desktopEntryValue(file.data, "Hidden") == "true")
            return std::nullopt;
        const auto exec = desktopEntryValue(file.data, "Exec");
        const auto words = exec ? splitExec(*exec) : std::nullopt;
        if (!words)
            return std::nullopt;
        return DesktopEntry{id, candidate, *words};
    }
    return std::nullopt;
}

QByteArray defaultSchemeHandler(const QByteArray &scheme)
{
    QProcess query;
    // Standard input is the null device, so xdg-mime cannot wait on input; its errors still reach
    // the program's stderr.
    query.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/") + QString::fromLatin1(scheme)});
    // After 10 seconds the query is killed and reaped briefly, and no handler is reported.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // Trimming drops the trailing newline; an empty answer means no handler is declared.
    return query.readAllStandardOutput().trimmed();
}

} // namespace quiltora
