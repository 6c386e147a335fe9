#pragma once

#include <QString>

class QWidget;

namespace quiltora {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

/// Opens a file or address with the desktop's default program (xdg-open) and returns at once:
/// nothing is waited for, nothing shown, no outcome reported. The operation "open" (in any letter
/// case) or an empty one opens; any other does nothing. The address goes over exactly as given.
/// A directory, when given, is the opener's working folder; the owner, the parameters and the show
/// command have no counterpart in xdg-open.
void ShellExecute(QWidget *owner, const QString &operation, const QString &file, const QString &parameters,
                  const QString &directory, int showCommand);

} // namespace quiltora
