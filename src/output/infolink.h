#pragma once

#include <QByteArray>

namespace quiltora {

/// The executable's file name without its folder and without its last extension, as bytes.
QByteArray programBaseName(const QByteArray &executablePath);

/// The information page of the program called baseName; the name goes in as it is, unescaped.
QByteArray informationAddress(const QByteArray &baseName);

} // namespace quiltora
