// Private-profile reading and writing on arbitrary INI bytes, with names and a value from the input.
//
// Invariants:
// - a read gives at most ProfileValueMaxBytes bytes of one line, without the blanks around it;
// - for names the program can write (printable ASCII, no blanks around them, no "=" in a key nor
//   a "[" or ";" before it, no "]" in a section) and a value of one line: after the write the key
//   reads back the written value, blanks around it dropped and cut like any read; every other
//   key reads as before; writing the same value again changes nothing.

#include "check.h"
#include "platform/files/profile.h"
#include "platform/text/shiftjis.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

using namespace quiltora;

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmedBlanks(QByteArray bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

bool printableName(const QByteArray &name)
{
    for (char c : name)
        if (c < 0x20 || c > 0x7e)
            return false;
    return name.isEmpty() || (name.front() != ' ' && name.back() != ' ');
}

bool writableSection(const QByteArray &section)
{
    return printableName(section) && !section.contains(']');
}

bool writableKey(const QByteArray &key)
{
    return printableName(key) && !key.contains('=') && !key.startsWith('[') && !key.startsWith(';');
}

bool oneLine(const QByteArray &value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

void checkRead(const QByteArray &content, const QByteArray &section, const QByteArray &key)
{
    const std::optional<QByteArray> value = profileRead(content, section, key);
    if (!value)
        return;
    FUZZ_CHECK(value->size() <= ProfileValueMaxBytes);
    FUZZ_CHECK(!value->contains('\n'));
    FUZZ_CHECK(value->isEmpty() || !isBlank(value->front()));
    // a cut value can end in a blank that stood inside the line
    if (value->size() < ProfileValueMaxBytes - 1)
        FUZZ_CHECK(value->isEmpty() || !isBlank(value->back()));
}

QByteArray fromString(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray section = fromString(input.ConsumeRandomLengthString(40));
    const QByteArray key = fromString(input.ConsumeRandomLengthString(40));
    const QByteArray value = fromString(input.ConsumeRandomLengthString(2100));
    const QByteArray otherSection = fromString(input.ConsumeRandomLengthString(40));
    const QByteArray otherKey = fromString(input.ConsumeRandomLengthString(40));
    const QByteArray content = fromString(input.ConsumeRemainingBytesAsString());

    checkRead(content, section, key);
    checkRead(content, otherSection, otherKey);

    const QByteArray written = profileWrite(content, section, key, value);
    checkRead(written, section, key);
    if (!writableSection(section) || !writableKey(key) || !oneLine(value))
        return 0;

    FUZZ_CHECK(profileRead(written, section, key) == cutShiftJis(trimmedBlanks(value), ProfileValueMaxBytes));
    const bool sameEntry = section.compare(otherSection, Qt::CaseInsensitive) == 0 &&
                           key.compare(otherKey, Qt::CaseInsensitive) == 0;
    if (!sameEntry)
        FUZZ_CHECK(profileRead(written, otherSection, otherKey) ==
                   profileRead(content, otherSection, otherKey));
    if (trimmedBlanks(value) == value)
        FUZZ_CHECK(profileWrite(written, section, key, value) == written);
    return 0;
}
