#include "platform/files/profile.h"

#include "platform/files/files.h"
#include "platform/text/failure.h"
#include "platform/text/shiftjis.h"
#include "platform/text/texts.h"

#include <QFile>
#include <QList>

namespace quiltora {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its line end.
struct Line {
    enum Kind { Other, Header, Entry };
    qsizetype begin = 0;
    qsizetype contentEnd = 0;
    qsizetype end = 0;
    Kind kind = Other;
    qsizetype nameBegin = 0; // section name of a header, key of an entry
    qsizetype nameEnd = 0;
    qsizetype valueBegin = 0; // value of an entry, blanks around it excluded
    qsizetype valueEnd = 0;
};

qsizetype skipBlanks(QByteArrayView c, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(c[from]))
        ++from;
    return from;
}

qsizetype dropBlanks(QByteArrayView c, qsizetype from, qsizetype to)
{
    while (to > from && isBlank(c[to - 1]))
        --to;
    return to;
}

Line parseLine(QByteArrayView c, qsizetype begin)
{
    Line line;
    line.begin = begin;
    const qsizetype newline = c.indexOf('\n', begin);
    line.end = newline < 0 ? c.size() : newline + 1;
    line.contentEnd = newline < 0 ? c.size() : newline;
    if (line.contentEnd > begin && c[line.contentEnd - 1] == '\r')
        --line.contentEnd;

    const qsizetype first = skipBlanks(c, begin, line.contentEnd);
    if (first == line.contentEnd || c[first] == ';')
        return line;
    if (c[first] == '[') {
        // "]" can be the second byte of a double-byte character, so the name is walked character-wise
        qsizetype i = first + 1;
        while (i < line.contentEnd && c[i] != ']')
            i += isShiftJisLeadByte(static_cast<unsigned char>(c[i])) && i + 1 < line.contentEnd ? 2 : 1;
        line.kind = Line::Header;
        line.nameBegin = skipBlanks(c, first + 1, i);
        line.nameEnd = dropBlanks(c, line.nameBegin, i);
        return line;
    }
    // "=" is never the second byte of a double-byte character
    const qsizetype equals = c.sliced(0, line.contentEnd).indexOf('=', first);
    if (equals < 0)
        return line;
    line.kind = Line::Entry;
    line.nameBegin = first;
    line.nameEnd = dropBlanks(c, first, equals);
    // Quotes around a value are kept: a path or caption that starts and ends with one stays whole.
    line.valueBegin = skipBlanks(c, equals + 1, line.contentEnd);
    line.valueEnd = dropBlanks(c, line.valueBegin, line.contentEnd);
    return line;
}

QList<Line> parse(QByteArrayView c)
{
    QList<Line> lines;
    for (qsizetype at = 0; at < c.size(); at = lines.back().end)
        lines.append(parseLine(c, at));
    return lines;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII letters match in either case; the bytes of a double-byte character only as they are.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

QByteArrayView nameOf(QByteArrayView c, const Line &line)
{
    return c.sliced(line.nameBegin, line.nameEnd - line.nameBegin);
}

struct Found {
    qsizetype header = -1; // index of the section's header line
    qsizetype sectionEnd = -1;
    qsizetype entry = -1; // index of the key's line
    qsizetype lastEntry = -1;
};

Found find(QByteArrayView c, const QList<Line> &lines, QByteArrayView section, QByteArrayView key)
{
    Found f;
    const qsizetype count = lines.size();
    for (qsizetype i = 0; i < count && f.header < 0; ++i)
        if (lines[i].kind == Line::Header && sameName(nameOf(c, lines[i]), section))
            f.header = i;
    if (f.header < 0)
        return f;
    qsizetype i = f.header + 1;
    for (; i < count && lines[i].kind != Line::Header; ++i) {
        if (lines[i].kind != Line::Entry)
            continue;
        f.lastEntry = i;
        if (f.entry < 0 && sameName(nameOf(c, lines[i]), key))
            f.entry = i;
    }
    f.sectionEnd = i;
    return f;
}

// What closes the last line of c when it has no line end of its own.
QByteArray closingLineEnd(QByteArrayView c)
{
    if (c.isEmpty() || c.endsWith('\n'))
        return {};
    return c.endsWith('\r') ? QByteArray("\n") : QByteArray("\r\n");
}

} // namespace

