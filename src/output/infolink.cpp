#include "output/infolink.h"

namespace quiltora {

QString programBaseName(const QString &executablePath)
{
    const QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString informationAddress(const QString &baseName)
{
    return QStringLiteral("http://" QUILTORA_INFO_HOST "/info.php?pf=w&sn=") + baseName;
}

} // namespace quiltora
