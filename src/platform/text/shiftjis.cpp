#include "platform/text/shiftjis.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <sys/stat.h>

namespace quiltora {

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char Utf16[] = "UTF-16LE";
#else
constexpr char Utf16[] = "UTF-16BE";
#endif
constexpr char CodePage[] = "CP932";
constexpr char16_t Replacement = u'\uFFFD';

class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// The second form of each code that stands for two characters, and the form the code page decodes to.
struct Alias {
    char16_t other;
    char16_t decoded;
};
constexpr Alias Aliases[] = {
    {u'\u301C', u'\uFF5E'}, // wave dash, fullwidth tilde
    {u'\u2016', u'\u2225'}, // double vertical line, parallel to
    {u'\u2212', u'\uFF0D'}, // minus sign, fullwidth hyphen-minus
    {u'\u2014', u'\u2015'}, // em dash, horizontal bar
    {u'\u00A2', u'\uFFE0'}, // cent sign
    {u'\u00A3', u'\uFFE1'}, // pound sign
    {u'\u00AC', u'\uFFE2'}, // not sign
    {u'\u00A5', u'\\'},     // yen sign
    {u'\u203E', u'~'},      // overline
};

char16_t decodedForm(char16_t c)
{
    for (const Alias &a : Aliases)
        if (a.other == c)
            return a.decoded;
    return c;
}

bool hasTwoForms(char16_t decoded)
{
    for (const Alias &a : Aliases)
        if (a.decoded == decoded)
            return true;
    return false;
}

QString decodedForms(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(decodedForm(text[i].unicode()));
    return out;
}

bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The entry of folder whose name is component in one of its forms; the plain form when none is.
QString existingForm(const QString &folder, const QString &component, bool &found)
{
    const QString plain = folder.isEmpty() ? component : folder + component;
    if (lexists(plain)) {
        found = true;
        return component;
    }
    // Listing the folder once keeps the cost linear whatever the number of two-form characters.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.size() == component.size() && decodedForms(entry) == component) {
            found = true;
            return entry;
        }
    }
    found = false;
    return component;
}

} // namespace

bool isShiftJisLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

QByteArray cutShiftJis(QByteArrayView bytes, qsizetype maxBytes)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype step =
            isShiftJisLeadByte(static_cast<unsigned char>(bytes[end])) && end + 1 < bytes.size() ? 2 : 1;
        if (end + step > maxBytes)
            break;
        end += step;
    }
    return bytes.first(end).toByteArray();
}

QString fromShiftJis(QByteArrayView bytes)
{
    // Every byte gives at most one UTF-16 unit: the code page has nothing beyond the BMP.
    QString out(bytes.size(), Qt::Uninitialized);
    const Iconv cd(Utf16, CodePage);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *put = reinterpret_cast<char *>(out.data());
    size_t putLeft = size_t(out.size()) * sizeof(char16_t);

    auto replace = [&] {
        const char16_t r = Replacement;
        memcpy(put, &r, sizeof r);
        put += sizeof r;
        putLeft -= sizeof r;
        ++in;
        --inLeft;
    };
    while (inLeft > 0) {
        if (!cd.valid()) {
            if (static_cast<unsigned char>(*in) < 0x80) {
                const char16_t c = char16_t(static_cast<unsigned char>(*in));
                memcpy(put, &c, sizeof c);
                put += sizeof c;
                putLeft -= sizeof c;
                ++in;
                --inLeft;
            } else {
                replace();
            }
            continue;
        }
        if (iconv(cd.get(), &in, &inLeft, &put, &putLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // no room, which cannot happen; what was decoded stands
        replace();
    }
    out.truncate((put - reinterpret_cast<char *>(out.data())) / qsizetype(sizeof(char16_t)));
    return out;
}

std::optional<QByteArray> toShiftJis(QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const Iconv cd(CodePage, Utf16);
    if (!cd.valid())
        return std::nullopt;
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.data()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char *put = out.data();
    size_t putLeft = size_t(out.size());
    if (iconv(cd.get(), &in, &inLeft, &put, &putLeft) == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(put - out.data());
    // iconv silently drops some characters (language tags) and maps others to look-alikes; only
    // what comes back as itself, or as its other form, is held.
    if (fromShiftJis(out) != decodedForms(text))
        return std::nullopt;
    return out;
}

QString fromShiftJisAsPath(QByteArrayView bytes)
{
    const QString plain = fromShiftJis(bytes);
    if (std::none_of(plain.cbegin(), plain.cend(), [](QChar c) { return hasTwoForms(c.unicode()); }))
        return plain;

    const QStringList components = plain.split(u'/');
    QString resolved;
    bool exists = true; // once a component is missing, nothing below it can exist
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString &component = components[i];
        if (exists && std::any_of(component.cbegin(), component.cend(),
                                  [](QChar c) { return hasTwoForms(c.unicode()); }))
            resolved += existingForm(resolved, component, exists);
        else
            resolved += component;
        if (i + 1 < components.size())
            resolved += u'/';
    }
    return resolved;
}

} // namespace quiltora