std::optional<QByteArray> profileRead(QByteArrayView content, QByteArrayView section, QByteArrayView key)
{
    const QList<Line> lines = parse(content);
    const Found f = find(content, lines, section, key);
    if (f.entry < 0)
        return std::nullopt;
    const Line &line = lines[f.entry];
    QByteArrayView value = content.sliced(line.valueBegin, line.valueEnd - line.valueBegin);
    // the profile functions hand back a C string: a value ends at its first zero, and blanks
    // before that end are no part of it either
    if (const qsizetype zero = value.indexOf('\0'); zero >= 0)
        value = value.first(dropBlanks(value, 0, zero));
    return cutShiftJis(value, ProfileValueMaxBytes);
}

QByteArray profileWrite(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                        QByteArrayView value)
{
    const QList<Line> lines = parse(content);
    const Found f = find(content, lines, section, key);
    QByteArray out = content.toByteArray();

    if (f.header < 0) {
        out += closingLineEnd(content);
        out += '[' + section.toByteArray() + "]\r\n" + key.toByteArray() + '=' + value.toByteArray() + "\r\n";
        return out;
    }
    if (f.entry >= 0) {
        const Line &line = lines[f.entry];
        out.replace(line.valueBegin, line.valueEnd - line.valueBegin, value.toByteArray());
        return out;
    }
    // After the last entry, so trailing comments and blank lines stay with whatever follows them.
    const Line &after = lines[f.lastEntry >= 0 ? f.lastEntry : f.header];
    QByteArray lineEnd = content.sliced(after.contentEnd, after.end - after.contentEnd).toByteArray();
    QByteArray insert;
    if (!lineEnd.endsWith('\n')) {
        insert = closingLineEnd(content); // the last line of the file
        lineEnd = "\r\n";
    }
    insert += key.toByteArray() + '=' + value.toByteArray() + lineEnd;
    out.insert(after.end, insert);
    return out;
}

TIniFile::TIniFile(QString path) : path_(std::move(path)) {}

void TIniFile::load() const
{
    if (loaded_)
        return;
    loaded_ = true;
    const SmallFile file = readSmallFile(QFile::encodeName(path_), MaxFileBytes);
    switch (file.status) {
    case SmallFile::Read:
        content_ = file.data;
        readable_ = true;
        // a zero byte says this is no text file (a photo, say): leave it whole
        writable_ = !content_.contains('\0');
        break;
    case SmallFile::Missing:
        readable_ = true;
        writable_ = true;
        break;
    case SmallFile::Refused:
        break;
    }
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QByteArray> s = toShiftJis(section);
    const std::optional<QByteArray> k = toShiftJis(key);
    if (!s || !k)
        return defaultValue;
    load();
    if (!readable_)
        return defaultValue;
    const std::optional<QByteArray> value = profileRead(content_, *s, *k);
    return value ? fromShiftJisAsPath(*value) : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    auto encode = [&value](const QString &text) {
        std::optional<QByteArray> bytes = toShiftJis(text);
        // a line break or a zero would end the line, and the rest of the value would be lost
        if (!bytes || bytes->contains('\r') || bytes->contains('\n') || bytes->contains('\0'))
            throw Exception(QString::fromUtf16(texts::ValueNotShiftJis).arg(value));
        return *bytes;
    };
    const QByteArray v = encode(value);
    const QByteArray s = encode(section);
    const QByteArray k = encode(key);
    load();
    if (writable_)
        content_ = profileWrite(content_, s, k, v);
    pending_ = true;
}

void TIniFile::UpdateFile()
{
    if (!pending_)
        return;
    if (!writable_ || !replaceFileContents(path_, content_))
        throw Exception(QString::fromUtf16(texts::CannotWriteTo).arg(path_));
    pending_ = false;
}

} // namespace quiltora
