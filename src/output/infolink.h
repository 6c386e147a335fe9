#pragma once

#include <QString>

namespace quiltora {

/// The executable's file name without its folder and without its last extension.
QString programBaseName(const QString &executablePath);

/// The information page of the program called baseName; the name goes in as it is, unescaped.
QString informationAddress(const QString &baseName);

} // namespace quiltora
