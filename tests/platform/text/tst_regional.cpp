#include "platform/text/regional.h"

#include <QtTest>

using quiltora::CivilTime;
using quiltora::RegionalSettings;
using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH need these types registered as metatypes before the data table can
// carry them.
Q_DECLARE_METATYPE(RegionalSettings)
Q_DECLARE_METATYPE(CivilTime)

namespace {

// Only the pattern, the two separators and the hour padding differ from the defaults; the clock
// stays on the default 24-hour setting.
RegionalSettings settings(QString pattern, QString dateSeparator, QString timeSeparator,
                          bool leadingZeroHours = false)
{
    RegionalSettings s = quiltora::defaultRegionalSettings();
    s.shortDatePattern = std::move(pattern);
    s.dateSeparator = std::move(dateSeparator);
    s.timeSeparator = std::move(timeSeparator);
    s.leadingZeroHours = leadingZeroHours;
    return s;
}

// Builds 12-hour settings; before chooses whether the designator precedes the time, as in the
// Japanese row.
RegionalSettings twelveHour(QString am, QString pm, bool before)
{
    RegionalSettings s = quiltora::defaultRegionalSettings();
    s.twelveHourClock = true;
    s.amDesignator = std::move(am);
    s.pmDesignator = std::move(pm);
    s.designatorBeforeTime = before;
    return s;
}

} // namespace

class TestRegional : public QObject {
    Q_OBJECT
private slots:
    void dateTimeText_data()
    {
        QTest::addColumn<RegionalSettings>("settings");
        QTest::addColumn<CivilTime>("local");
        QTest::addColumn<QString>("text");
        const RegionalSettings plain = quiltora::defaultRegionalSettings();
        const RegionalSettings english = twelveHour("AM", "PM", false);
        const RegionalSettings japanese = twelveHour("午前", "午後", true);

        // The DOS format stores seconds halved, so 9 seconds comes back as 8: 9 / 2 = 4, shown as
        // 4 * 2 = 8.
        QTest::newRow("example") << plain << CivilTime{2011, 2, 24, 9, 5, 9} << "2011/02/24 9:05:08";
        // A time of exactly 00:00:00 prints the date alone; one second after midnight halves to
        // zero and also prints only the date.
        QTest::newRow("midnight") << plain << CivilTime{2011, 2, 24, 0, 0, 0} << "2011/02/24";
        QTest::newRow("one second after midnight")
            << plain << CivilTime{2011, 2, 24, 0, 0, 1} << "2011/02/24";
        QTest::newRow("two seconds after midnight")
            << plain << CivilTime{2011, 2, 24, 0, 0, 2} << "2011/02/24 0:00:02";
        QTest::newRow("evening, 24-hour")
            << plain << CivilTime{2011, 2, 24, 23, 59, 58} << "2011/02/24 23:59:58";
        QTest::newRow("leading zero") << settings("yyyy/MM/dd", "/", ":", true)
                                      << CivilTime{2011, 2, 24, 9, 5, 8} << "2011/02/24 09:05:08";
        QTest::newRow("leading zero, midnight hour")
            << settings("yyyy/MM/dd", "/", ":", true) << CivilTime{2011, 2, 24, 0, 1, 0}
            << "2011/02/24 00:01:00";
        QTest::newRow("other separators")
            << settings("yyyy/MM/dd", "-", ".") << CivilTime{2011, 2, 24, 9, 5, 8} << "2011-02-24 9.05.08";
        QTest::newRow("day month year")
            << settings("dd/MM/yyyy", ".", ":") << CivilTime{2011, 2, 24, 0, 0, 0} << "24.02.2011";
        QTest::newRow("short fields, two-digit year")
            << settings("M/d/yy", "/", ":") << CivilTime{2009, 2, 4, 0, 0, 0} << "2/4/09";
        // A single y keeps only the last digit of the year, so 2009 shows as 9, while yy gives 09.
        QTest::newRow("one-digit year")
            << settings("y/M/d", "/", ":") << CivilTime{2009, 12, 31, 0, 0, 0} << "9/12/31";
        // Three-letter day and month fields give two-digit numbers, not names: ddd gives 04 and
        // MMM gives 02.
        QTest::newRow("names show as numbers")
            << settings("ddd dd/MMM/yyyy", "/", ":") << CivilTime{2011, 2, 4, 0, 0, 0} << "04 04/02/2011";
        QTest::newRow("quoted text") << settings("yyyy'年'M'月'd'日'", "/", ":")
                                     << CivilTime{2011, 2, 4, 0, 0, 0} << "2011年2月4日";
        // Only an unquoted slash is replaced by the date separator; the quoted slash and quoted
        // letters pass through as literal text.
        QTest::newRow("quoted slash and letters")
            << settings("d'/'M/yyyy' yMd'", "-", ":") << CivilTime{2011, 2, 4, 0, 0, 0} << "4/2-2011 yMd";
        // Two quotes in a row stand for one literal quote character.
        QTest::newRow("doubled quote")
            << settings("yyyy/MM/dd''", "/", ":") << CivilTime{2011, 2, 4, 0, 0, 0} << "2011/02/04'";
        // Each unquoted slash becomes the whole ". " separator, while the quoted full stop is
        // copied once at the end.
        QTest::newRow("separator of several characters")
            << settings("yy/M/d'.'", ". ", ":") << CivilTime{2011, 2, 4, 0, 0, 0} << "11. 2. 4.";

        QTest::newRow("12-hour morning")
            << english << CivilTime{2011, 2, 24, 9, 5, 8} << "2011/02/24 9:05:08 AM";
        QTest::newRow("12-hour noon")
            << english << CivilTime{2011, 2, 24, 12, 0, 0} << "2011/02/24 12:00:00 PM";
        // In 12-hour mode hour 0 shows as 12 with AM, and hour 12 shows as 12 with PM.
        QTest::newRow("12-hour after midnight")
            << english << CivilTime{2011, 2, 24, 0, 0, 2} << "2011/02/24 12:00:02 AM";
        QTest::newRow("12-hour last morning hour")
            << english << CivilTime{2011, 2, 24, 11, 59, 58} << "2011/02/24 11:59:58 AM";
        QTest::newRow("12-hour evening")
            << english << CivilTime{2011, 2, 24, 23, 0, 0} << "2011/02/24 11:00:00 PM";
        QTest::newRow("12-hour midnight is the date alone")
            << english << CivilTime{2011, 2, 24, 0, 0, 0} << "2011/02/24";
        QTest::newRow("designator first")
            << japanese << CivilTime{2011, 2, 24, 13, 5, 8} << "2011/02/24 午後 1:05:08";
        RegionalSettings zero = english;
        zero.leadingZeroHours = true;
        // Padding applies to the 12-hour value, so 13 becomes 1 and then 01.
        QTest::newRow("12-hour leading zero")
            << zero << CivilTime{2011, 2, 24, 13, 5, 8} << "2011/02/24 01:05:08 PM";
    }
    void dateTimeText()
    {
        QFETCH(RegionalSettings, settings);
        QFETCH(CivilTime, local);
        QFETCH(QString, text);
        // The conversion must succeed for every row here; a failed conversion stops the row before
        // any text comparison.
        const std::optional<quiltora::DosDateTime> dos = quiltora::toDosDateTime(local);
        QVERIFY(dos);
        QCOMPARE(quiltora::dateTimeText(settings, *dos), text);
    }

