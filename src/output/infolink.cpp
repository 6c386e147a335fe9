/*
 * Turns an executable path into its bare name and appends it, unescaped, to the information page
 * address, whose host is fixed at build time.
 */
#include "output/infolink.h"

namespace quiltora {

QByteArray programBaseName(const QByteArray &executablePath)
{
    const QByteArray name = executablePath.mid(executablePath.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

QByteArray informationAddress(const QByteArray &baseName)
{
    return QByteArrayLiteral("http://" QUILTORA_INFO_HOST "/info.php?pf=w&sn=") + baseName;
}

} // namespace quiltora
