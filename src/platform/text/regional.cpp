/*
 * Builds RegionalSettings from the system locale's short date and time formats and prints DOS
 * times with them. tokenize() splits a Qt format into fields and literals; deriveDate() turns date
 * tokens into a pattern whose unquoted '/' stands for the separator, deriveTime() reads clock
 * flags, separator and AM/PM texts, and dateText() with dateTimeText() go the other way. Settings
 * are built on first use and kept until reloadRegionalSettings().
 */
#include "platform/text/regional.h"

#include "platform/text/texts.h"

#include <optional>
#include <vector>

namespace quiltora {

namespace {

struct Token {
    bool field = false;
    bool separator = false; // an unquoted "/" of a regional date pattern
    QString text;           // a field's letters, or the literal text with its quotes taken off
};

// Splits a pattern into runs of one field letter and the literal text between them. Quoting works the
// same way in Qt's formats and in the regional patterns: '...' is literal, '' stands for one quote.
std::vector<Token> tokenize(const QString &pattern, bool (*isField)(QChar), bool slashIsSeparator = false)
{
    std::vector<Token> tokens;
    // Consecutive literal characters, quoted or not, join one token; a new one starts after a
    // field or separator.
    auto literal = [&tokens](QChar ch) {
        if (tokens.empty() || tokens.back().field || tokens.back().separator)
            tokens.push_back(Token{});
        tokens.back().text += ch;
    };
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar ch = pattern[i];
        // Outside quotes '' is one literal quote; a lone quote opens a run that lasts to the next
        // single quote or the end of the pattern.
        if (ch == u'\'') {
            if (i + 1 < n && pattern[i + 1] == u'\'') {
                literal(u'\'');
                i += 2;
                continue;
            }
            for (++i; i < n; ++i) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < n && pattern[i + 1] == u'\'') {
                        literal(u'\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(pattern[i]);
            }
            continue;
        }
        if (slashIsSeparator && ch == u'/') {
            tokens.push_back(Token{false, true, {}});
            ++i;
            continue;
        }
        if (!isField(ch)) {
            literal(ch);
            ++i;
            continue;
        }
        // A field is a run of one letter, e.g. "dd.MM.yyyy" gives dd, ".", MM, ".", yyyy; A or a
        // followed by P or p, in either case, is one two-letter field.
        qsizetype end = i + 1;
        // Qt's AM/PM field is "A" or "a", optionally followed by "P" or "p"
        if ((ch == u'A' || ch == u'a') && end < n && (pattern[end] == u'P' || pattern[end] == u'p'))
            ++end;
        else
            while (end < n && pattern[end] == ch)
                ++end;
        tokens.push_back(Token{true, false, pattern.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool isDateField(QChar ch)
{
    return ch == u'y' || ch == u'M' || ch == u'd';
}

bool isTimeField(QChar ch)
{
    return ch == u'h' || ch == u'H' || ch == u'm' || ch == u's' || ch == u'z' || ch == u't' || ch == u'A' ||
           ch == u'a';
}

bool isDesignator(const Token &t)
{
    return t.field && (t.text[0] == u'A' || t.text[0] == u'a');
}

QString number(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QChar(u'0'));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

void deriveDate(const QString &qtFormat, RegionalSettings &s)
{
    const std::vector<Token> tokens = tokenize(qtFormat, isDateField);
    bool anyField = false;
    QString separator;
    for (size_t i = 0; i < tokens.size(); ++i) {
        anyField = anyField || tokens[i].field;
        // The separator is the first literal with tokens on both sides, so a leading or trailing
        // text is never taken for it.
        if (separator.isEmpty() && !tokens[i].field && i > 0 && i + 1 < tokens.size())
            separator = tokens[i].text;
    }
    if (!anyField)
        return;
    // Without such a literal the separator is "/"; each separator is written as '/' and every
    // other literal quoted, e.g. "dd.MM.yyyy" becomes "dd/MM/yyyy" with separator ".".
    s.dateSeparator = separator.isEmpty() ? QStringLiteral("/") : separator;
    QString pattern;
    for (const Token &t : tokens) {
        if (t.field)
            pattern += t.text;
        else if (t.text == separator)
            pattern += u'/';
        else
            pattern += quoted(t.text);
    }
    s.shortDatePattern = pattern;
}

void deriveTime(const QLocale &locale, const QString &qtFormat, RegionalSettings &s)
{
    const std::vector<Token> tokens = tokenize(qtFormat, isTimeField);
    std::optional<size_t> hour, designator;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!hour && tokens[i].field && (tokens[i].text[0] == u'h' || tokens[i].text[0] == u'H'))
            hour = i;
        if (!designator && isDesignator(tokens[i]))
            designator = i;
    }
    if (hour) {
        // hh or HH asks for a leading zero; a lone h or H does not.
        s.leadingZeroHours = tokens[*hour].text.size() >= 2;
        // Qt's "H" counts 0 to 23 even beside an AM/PM field
        s.twelveHourClock = designator && tokens[*hour].text[0] == u'h';
        // e.g. "h:mm AP" gives a twelve-hour clock, separator ":" and the designator after the
        // time.
        s.designatorBeforeTime = s.twelveHourClock && *designator < *hour;
        // Taken only from a literal directly between the hour and a minute field; otherwise the
        // default ":" stays.
        if (*hour + 2 < tokens.size() && !tokens[*hour + 1].field && tokens[*hour + 2].field &&
            tokens[*hour + 2].text[0] == u'm')
            s.timeSeparator = tokens[*hour + 1].text;
    }

    QString am = locale.amText(), pm = locale.pmText();
    if (designator) {
        const QString &field = tokens[*designator].text;
        // "AP" and "A" force capitals, "ap" and "a" small letters; a mixed field such as "Ap"
        // keeps the locale's own texts.
        const bool upper = field == u"AP" || field == u"A";
        const bool lower = field == u"ap" || field == u"a";
        if (upper) {
            am = am.toUpper();
            pm = pm.toUpper();
        } else if (lower) {
            am = am.toLower();
            pm = pm.toLower();
        }
    }
    // The locale's texts replace the defaults when at least one is non-empty, also when the format
    // has no designator field.
    if (!am.isEmpty() || !pm.isEmpty()) {
        s.amDesignator = am;
        s.pmDesignator = pm;
    }
}

QString dateText(const QString &pattern, const QString &separator, const CivilTime &c)
{
    QString out;
    // Each unquoted '/' prints the stored separator; a quoted one stays a literal slash.
    for (const Token &t : tokenize(pattern, isDateField, true)) {
        if (t.separator) {
            out += separator;
            continue;
        }
        if (!t.field) {
            out += t.text;
            continue;
        }
        const qsizetype count = t.text.size();
        switch (t.text[0].unicode()) {
        case u'y':
            // Three or more y's print four digits; y or yy print the year mod 100 padded to that
            // count, so a year ending 05 prints 05 or 5.
            out += count >= 3 ? number(c.year, 4) : number(c.year % 100, int(count));
            break;
        case u'M':
            out += number(c.month, count >= 2 ? 2 : 1);
            break;
        default:
            out += number(c.day, count >= 2 ? 2 : 1);
            break;
        }
    }
    return out;
}

} // namespace

RegionalSettings defaultRegionalSettings()
{
    RegionalSettings s;
    s.shortDatePattern = QStringLiteral("yyyy/MM/dd");
    s.dateSeparator = QStringLiteral("/");
    s.timeSeparator = QStringLiteral(":");
    s.leadingZeroHours = false;
    s.twelveHourClock = false;
    s.amDesignator = QString::fromUtf16(texts::Am);
    s.pmDesignator = QString::fromUtf16(texts::Pm);
    s.designatorBeforeTime = false;
    return s;
}

RegionalSettings regionalSettingsFromLocale(const QLocale &locale)
{
    RegionalSettings s = defaultRegionalSettings();
    // The C locale keeps the defaults.
    if (locale.language() == QLocale::C)
        return s;
    deriveDate(locale.dateFormat(QLocale::ShortFormat), s);
    deriveTime(locale, locale.timeFormat(QLocale::ShortFormat), s);
    return s;
}

namespace {
std::optional<RegionalSettings> &cachedSettings()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}
} // namespace

const RegionalSettings &currentRegionalSettings()
{
    std::optional<RegionalSettings> &settings = cachedSettings();
    // Built from the system locale on the first call only; later calls get the kept value until
    // reloadRegionalSettings() replaces it.
    if (!settings)
        settings = regionalSettingsFromLocale(QLocale::system());
    return *settings;
}

void reloadRegionalSettings()
{
    cachedSettings() = regionalSettingsFromLocale(QLocale::system());
}

QString dateTimeText(const RegionalSettings &s, DosDateTime dos)
{
    const CivilTime c = fromDosDateTime(dos);
    QString text = dateText(s.shortDatePattern, s.dateSeparator, c);
    // Exactly midnight prints the date alone.
    if (c.hour == 0 && c.minute == 0 && c.second == 0)
        return text;

    // Twelve-hour hours run 12, 1 to 11: hour 0 prints 12 and hour 13 prints 1; minutes and
    // seconds always take two digits.
    const int hour = s.twelveHourClock ? (c.hour % 12 == 0 ? 12 : c.hour % 12) : c.hour;
    QString time = number(hour, s.leadingZeroHours ? 2 : 1) + s.timeSeparator + number(c.minute, 2) +
                   s.timeSeparator + number(c.second, 2);
    if (s.twelveHourClock) {
        // Hours 0 to 11 take the AM text; an empty designator adds nothing, not even its space.
        const QString &designator = c.hour < 12 ? s.amDesignator : s.pmDesignator;
        if (!designator.isEmpty())
            time = s.designatorBeforeTime ? designator + u' ' + time : time + u' ' + designator;
    }
    return text + u' ' + time;
}

} // namespace quiltora
