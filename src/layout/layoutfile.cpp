/*
 * Maps a layout file's section SET to the board. save writes the arrangement code and each slot's
 * path and caption, then commits them with one UpdateFile call. arrangement and restoredValues
 * read those values back, with the slot's current values as defaults. restoreSlot applies one
 * slot's values and turns a failed picture read into a message.
 */
#include "layout/layoutfile.h"

#include "platform/controls/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace quiltora {

QString pathKey(int slot)
{
    return QStringLiteral("Image%1_FilePath").arg(slot);
}

QString captionKey(int slot)
{
    return QStringLiteral("Image%1_Caption").arg(slot);
}

const Arrangement *arrangementForCode(const QString &code)
{
    // a text with anything beyond Latin-1 matches no code
    for (const Arrangement &a : arrangements())
        if (code == QLatin1String(a.code.data(), qsizetype(a.code.size())))
            return &a;
    return nullptr;
}

QString codeOf(const Arrangement &arrangement)
{
    return QString::fromLatin1(arrangement.code.data(), qsizetype(arrangement.code.size()));
}

QString resolveStoredPath(const QString &stored, const QString &layoutFile)
{
    // Empty and absolute paths pass unchanged; "a/../b.jpg" stored in /x/set.ini becomes
    // /x/a/../b.jpg, which cleanPath turns into /x/b.jpg.
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QDir::cleanPath(QFileInfo(layoutFile).absoluteDir().filePath(stored));
}

void LayoutFile::save(const Arrangement *arrangement, const Board &board)
{
    const QString section = QString::fromUtf16(LayoutSection);
    if (arrangement)
        ini_.WriteString(section, QString::fromUtf16(LayoutKey), codeOf(*arrangement));
    for (int k = 1; k <= board.size(); ++k) {
        ini_.WriteString(section, pathKey(k), board.slot(k).path());
        ini_.WriteString(section, captionKey(k), board.slot(k).captionText());
    }
    // All values land on disk together, or none do.
    ini_.UpdateFile();
}

const Arrangement *LayoutFile::arrangement() const
{
    return arrangementForCode(
        ini_.ReadString(QString::fromUtf16(LayoutSection), QString::fromUtf16(LayoutKey), {}));
}

LayoutFile::RestoredSlot LayoutFile::restoredValues(int k, const Slot &slot) const
{
    const QString section = QString::fromUtf16(LayoutSection);
    // The default, the slot's current path, goes through the same resolution as a stored path.
    return {resolveStoredPath(ini_.ReadString(section, pathKey(k), slot.path()), ini_.FileName()),
            ini_.ReadString(section, captionKey(k), slot.captionText())};
}

void LayoutFile::restoreSlot(const RestoredSlot &values, Board &board, int k, const PictureRead &read)
{
    try {
        // The picture is taken from read only when restore calls this, which it does only for a
        // non-empty path.
        const auto picture = [&read] { return read.takePicture(); };
        board.restore(k, values.path, picture, values.caption);
    } catch (...) {
        ShowMessage(QString::fromUtf16(texts::NotFound).arg(values.path));
        // Reached after restore set the path and then threw, so that path is cleared; the caption
        // keeps its earlier text and shown state.
        board.slot(k).setPath({});
    }
}

} // namespace quiltora
