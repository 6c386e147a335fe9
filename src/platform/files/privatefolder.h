#pragma once

#include "platform/files/uniquefd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quiltora {

/// A folder of the user's own for the program's files: reached without following a link at its
/// own step, owned by the user, and writable by nobody else. Everything in it is reached through
/// the folder itself, so nothing renamed or planted on the way can redirect it. A missing one is
/// made with mode 0700; one that is a link, someone else's, or writable by others is not used.
class PrivateFolder {
public:
    /// Where the program's own folder of the user's is: $XDG_CACHE_HOME/quiltora (~/.cache/quiltora
    /// by default); empty when there is no home.
    static QByteArray programCachePath();
    /// That folder, made when missing. It is checked once and kept open: later calls reach the same
    /// folder through its descriptor, whatever has been renamed on its path since (it is opened
    /// again only when it was removed, or the path names another).
    static std::optional<PrivateFolder> programCache();
    /// The folder at path, under the same rules; the folders above it are made when missing.
    static std::optional<PrivateFolder> at(const QByteArray &path);

    /// The sub-folder name (no "/"), made when missing, under the same rules.
    std::optional<PrivateFolder> subFolder(const QByteArray &name) const;
    /// A new sub-folder of its own, named prefix and six random letters.
    std::optional<PrivateFolder> newSubFolder(const QByteArray &prefix) const;

    const QByteArray &path() const { return path_; }
    QString filePath(const QByteArray &name) const;

    /// Writes data as a new file name of the user's alone (mode 0600), renamed over whatever stood
    /// at that name: nothing is ever written into what was there.
    bool writeNewFile(const QByteArray &name, QByteArrayView data) const;
    /// Copies source (a regular file, read without waiting) to a new file name here, mode 0600. A
    /// source in the program's cache folder is read through that folder, never by its path. True
    /// only when the copy's path (filePath) names the copy made here.
    bool copyInto(const QByteArray &source, const QByteArray &name) const;
    /// Removes the file name here; links and folders are left.
    void removeFile(const QByteArray &name) const;
    /// Removes this folder, when empty, through the folder it was made in (a sub-folder only).
    void removeIfEmpty() const;

    /// Removes the sub-folders named as ours accepts, with the regular files in them, when they were
    /// last changed before age ago. Links are never followed; anything else stays.
    void removeOld(std::chrono::seconds age, const std::function<bool(QByteArrayView name)> &ours) const;

private:
    PrivateFolder(QByteArray path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    static std::optional<PrivateFolder> checked(QByteArray path, int fd);
    std::optional<PrivateFolder> inner(const QByteArray &name, int fd) const;

    QByteArray path_;
    UniqueFd fd_;
    UniqueFd parent_;    // the folder it was made in, for a sub-folder
    QByteArray ownName_; // its name there
};

} // namespace quiltora
