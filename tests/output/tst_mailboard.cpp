#include "output/mailboard.h"

#include <QtTest>

using namespace quiltora;

class TestMailBoard : public QObject {
    Q_OBJECT
private slots:
    void stamp_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("all fields padded") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 59)) << "202401020304";
        QTest::newRow("midnight") << QDateTime(QDate(2023, 12, 31), QTime(0, 0)) << "202312310000";
        QTest::newRow("last minute of the year")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)) << "202312312359";
        QTest::newRow("seconds are dropped, not rounded")
            << QDateTime(QDate(2024, 2, 29), QTime(12, 9, 30)) << "202402291209";
        QTest::newRow("year below 1000") << QDateTime(QDate(999, 10, 10), QTime(10, 10)) << "099910101010";
    }
    void stamp()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        QCOMPARE(minuteStamp(now), stamp);
    }

    void folderAndPicture_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("picture");
        QTest::newRow("ordinary") << "/usr/bin/quiltora"
                                  << "/usr/bin"
                                  << "/usr/bin/202401020304.jpg";
        QTest::newRow("root keeps its separator") << "/quiltora"
                                                  << "/"
                                                  << "//202401020304.jpg";
        QTest::newRow("one level down") << "/opt/quiltora"
                                        << "/opt"
                                        << "/opt/202401020304.jpg";
        QTest::newRow("dots and spaces in folders") << "/home/u/写真 ツール.v2/q.bin"
                                                    << "/home/u/写真 ツール.v2"
                                                    << "/home/u/写真 ツール.v2/202401020304.jpg";
    }
    void folderAndPicture()
    {
        QFETCH(QString, executable);
        QFETCH(QString, folder);
        QFETCH(QString, picture);
        QCOMPARE(programFolder(executable), folder);
        QCOMPARE(mailPictureFile(folder, "202401020304"), picture);
    }

    void records()
    {
        MailRecords r;
        fillMailRecords(r, "/opt/q/202401020304.jpg");

        const MapiMessage &m = r.message;
        QCOMPARE(m.ulReserved, 0ul);
        QCOMPARE(m.lpszSubject, std::optional<QString>(u"(添付画像あり)"_qs));
        QVERIFY(m.lpszNoteText && m.lpszNoteText->isEmpty());
        QVERIFY(!m.lpszMessageType && !m.lpszDateReceived && !m.lpszConversationID);
        QCOMPARE(m.flFlags, 0ul);
        QVERIFY(!m.lpOriginator);
        QCOMPARE(m.nRecipCount, 1ul);
        QCOMPARE(m.lpRecips, &r.recip);
        QCOMPARE(m.nFileCount, 1ul);
        QCOMPARE(m.lpFiles, &r.file);

        QCOMPARE(r.recip.ulReserved, 0ul);
        QCOMPARE(r.recip.ulRecipClass, MAPI_TO);
        QVERIFY(r.recip.lpszName && r.recip.lpszName->isEmpty());
        QVERIFY(r.recip.lpszAddress && r.recip.lpszAddress->isEmpty());
        QCOMPARE(r.recip.ulEIDSize, 0ul);
        QVERIFY(!r.recip.lpEntryID);

        QCOMPARE(r.file.ulReserved, 0ul);
        QCOMPARE(r.file.flFlags, 0ul);
        QCOMPARE(r.file.nPosition, ~0ul);
        QCOMPARE(r.file.lpszPathName, std::optional<QString>(u"/opt/q/202401020304.jpg"_qs));
        QVERIFY(!r.file.lpszFileName);
        QVERIFY(!r.file.lpFileType);
    }
};

QTEST_APPLESS_MAIN(TestMailBoard)
#include "tst_mailboard.moc"
