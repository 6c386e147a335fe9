/*
 * Adds a final full stop unless the text ends at or below '.'.
 */
#include "platform/text/failure.h"

namespace quiltora {

QString failureBoxText(const QString &message)
{
    if (message.isEmpty() || message.back() <= QChar(u'.'))
        return message;
    return message + u'.';
}

} // namespace quiltora
