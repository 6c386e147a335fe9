// Shift-JIS conversion on arbitrary bytes and arbitrary UTF-16.
//
// Invariants:
// - decoding never fails and gives at most one UTF-16 unit per byte;
// - a cut at n bytes is the input's prefix of n bytes, or of n - 1 when byte n - 1 starts a
//   double-byte character, and cuts grow with n;
// - valid Shift-JIS (its decoding holds no U+FFFD) decodes to text that encodes again, and that
//   text comes back unchanged; the bytes it encodes to are a fixed point (codes the code page has
//   twice, as the NEC and IBM extensions do, come back as the one form the encoder picks);
// - text that encodes decodes to itself, but for characters with a second form, which must encode
//   to the same code as the form decoded in their place.

#include "check.h"
#include "platform/text/shiftjis.h"

#include <QString>

#include <algorithm>

using namespace quiltora;

namespace {

// Every length up to this is cut; beyond it the cost of each input would grow with its square.
constexpr qsizetype CutEveryLengthUpTo = 1024;

void checkCuts(QByteArrayView bytes)
{
    const qsizetype last = std::min(bytes.size(), CutEveryLengthUpTo);
    qsizetype previous = 0;
    for (qsizetype n = 0; n <= last + 1; ++n) {
        const QByteArray cut = cutShiftJis(bytes, n);
        FUZZ_CHECK(bytes.startsWith(cut));
        FUZZ_CHECK(cut.size() <= n);
        FUZZ_CHECK(cut.size() >= previous);
        if (n >= bytes.size())
            FUZZ_CHECK(cut.size() == bytes.size());
        else if (cut.size() < n)
            FUZZ_CHECK(cut.size() == n - 1 && isShiftJisLeadByte(uchar(bytes[n - 1])));
        previous = cut.size();
    }
    FUZZ_CHECK(cutShiftJis(bytes, -1).isEmpty());
}

void checkRoundTrip(QByteArrayView bytes)
{
    const QString text = fromShiftJis(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    if (text.contains(QChar(0xFFFD)))
        return;
    const std::optional<QByteArray> encoded = toShiftJis(text);
    FUZZ_CHECK(encoded.has_value());
    FUZZ_CHECK(encoded->size() == bytes.size());
    FUZZ_CHECK(fromShiftJis(*encoded) == text);
    FUZZ_CHECK(toShiftJis(fromShiftJis(*encoded)) == encoded);
}

void checkEncoding(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    const std::optional<QByteArray> encoded = toShiftJis(text);
    if (!encoded)
        return;
    const QString decoded = fromShiftJis(*encoded);
    FUZZ_CHECK(decoded.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (decoded[i] != text[i])
            FUZZ_CHECK(toShiftJis(text.sliced(i, 1)) == toShiftJis(decoded.sliced(i, 1)));
    }
    FUZZ_CHECK(toShiftJis(decoded) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkCuts(bytes);
    checkRoundTrip(bytes);
    checkEncoding(bytes);
    return 0;
}
