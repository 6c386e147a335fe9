#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace quiltora {

/// What the desktop knows of a program from its desktop entry (a .desktop file).
struct DesktopEntry {
    QByteArray id;          ///< e.g. "thunderbird.desktop"
    QByteArray file;        ///< where the entry was found
    QList<QByteArray> exec; ///< the Exec command split into words, field codes such as "%u" kept
    QByteArray name;        ///< Name, in the user's language where the entry has it
    QByteArray icon;        ///< Icon; empty when there is none
    bool terminal = false;  ///< Terminal=true: the program runs in a terminal
};

/// The words of an Exec value by the desktop entry rules: words are separated by blanks; a word may
/// be quoted in double quotes, inside which \" \` \$ and \\ stand for the character. The value's
/// own escapes (\s, \\, ...) must already be undone. nullopt for an unterminated quote or nothing.
std::optional<QList<QByteArray>> splitExec(QByteArrayView exec);

/// The value of key in the [Desktop Entry] group of a desktop file's text, its escapes undone;
/// nullopt when it is missing.
std::optional<QByteArray> desktopEntryValue(QByteArrayView content, QByteArrayView key);

/// The value of a translatable key for locale (as in LC_MESSAGES, "ja_JP.UTF-8@mod"):
/// key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY], key[lang@MODIFIER], key[lang], then key itself, the first
/// that is there.
std::optional<QByteArray> localizedEntryValue(QByteArrayView content, QByteArrayView key,
                                              QByteArrayView locale);

/// The entry as read from a desktop file's text; nullopt when it has no usable Exec command.
std::optional<DesktopEntry> parseDesktopEntry(const QByteArray &id, const QByteArray &file,
                                              QByteArrayView content, QByteArrayView locale);

/// The Exec words with the field codes done: the arguments go where the code for files or URLs
/// stands (%u %f %U %F; one inside a word takes the first, the others follow as words of their
/// own), or at the end when there is none; %i becomes "--icon" and the icon when there is one, %c
/// the name, %k the entry's file, %% a percent sign; the deprecated codes and unknown ones go.
/// Empty when no program is left.
QList<QByteArray> expandExec(const DesktopEntry &entry, const QList<QByteArray> &arguments);

/// The same words with every code for files or URLs removed, for a program given its own options.
QList<QByteArray> expandExecWithoutUrls(const DesktopEntry &entry);

/// Where an entry id is looked for: $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS's
/// applications folders; a "-" in the id may also stand for a sub-folder ("kde-kmail.desktop" is
/// also kde/kmail.desktop).
QList<QByteArray> desktopEntryCandidates(const QByteArray &id);

/// The first entry for id that exists; nullopt when that one is hidden, has no Exec command, or
/// names in TryExec a program that is not installed.
std::optional<DesktopEntry> findDesktopEntry(const QByteArray &id);

/// The command that runs command in the user's terminal: the terminal the desktop names (KDE's
/// TerminalApplication), else x-terminal-emulator, else xterm, each with "-e".
QList<QByteArray> inTerminal(const QList<QByteArray> &command);

/// The id of the desktop's default program for a URL scheme ("mailto"), as xdg-mime answers;
/// empty when none is declared or xdg-mime is missing.
QByteArray defaultSchemeHandler(const QByteArray &scheme);

} // namespace quiltora
