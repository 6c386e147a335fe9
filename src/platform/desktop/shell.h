#pragma once

#include <QByteArray>
#include <QString>

namespace quiltora {

/// Opens a file or address with the desktop's default program (xdg-open) and returns at once:
/// nothing is waited for, nothing shown, no outcome reported. The operation "open" (in any letter
/// case) or an empty one opens; any other does nothing. The address goes over byte for byte as
/// given. Where and how the opened program shows itself is the desktop's choice; activationToken,
/// when given, lets it come to the front on a Wayland desktop.
void ShellExecute(const QString &operation, const QByteArray &file, const QByteArray &activationToken = {});

/// The program's own full path as the system reports it, its bytes as they are on disk; after the
/// file was replaced or removed, the path it was started from.
QByteArray ExecutableFile();

} // namespace quiltora
