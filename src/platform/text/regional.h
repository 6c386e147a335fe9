#pragma once

#include "platform/text/civiltime.h"

#include <QLocale>
#include <QString>

namespace quiltora {

/// The user's date and time settings, in the form the date and time text needs them.
struct RegionalSettings {
    /// Pattern letters y, M, d; '...' quotes literal text; each unquoted "/" stands for dateSeparator.
    QString shortDatePattern;
    QString dateSeparator;
    QString timeSeparator;
    bool leadingZeroHours = false;
    bool twelveHourClock = false;
    QString amDesignator, pmDesignator;
    bool designatorBeforeTime = false;
    friend bool operator==(const RegionalSettings &, const RegionalSettings &) = default;
};

/// yyyy/MM/dd with "/" and ":", a 24-hour clock without leading zero, "午前"/"午後" after the time.
RegionalSettings defaultRegionalSettings();

/// From the locale's short date and short time formats; the C locale gives the defaults.
RegionalSettings regionalSettingsFromLocale(const QLocale &locale);

/// The system locale's settings, read at first use and kept until reloadRegionalSettings().
const RegionalSettings &currentRegionalSettings();
void reloadRegionalSettings();

/// The caption of a photo: the short date, then, unless the time is 00:00:00, a blank and the long time.
/// MMM and longer, ddd and longer show as two-digit numbers; no month or day names are used.
QString dateTimeText(const RegionalSettings &settings, DosDateTime dos);

} // namespace quiltora
