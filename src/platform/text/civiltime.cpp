/*
 * Converts between Unix seconds, proleptic Gregorian dates and the packed DOS date and time,
 * counting years from March so each shifted year ends with its leap day; utcOffsetAt gives the
 * local zone's offset.
 */
#include "platform/text/civiltime.h"

#include <ctime>

namespace quiltora {

namespace {

// Rounds toward negative infinity where / truncates: floorDiv(-1, 86400) is -1, so one second
// before the epoch falls on the day before at 23:59:59.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to a civil date, counted in 400-year eras of 146097 days each.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    // January and February count as months 10 and 11 of the year before, so doy runs from March 1
    // as 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

} // namespace

qint64 utcOffsetAt(qint64 unixSeconds)
{
    // glibc's localtime_r does not look at TZ again by itself.
    ::tzset();
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local = {};
    // An instant localtime_r cannot convert gives offset 0.
    if (!::localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

qint64 utcOffsetNow()
{
    return utcOffsetAt(static_cast<qint64>(::time(nullptr)));
}

CivilTime civilFromUnix(qint64 seconds)
{
    const qint64 days = floorDiv(seconds, 86400);
    const qint64 secondOfDay = seconds - days * 86400;

    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Undoes doe = 365 * yoe plus leap days; the corrections keep the era's last day, doe 146096,
    // in year 399.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back up one year, undoing the March start.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));

    return CivilTime{year,
                     month,
                     day,
                     static_cast<int>(secondOfDay / 3600),
                     static_cast<int>(secondOfDay / 60 % 60),
                     static_cast<int>(secondOfDay % 60)};
}

qint64 unixFromCivil(const CivilTime &c)
{
    return daysFromCivil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

std::optional<DosDateTime> toDosDateTime(const CivilTime &c)
{
    if (c.year < 1980 || c.year > 2107 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
        c.second < 0 || c.second > 59)
        return std::nullopt;
    DosDateTime dos;
    dos.date = static_cast<quint16>((c.year - 1980) << 9 | c.month << 5 | c.day);
    // Worked: 13:45:31 packs as 13<<11 | 45<<5 | 15 = 28079, and reads back as 13:45:30.
    dos.time = static_cast<quint16>(c.hour << 11 | c.minute << 5 | c.second / 2);
    return dos;
}

CivilTime fromDosDateTime(DosDateTime dos)
{
    // Fields come back as stored, with no range check; seconds are always even.
    return CivilTime{1980 + (dos.date >> 9), (dos.date >> 5) & 0x0f, dos.date & 0x1f,
                     dos.time >> 11,         (dos.time >> 5) & 0x3f, (dos.time & 0x1f) * 2};
}

} // namespace quiltora
