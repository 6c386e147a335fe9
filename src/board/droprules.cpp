#include "board/droprules.h"

#include "board/arrangement.h"
#include "platform/text/shiftjis.h"

namespace quiltora {

std::optional<QString> cutToShiftJisBytes(const QString &path, qsizetype maxBytes)
{
    const auto whole = toShiftJis(path);
    if (!whole)
        return std::nullopt;
    if (whole->size() <= maxBytes)
        return path;
    // Characters are one or two bytes each; walk them to find where the cut falls.
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < path.size()) {
        const qsizetype length = path[i].isHighSurrogate() ? 2 : 1;
        const qsizetype charBytes = toShiftJis(QStringView(path).mid(i, length))->size();
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        i += length;
    }
    return path.left(i);
}

std::optional<int> slotNamed(const QString &targetSlot)
{
    // plain ASCII digits without a leading zero, as QString::number writes a slot's number
    if (targetSlot.isEmpty() || targetSlot.size() > 4 || targetSlot[0] == u'0')
        return std::nullopt;
    int k = 0;
    for (const QChar c : targetSlot) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        k = k * 10 + (c.unicode() - u'0');
    }
    if (k > slotCount())
        return std::nullopt;
    return k;
}

} // namespace quiltora
