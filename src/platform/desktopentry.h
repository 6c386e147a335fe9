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
};

/// The words of an Exec value by the desktop entry rules: words are separated by blanks; a word may
/// be quoted in double quotes, inside which \" \` \$ and \\ stand for the character. The value's
/// own escapes (\s, \\, ...) must already be undone. nullopt for an unterminated quote or nothing.
std::optional<QList<QByteArray>> splitExec(QByteArrayView exec);

/// The value of key in the [Desktop Entry] group of a desktop file's text, its escapes undone;
/// nullopt when it is missing.
std::optional<QByteArray> desktopEntryValue(QByteArrayView content, QByteArrayView key);

/// Where an entry id is looked for: $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS's
/// applications folders; a "-" in the id may also stand for a sub-folder ("kde-kmail.desktop" is
/// also kde/kmail.desktop).
QList<QByteArray> desktopEntryCandidates(const QByteArray &id);

/// The first entry for id that exists, is not hidden and has an Exec command.
std::optional<DesktopEntry> findDesktopEntry(const QByteArray &id);

/// The id of the desktop's default program for a URL scheme ("mailto"), as xdg-mime answers;
/// empty when none is declared or xdg-mime is missing.
QByteArray defaultSchemeHandler(const QByteArray &scheme);

} // namespace quiltora