    void fromLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("dateSeparator");
        QTest::addColumn<QString>("timeSeparator");
        QTest::addColumn<bool>("leadingZeroHours");
        QTest::addColumn<bool>("twelveHourClock");
        QTest::addColumn<bool>("designatorBeforeTime");
        QTest::addColumn<QString>("am");
        QTest::addColumn<QString>("pm");
        // The C locale yields the default settings, which match the ja_JP row including its
        // designators.
        QTest::newRow("C") << QLocale::c() << "yyyy/MM/dd"
                           << "/"
                           << ":" << false << false << false << "午前"
                           << "午後";
        QTest::newRow("en_US") << QLocale("en_US") << "M/d/yy"
                               << "/"
                               << ":" << false << true << false << "AM"
                               << "PM";
        QTest::newRow("ja_JP") << QLocale("ja_JP") << "yyyy/MM/dd"
                               << "/"
                               << ":" << false << false << false << "午前"
                               << "午後";
        // The locale's dot separator is moved out of the pattern into dateSeparator, leaving a
        // slash in its place, and the locale's padded hour format sets leadingZeroHours.
        QTest::newRow("de_DE") << QLocale("de_DE") << "dd/MM/yy"
                               << "."
                               << ":" << true << false << false << QLocale("de_DE").amText()
                               << QLocale("de_DE").pmText();
        // The separator keeps its trailing blank, and the full stop after the day stays in the
        // pattern as quoted literal text.
        QTest::newRow("ko_KR, designator first") << QLocale("ko_KR") << "yy/M/d'.'"
                                                 << ". "
                                                 << ":" << false << true << true << "오전"
                                                 << "오후";
        // The blank before "г" is the locale data's own: a space in older data, a narrow no-break
        // space in newer; either way it is literal text and stays as it is.
        const QString bgFormat = QLocale("bg_BG").dateFormat(QLocale::ShortFormat);
        // Points at the first character after the first yy, the locale's own blank, so the
        // expected pattern copies that exact character.
        const qsizetype yearEnd = bgFormat.indexOf(QLatin1String("yy")) + 2;
        QTest::newRow("bg_BG, quoted text")
            << QLocale("bg_BG") << u"d/MM/yy'"_s + bgFormat.at(yearEnd) + u"г.'"_s << "."
            << ":" << false << false << false << QLocale("bg_BG").amText() << QLocale("bg_BG").pmText();
    }
    void fromLocale()
    {
        QFETCH(QLocale, locale);
        const RegionalSettings s = quiltora::regionalSettingsFromLocale(locale);
        QTEST(s.shortDatePattern, "pattern");
        QTEST(s.dateSeparator, "dateSeparator");
        QTEST(s.timeSeparator, "timeSeparator");
        QTEST(s.leadingZeroHours, "leadingZeroHours");
        QTEST(s.twelveHourClock, "twelveHourClock");
        QTEST(s.designatorBeforeTime, "designatorBeforeTime");
        QTEST(s.amDesignator, "am");
        QTEST(s.pmDesignator, "pm");
    }
};

QTEST_APPLESS_MAIN(TestRegional)
#include "tst_regional.moc"
