#include "platform/shell.h"

#include <QProcess>

namespace quiltora {

void ShellExecute(QWidget *owner, const QString &operation, const QString &file, const QString &parameters,
                  const QString &directory, int showCommand)
{
    Q_UNUSED(owner);
    Q_UNUSED(parameters);
    Q_UNUSED(showCommand);
    if (!operation.isEmpty() && operation.compare(u"open", Qt::CaseInsensitive) != 0)
        return;
    QProcess::startDetached(QStringLiteral("xdg-open"), {file}, directory);
}

} // namespace quiltora
