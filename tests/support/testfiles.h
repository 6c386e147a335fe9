#pragma once

#include <QByteArray>
#include <QString>

namespace quiltora::test {

/// Writes bytes to path; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

/// The whole content of path, or "<unreadable>" (which no expected content equals) when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace quiltora::test
