#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace quiltora {

/// The longest dropped path kept, in bytes of its Shift-JIS form.
inline constexpr qsizetype DroppedPathMaxBytes = 259;

/// The longest start of path whose Shift-JIS form has at most maxBytes bytes, never ending inside
/// a character; nullopt when Shift-JIS cannot hold the path.
std::optional<QString> cutToShiftJisBytes(const QString &path, qsizetype maxBytes);

/// A slot's number in decimal ("1", "2", ...) names that slot of the board; any other text names none.
std::optional<int> slotNamed(const QString &targetSlot);

} // namespace quiltora
