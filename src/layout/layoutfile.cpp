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

std::optional<Arrangement> arrangementForCode(const QString &code)
{
    for (const ArrangementGeometry &g : arrangements())
        if (code == QLatin1String(g.code.data(), qsizetype(g.code.size())))
            return g.arrangement;
    return std::nullopt;
}

QString codeOf(Arrangement arrangement)
{
    const std::string_view code = geometryOf(arrangement).code;
    return QString::fromLatin1(code.data(), qsizetype(code.size()));
}

QString resolveStoredPath(const QString &stored, const QString &layoutFile)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QDir::cleanPath(QFileInfo(layoutFile).absoluteDir().filePath(stored));
}

void LayoutFile::save(std::optional<Arrangement> arrangement, const std::vector<Slot> &board)
{
    const QString section = QString::fromUtf16(LayoutSection);
    if (arrangement)
        ini_.WriteString(section, QString::fromUtf16(LayoutKey), codeOf(*arrangement));
    for (int k = 1; k <= int(board.size()); ++k) {
        ini_.WriteString(section, pathKey(k), board[size_t(k - 1)].path());
        ini_.WriteString(section, captionKey(k), board[size_t(k - 1)].captionText());
    }
    // All values land on disk together, or none do.
    ini_.UpdateFile();
}

std::optional<Arrangement> LayoutFile::arrangement() const
{
    return arrangementForCode(
        ini_.ReadString(QString::fromUtf16(LayoutSection), QString::fromUtf16(LayoutKey), {}));
}

LayoutFile::RestoredSlot LayoutFile::restoredValues(int k, const Slot &slot) const
{
    const QString section = QString::fromUtf16(LayoutSection);
    return {resolveStoredPath(ini_.ReadString(section, pathKey(k), slot.path()), ini_.FileName()),
            ini_.ReadString(section, captionKey(k), slot.captionText())};
}

void LayoutFile::restoreSlot(const RestoredSlot &values, Slot slot, const PictureRead &read)
{
    try {
        slot.setPath(values.path);
        if (!slot.path().isEmpty())
            slot.setPicture(read.takePicture());
        slot.setCaptionText(values.caption);
        slot.showCaption(!slot.captionText().isEmpty());
    } catch (...) {
        ShowMessage(QString::fromUtf16(texts::NotFound).arg(slot.path()));
        slot.setPath({});
    }
}

} // namespace quiltora
