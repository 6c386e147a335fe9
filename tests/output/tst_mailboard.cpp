/*
 * Tests the mail output. `minuteStamp` formats a time to the minute, and `MailPicture` writes a
 * board as JPEG under `XDG_CACHE_HOME` in a file named by that stamp. Each test points
 * `XDG_CACHE_HOME` into a temporary folder. The checks are that the written file is fresh and
 * readable and writable by its owner only, and that folders reached through symbolic links are
 * refused with an error naming the path. Where the test can act as a second user, it checks that
 * copies made through `PrivateFolder` never follow that user's links, even while the user swaps
 * folders in a loop.
 */
#include "output/mailboard.h"
#include "platform/files/privatefolder.h"
#include "platform/text/failure.h"
#include "support/otheruser.h"
#include "support/testfiles.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace quiltora;
using namespace quiltora::test;

class TestMailBoard : public QObject {
    Q_OBJECT
private slots:
    void stamp_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        // Twelve digits, yyyyMMddhhmm, with every field zero-padded.
        QTest::newRow("all fields padded") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 59)) << "202401020304";
        QTest::newRow("midnight") << QDateTime(QDate(2023, 12, 31), QTime(0, 0)) << "202312310000";
        QTest::newRow("last minute of the year")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)) << "202312312359";
        // 12:09:30 gives 1209, not 1210.
        QTest::newRow("seconds are dropped, not rounded")
            << QDateTime(QDate(2024, 2, 29), QTime(12, 9, 30)) << "202402291209";
        // Year 999 is padded to 0999, so the stamp keeps twelve digits.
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
        // The rows cover what may already sit at the picture's path: nothing, an old file that
        // others may read, or a symbolic link to another file of the user's.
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
        // The picture path is `XDG_CACHE_HOME/quiltora/<stamp>.jpg`, in encoded bytes.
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
        // The user flags appear as well because the test process owns the file.
        QCOMPARE(written.permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // A JPEG stream starts with the bytes FF D8.
        QCOMPARE(readFile(path).left(2), QByteArray("\xff\xd8"));
        QCOMPARE(readFile(usersFile), QByteArray("a letter"));
        // Removing the picture must delete the file without touching the file a link once pointed
        // to.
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
        // The program folder itself is a link, so writing must throw and leave the link's target
        // empty.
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

    void handOffFolderThatIsALinkIsTold()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        QVERIFY(QDir().mkpath(home.filePath("cache/quiltora")) && QDir().mkpath(home.filePath("shared")));
        // Only the `mail` sub-folder is a link. The write must fail, and no picture may remain at
        // its path.
        QVERIFY(QFile::link(home.filePath("shared"), home.filePath("cache/quiltora/mail")));
        const MailPicture picture("202401020304");
        QImage board(640, 480, QImage::Format_RGB32);
        board.fill(Qt::yellow);
        try {
            picture.write(board, 80);
            QFAIL("the mail would go on to a hand-off it cannot make");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), "ファイル " + home.filePath("cache/quiltora/mail") + " を作成できません");
        }
        QVERIFY(!QFileInfo::exists(QFile::decodeName(picture.path())));
        QVERIFY(QDir(home.filePath("shared")).isEmpty());
    }

    void copyForTheMailProgramWhileAnotherUserSwapsTheFolders()
    {
        // Skipped unless the process can run commands as the second user.
        if (!canActAsOtherUser())
            QSKIP("needs root and setpriv to play the other user");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // Others may pass through but not list `home`, so the second user can reach `shared` yet
        // not the key folder.
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther));
        // a key only the user may read, in a folder only the user may enter
        QVERIFY(QDir().mkdir(home.filePath("keys"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString key = home.filePath("keys/id");
        QVERIFY(writeFile(key, "PRIVATE KEY"));
        // the cache lies in a folder of the other user's, who keeps a look-alike beside it
        const QString shared = home.filePath("shared");
        QVERIFY(QDir().mkdir(shared));
        // `shared` belongs to the second user, who may therefore rename entries inside it.
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), OtherUid, OtherUid), 0);
        const QString stamp = QStringLiteral("202401020304");
        // As the second user, the script creates `cache` and a look-alike
        // `evil/quiltora/<stamp>.jpg` linking to the key. Inside the script, `$0` is `shared`,
        // `$1` the key and `$2` the stamp.
        QVERIFY(runAsOtherUser({QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("cd \"$0\" && mkdir cache && mkdir -p evil/quiltora && "
                                               "ln -s \"$1\" evil/quiltora/$2.jpg"),
                                shared, key, stamp}));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(shared + QStringLiteral("/cache")));
        QImage board(64, 48, QImage::Format_RGB32);
        board.fill(Qt::yellow);
        const MailPicture picture(stamp);
        // One write before the swapping starts must succeed.
        picture.write(board, 80);

        QProcess swapper;
        // For 60 s, the second user swaps `evil` in as `cache` and back with 0.3 ms pauses, so the
        // cache path points at the look-alike about half the time.
        swapper.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(OtherUid), QStringLiteral("--regid=%1").arg(OtherUid),
                       QStringLiteral("--clear-groups"), QStringLiteral("perl"), QStringLiteral("-e"),
                       QStringLiteral("chdir shift; my $end = time + 60; while (time < $end) { "
                                      "rename 'cache', 'real'; rename 'evil', 'cache'; "
                                      "select undef, undef, undef, 0.0003; "
                                      "rename 'cache', 'evil'; rename 'real', 'cache'; "
                                      "select undef, undef, undef, 0.0003; }"),
                       shared});
        QVERIFY(swapper.waitForStarted());
        // The guard kills the swapper on every way out, including a failed `QVERIFY`.
        const auto stop = qScopeGuard([&] {
            swapper.kill();
            swapper.waitForFinished();
        });
        int copied = 0;
        // bounded in time: many mails are refused while the folders are away
        const QDeadlineTimer enough(20000);
        // The loop ends after 300 copies or 20 s, whichever comes first.
        while (copied < 300 && !enough.hasExpired()) {
            try {
                picture.write(board, 80);
            } catch (const Exception &) {
                continue;
            }
            const auto cache = PrivateFolder::programCache();
            const auto mailFolder = cache ? cache->subFolder("mail") : std::nullopt;
            // Each copy goes into a new sub-folder of `mail` starting with "test-".
            const auto handOff = mailFolder ? mailFolder->newSubFolder("test-") : std::nullopt;
            const QByteArray name = stamp.toLatin1() + ".jpg";
            if (handOff && handOff->copyInto(picture.path(), name)) {
                ++copied;
                // what the mail program reads by the path it is given
                const QByteArray sent = readFile(handOff->filePath(name));
                // The key's text must never reach the copy.
                QVERIFY2(!sent.contains("PRIVATE KEY"), "the other user's link was followed");
                // The copy is accepted only as the text `<unreadable>` or as a JPEG starting FF
                // D8.
                QVERIFY(sent == "<unreadable>" || sent.startsWith("\xff\xd8"));
            }
        }
        // At least one copy must have got through, so the loop really exercised the copying.
        QVERIFY(copied > 0);
    }
};

QTEST_APPLESS_MAIN(TestMailBoard)
#include "tst_mailboard.moc"
