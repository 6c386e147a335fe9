#pragma once

#include "board/arrangement.h"

#include <QString>
#include <optional>

namespace quiltora {

/// The one section of a layout file and its keys.
inline constexpr char16_t LayoutSection[] = u"SET";
inline constexpr char16_t LayoutKey[] = u"Layout";
QString pathKey(int slot);    // "Image1_FilePath" ... "Image6_FilePath"
QString captionKey(int slot); // "Image1_Caption" ... "Image6_Caption"

/// The arrangement a stored code names, compared exactly ("2x2Y" names none).
std::optional<Arrangement> arrangementForCode(const QString &code);
QString codeOf(Arrangement arrangement);

/// A stored path as the program opens it: a relative one is taken from the layout file's folder.
QString resolveStoredPath(const QString &stored, const QString &layoutFile);

} // namespace quiltora
