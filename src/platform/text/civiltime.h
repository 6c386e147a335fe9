#pragma once

#include <QtGlobal>
#include <optional>

namespace quiltora {

/// A local time in the DOS form: date = (year - 1980) << 9 | month << 5 | day,
/// time = hour << 11 | minute << 5 | second / 2.
struct DosDateTime {
    quint16 date = 0;
    quint16 time = 0;
    friend bool operator==(const DosDateTime &, const DosDateTime &) = default;
};

/// A date and time of the proleptic Gregorian calendar, without a zone.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    friend bool operator==(const CivilTime &, const CivilTime &) = default;
};

/// Seconds east of UTC in force at the given instant, by the process's time zone (TZ is read again).
qint64 utcOffsetAt(qint64 unixSeconds);

/// Seconds east of UTC in force at this moment (the daylight-saving state of now).
qint64 utcOffsetNow();

CivilTime civilFromUnix(qint64 seconds);
qint64 unixFromCivil(const CivilTime &civil);

/// nullopt outside 1980-01-01 00:00:00 .. 2107-12-31 23:59:59 or for fields that name no real time;
/// an odd second is rounded down.
std::optional<DosDateTime> toDosDateTime(const CivilTime &civil);

CivilTime fromDosDateTime(DosDateTime dos);

} // namespace quiltora
