#pragma once

#include "board/arrangement.h"
#include "board/board.h"
#include "platform/files/profile.h"
#include "platform/pictures/pictureloader.h"

#include <QString>
#include <optional>
#include <vector>

namespace quiltora {

namespace texts {
/// A slot whose photo a layout names cannot be shown; %1 is the path.
inline constexpr char16_t NotFound[] = u"%1 が見つかりませんでした.";
} // namespace texts

/// The one section of a layout file and its keys.
inline constexpr char16_t LayoutSection[] = u"SET";
inline constexpr char16_t LayoutKey[] = u"Layout";
QString pathKey(int slot);    // "Image1_FilePath", "Image2_FilePath", ...
QString captionKey(int slot); // "Image1_Caption", "Image2_Caption", ...

/// The arrangement a stored code names, compared exactly ("2x2Y" names none).
const Arrangement *arrangementForCode(const QString &code);
QString codeOf(const Arrangement &arrangement);

/// A stored path as the program opens it: a relative one is taken from the layout file's folder.
QString resolveStoredPath(const QString &stored, const QString &layoutFile);

/// A layout file for one command: what the save writes and the load reads back, in section SET.
class LayoutFile {
public:
    explicit LayoutFile(const QString &path) : ini_(path) {}

    /// Writes the arrangement's code (when one is down) and, for each slot of the board in order, its
    /// path and caption text; then the file is replaced at once, every value or none. Throws
    /// Exception("%s に書き込めません") or, for a value a layout file cannot hold, ValueNotShiftJis.
    void save(const Arrangement *arrangement, const Board &board);

    /// The arrangement stored, when its code is one of the table's, compared byte for byte.
    const Arrangement *arrangement() const;

    /// Slot k's values as its restore step reads them, each with the slot's own as default; the
    /// path as the program opens it.
    struct RestoredSlot {
        QString path;
        QString caption;
    };
    RestoredSlot restoredValues(int k, const Slot &slot) const;

    /// Slot k's restore step once its picture has been read (read is not looked at for an empty
    /// path): its path and picture, then its caption text and shown state. A failed read ends the
    /// step: the message "<path> が見つかりませんでした." is shown, then the slot's path is emptied.
    static void restoreSlot(const RestoredSlot &values, Board &board, int k, const PictureRead &read);

private:
    TIniFile ini_;
};

} // namespace quiltora
