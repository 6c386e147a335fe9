/*
 * Tests the time helpers that turn Unix seconds into calendar fields and back, pack calendar
 * fields into the two 16-bit DOS date and time words, report the local UTC offset, and read a
 * file's modification time as DOS words. Each test starts in a fixed UTC+9 zone set through TZ, so
 * a local time in the data is its UTC moment plus nine hours; single tests switch to zones with
 * summer time. File tests set the modification time with utimensat, some drop root so permission
 * bits take effect, and they check that no file descriptor is left open.
 */
#include "platform/files/filetime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using quiltora::CivilTime;
using quiltora::DosDateTime;

Q_DECLARE_METATYPE(CivilTime)
Q_DECLARE_METATYPE(std::optional<DosDateTime>)

namespace {

// Packs the DOS words by hand: the date holds year-1980 in bits 9–15, month in 5–8 and day in 0–4;
// the time holds hour in 11–15, minute in 5–10 and second/2 in 0–4. For 2011-02-24 09:05:08 that
// gives date 31<<9|2<<5|24 = 0x3E58 and time 9<<11|5<<5|4 = 0x48A4.
DosDateTime dos(int year, int month, int day, int hour, int minute, int second)
{
    return DosDateTime{quint16((year - 1980) << 9 | month << 5 | day),
                       quint16(hour << 11 | minute << 5 | second / 2)};
}

// A new TZ reaches the C library's local-time calls only after tzset().
void setZone(const char *tz)
{
    qputenv("TZ", tz);
    ::tzset();
}

// Counts the process's open descriptors via /proc; comparing the count before and after a call
// shows whether it leaked one.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// Sets access and modification time to the same whole second; false on failure.
bool setModified(const QString &path, qint64 unixSeconds)
{
    const timespec times[2] = {{time_t(unixSeconds), 0}, {time_t(unixSeconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Root reads and writes whatever the mode bits say; an unprivileged effective user makes them count.
class UnprivilegedScope {
public:
    // Drops to uid 65534 only when running as root; dropped_ records whether the destructor must
    // switch back.
    UnprivilegedScope() : dropped_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~UnprivilegedScope()
    {
        // The rest of the run needs root again, so failing to regain it aborts.
        if (dropped_ && ::seteuid(0) != 0)
            qFatal("cannot regain root");
    }

private:
    bool dropped_;
};

// POSIX TZ rule: UTC+1 in winter, UTC+2 from the last Sunday of March until 03:00 on the last
// Sunday of October.
constexpr const char *dstZone = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

class TestFileTime : public QObject {
    Q_OBJECT
private slots:
    // Set before every test, since utcOffsetAt and offsetOfNowNotOfFileDate change the zone.
    void init() { setZone("JST-9"); }
    void cleanupTestCase() { setZone("UTC0"); }

    void civilFromUnix_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<CivilTime>("civil");
        QTest::newRow("epoch") << qint64(0) << CivilTime{1970, 1, 1, 0, 0, 0};
        QTest::newRow("second before epoch") << qint64(-1) << CivilTime{1969, 12, 31, 23, 59, 59};
        // Century years are leap years only when divisible by 400: 2000 and 1600 have 29 February,
        // 1900 and 2100 do not.
        QTest::newRow("leap day of a 400th year") << qint64(951825600) << CivilTime{2000, 2, 29, 12, 0, 0};
        QTest::newRow("2100 has no leap day") << qint64(4107542400) << CivilTime{2100, 3, 1, 0, 0, 0};
        QTest::newRow("1900 has no leap day") << qint64(-2203891200) << CivilTime{1900, 3, 1, 0, 0, 0};
        QTest::newRow("leap day 1600") << qint64(-11670955200) << CivilTime{1600, 2, 29, 12, 0, 0};
        QTest::newRow("1601") << qint64(-11644473600) << CivilTime{1601, 1, 1, 0, 0, 0};
        // Dates far before and after the epoch, up to year 30000, check that the arithmetic holds
        // beyond the 32-bit range.
        QTest::newRow("year 1") << qint64(-62135596800) << CivilTime{1, 1, 1, 0, 0, 0};
        // The two ends of the DOS date range, used again by the DOS tests.
        QTest::newRow("last second of 2107") << qint64(4354819199) << CivilTime{2107, 12, 31, 23, 59, 59};
        QTest::newRow("first second of 2108") << qint64(4354819200) << CivilTime{2108, 1, 1, 0, 0, 0};
        QTest::newRow("year 30000") << qint64(884572963199) << CivilTime{30000, 12, 31, 23, 59, 59};
    }
    void civilFromUnix()
    {
        QFETCH(qint64, seconds);
        QFETCH(CivilTime, civil);
        // Each row is checked both ways, so the two conversions undo each other on these values.
        QCOMPARE(quiltora::civilFromUnix(seconds), civil);
        QCOMPARE(quiltora::unixFromCivil(civil), seconds);
    }

    void toDosDateTime_data()
    {
        QTest::addColumn<CivilTime>("civil");
        QTest::addColumn<std::optional<DosDateTime>>("expected");
        const std::optional<DosDateTime> none;
        // DOS dates start in 1980, so the last second of 1979 has no DOS form.
        QTest::newRow("last second of 1979") << CivilTime{1979, 12, 31, 23, 59, 59} << none;
        // 1980-01-01 packs to date 0<<9|1<<5|1 = 0x0021, with time zero.
        QTest::newRow("first second of 1980")
            << CivilTime{1980, 1, 1, 0, 0, 0} << std::optional(DosDateTime{0x0021, 0});
        QTest::newRow("example") << CivilTime{2011, 2, 24, 9, 5, 8}
                                 << std::optional(dos(2011, 2, 24, 9, 5, 8));
        QTest::newRow("odd second rounds down")
            << CivilTime{2011, 2, 24, 9, 5, 9} << std::optional(dos(2011, 2, 24, 9, 5, 8));
        // The last moment DOS can hold: 127<<9|12<<5|31 = 0xFF9F and 23<<11|59<<5|29 = 0xBF7D;
        // 23:59:59 rounds down to the same words.
        QTest::newRow("2107-12-31 23:59:58")
            << CivilTime{2107, 12, 31, 23, 59, 58} << std::optional(DosDateTime{0xff9f, 0xbf7d});
        QTest::newRow("2107-12-31 23:59:59")
            << CivilTime{2107, 12, 31, 23, 59, 59} << std::optional(DosDateTime{0xff9f, 0xbf7d});
        QTest::newRow("first second of 2108") << CivilTime{2108, 1, 1, 0, 0, 0} << none;
        QTest::newRow("leap day") << CivilTime{2012, 2, 29, 0, 0, 0}
                                  << std::optional(dos(2012, 2, 29, 0, 0, 0));
        // Invalid fields give none rather than rolling over into the next month, day or hour.
        QTest::newRow("no leap day") << CivilTime{2011, 2, 29, 0, 0, 0} << none;
        QTest::newRow("month 13") << CivilTime{2011, 13, 1, 0, 0, 0} << none;
        QTest::newRow("hour 24") << CivilTime{2011, 1, 1, 24, 0, 0} << none;
    }
    void toDosDateTime()
    {
        QFETCH(CivilTime, civil);
        QFETCH(std::optional<DosDateTime>, expected);
        const std::optional<DosDateTime> actual = quiltora::toDosDateTime(civil);
        QCOMPARE(actual, expected);
        // Unpacking gives the time back with an even second, since DOS counts in two-second steps:
        // 9 becomes 8.
        if (actual) {
            CivilTime even = civil;
            even.second -= even.second % 2;
            QCOMPARE(quiltora::fromDosDateTime(*actual), even);
        }
    }

    void utcOffsetAt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<CivilTime>("utc");
        QTest::addColumn<qint64>("offset");
        // Offsets are seconds east of UTC, the opposite sign of the POSIX TZ string: JST-9 gives
        // +9 hours.
        QTest::newRow("fixed east") << QByteArray("JST-9") << CivilTime{2011, 7, 1, 0, 0, 0}
                                    << qint64(9 * 3600);
        QTest::newRow("UTC") << QByteArray("UTC0") << CivilTime{2011, 7, 1, 0, 0, 0} << qint64(0);
        QTest::newRow("winter") << QByteArray(dstZone) << CivilTime{2011, 1, 15, 12, 0, 0} << qint64(3600);
        QTest::newRow("summer") << QByteArray(dstZone) << CivilTime{2011, 7, 15, 12, 0, 0} << qint64(7200);
        // Eastern summer time is four hours behind UTC.
        QTest::newRow("west, summer")
            << QByteArray("EST5EDT,M3.2.0,M11.1.0") << CivilTime{2011, 7, 15, 12, 0, 0} << qint64(-4 * 3600);
    }
    void utcOffsetAt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(CivilTime, utc);
        QFETCH(qint64, offset);
        setZone(zone.constData());
        QCOMPARE(quiltora::utcOffsetAt(quiltora::unixFromCivil(utc)), offset);
    }

    void fileDosDateTime_data()
    {
        QTest::addColumn<CivilTime>("local");
        QTest::addColumn<std::optional<DosDateTime>>("expected");
        QTest::newRow("example, odd second")
            << CivilTime{2011, 2, 24, 9, 5, 9} << std::optional(dos(2011, 2, 24, 9, 5, 8));
        QTest::newRow("midnight") << CivilTime{2011, 2, 24, 0, 0, 0}
                                  << std::optional(dos(2011, 2, 24, 0, 0, 0));
        // still 1979 in UTC: the range holds for the local time
        QTest::newRow("first second of 1980")
            << CivilTime{1980, 1, 1, 0, 0, 0} << std::optional(dos(1980, 1, 1, 0, 0, 0));
        // Outside 1980–2107 in local time there is no DOS form, so the result is none.
        QTest::newRow("before 1980") << CivilTime{1979, 12, 31, 23, 59, 59} << std::optional<DosDateTime>();
        QTest::newRow("after 2107") << CivilTime{2108, 1, 1, 0, 0, 0} << std::optional<DosDateTime>();
    }
    void fileDosDateTime()
    {
        QFETCH(CivilTime, local);
        QFETCH(std::optional<DosDateTime>, expected);
        // Confirms the zone set by init is in force, since the modification time below is derived
        // from it.
        QCOMPARE(quiltora::utcOffsetNow(), qint64(9 * 3600));

        QTemporaryDir dir;
        // A non-ASCII file name checks that the call copes with an encoded path.
        const QString path = dir.filePath(QStringLiteral("写真.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The row's local time minus nine hours is the UTC moment that shows as that local time.
        QVERIFY(setModified(path, quiltora::unixFromCivil(local) - 9 * 3600));

        // The descriptor count must match after the call, so the function closes whatever it
        // opens.
        const int before = openDescriptors();
        QCOMPARE(quiltora::fileDosDateTime(path), expected);
        QCOMPARE(openDescriptors(), before);
    }

    // A file's time is made local with the offset of now, not with the one in force at its date.
    void offsetOfNowNotOfFileDate()
    {
        // The result depends on the season the test runs in, so the file date comes from the other
        // season: when now has winter's offset, summer is used, otherwise winter.
        setZone(dstZone);
        const qint64 now = qint64(::time(nullptr));
        const qint64 winter = quiltora::unixFromCivil(CivilTime{2011, 1, 15, 12, 0, 0});
        const qint64 summer = quiltora::unixFromCivil(CivilTime{2011, 7, 15, 12, 0, 0});
        const qint64 written = quiltora::utcOffsetAt(now) == quiltora::utcOffsetAt(winter) ? summer : winter;
        // Guards the premise: the offset at the file's date must differ from now's, or the two
        // could not be told apart.
        QVERIFY(quiltora::utcOffsetAt(written) != quiltora::utcOffsetNow());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(setModified(path, written));
        // The expected value shifts the file time by the current offset, whatever the offset was
        // at the file's date.
        QCOMPARE(quiltora::fileDosDateTime(path),
                 quiltora::toDosDateTime(quiltora::civilFromUnix(written + quiltora::utcOffsetNow())));
    }

    // readable says whether a DOS time is expected: only a regular file the unprivileged user may
    // read, or a FIFO, gives one.
    void entries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("folder named like a photo") << "folder.jpg" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("missing folder on the way") << "missing/a.jpg" << false;
        QTest::newRow("empty path") << "" << false;
        QTest::newRow("not readable") << "unreadable" << false;
        QTest::newRow("read-only file") << "read-only" << true;
        // Opening a FIFO for reading in blocking mode would wait for a writer; this row needs the
        // call to return.
        QTest::newRow("FIFO without writer opens at once") << "fifo" << true;
    }
    void entries()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readable);

        QTemporaryDir dir;
        // the effective group stays root's: group and others get the same bits
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther));
        // The empty row passes an empty QString, not a path inside the folder.
        const QString path = kind.isEmpty() ? QString() : dir.filePath(kind);
        const QByteArray name = QFile::encodeName(path);
        // Local 00:05:09 under UTC+9; the odd second should come back as :08.
        const qint64 written = quiltora::unixFromCivil(CivilTime{2011, 2, 24, 0, 5, 9}) - 9 * 3600;
        if (kind.startsWith(u"folder")) {
            QVERIFY(QDir(dir.path()).mkdir(kind));
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        } else if (kind == u"unreadable" || kind == u"read-only") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("data");
            file.close();
            // Read-only gives read bits to all; unreadable gets none, which only counts once root
            // is dropped.
            QVERIFY(file.setPermissions(kind == u"read-only"
                                            ? QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther
                                            : QFile::Permissions()));
        }
        // Missing paths and the empty path get no time set.
        if (!kind.isEmpty() && !kind.startsWith(u"missing"))
            QVERIFY(setModified(path, written));

        const int before = openDescriptors();
        std::optional<DosDateTime> result;
        {
            // Root is dropped only around the call, so setup and cleanup keep the original rights.
            UnprivilegedScope unprivileged;
            result = quiltora::fileDosDateTime(path);
        }
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(result.has_value(), readable);
        if (readable) {
            QCOMPARE(*result, dos(2011, 2, 24, 0, 5, 8));
            QFileInfo info(path);
            // Reading the file must leave its modification time unchanged.
            QCOMPARE(info.lastModified().toSecsSinceEpoch(), written);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileTime)
#include "tst_filetime.moc"
