#include "output/mailboard.h"
#include "platform/failure.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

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

    void pictureIsAFreshFileOfTheUsersAlone_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing there") << "nothing";
        QTest::newRow("a file readable by all") << "file";
        QTest::newRow("a link to a file of the user's") << "link";
    }
    void pictureIsAFreshFileOfTheUsersAlone()
    {
        QFETCH(QString, before);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        const MailPicture picture("202401020304");
        QCOMPARE(picture.path(), QFile::encodeName(home.filePath("cache/quiltora/202401020304.jpg")));
        const QString path = QFile::decodeName(picture.path());
        const QString usersFile = home.filePath("letter.txt");
        QVERIFY(writeFile(usersFile, "a letter"));
        if (before != "nothing")
            QVERIFY(QDir().mkpath(home.filePath("cache/quiltora")));
        if (before == "file")
            QVERIFY(writeFile(path, "old") &&
                    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
        if (before == "link")
            QVERIFY(QFile::link(usersFile, path));

        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(Qt::yellow);
        picture.write(board, 80);

        const QFileInfo written(path);
        QVERIFY(!written.isSymLink());
        QCOMPARE(written.permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(readFile(path).left(2), QByteArray("\xff\xd8"));
        QCOMPARE(readFile(usersFile), QByteArray("a letter"));
        picture.remove();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readFile(usersFile), QByteArray("a letter"));
    }

    void pictureFolderThatIsNotTheUsersAloneIsNotUsed()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        QVERIFY(QDir().mkpath(home.filePath("cache")) && QDir().mkpath(home.filePath("shared")));
        QVERIFY(QFile::link(home.filePath("shared"), home.filePath("cache/quiltora")));
        const MailPicture picture("202401020304");
        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(Qt::yellow);
        try {
            picture.write(board, 80);
            QFAIL("written into a folder reached through a link");
        } catch (const Exception &e) {
            QCOMPARE(e.message(),
                     "ファイル " + home.filePath("cache/quiltora/202401020304.jpg") + " を作成できません");
        }
        QVERIFY(QDir(home.filePath("shared")).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestMailBoard)
#include "tst_mailboard.moc"
