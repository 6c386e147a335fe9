/*
 * Sends pictures end to end through MAPISendMail, on a throwaway desktop whose mailto handler is
 * RecordingMailer. The tests read what the handler received from files under log: the URL it was
 * started with and the attachment bytes it read. They also steer the handler through files in that
 * folder. Before each test, the mail-program decision is forgotten, the handler is registered
 * again, the log is emptied and the quiltora cache is removed. Each test then checks the copies
 * left in the hand-off folder under the desktop's cache.
 */
#include "output/mailboard.h"
#include "support/testfiles.h"
#include "platform/mail.h"
#include "support/throwawaydesktop.h"

#include <QLineEdit>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace quiltora;
using quiltora::test::readFile;
using quiltora::test::writeFile;

namespace {

// The "no dialog" failure row drops MAPI_DIALOG from these flags and expects MAPI_E_FAILURE.
const unsigned long dialogFlags = MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG;

// Sets both the access and modification times to the given number of seconds before now; the
// result lets callers QVERIFY the change.
bool setAge(const QString &path, qint64 seconds)
{
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Bytes of every value, which any text handling on the way would alter.
QByteArray pictureBytes(char seed)
{
    // Because 7 shares no factor with 256, each run of 256 values of i hits every byte value, zero
    // and line breaks included. The seed makes each test's picture differ.
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 + seed);
    return bytes;
}

// The query of a mailto: URL, decoded; the address part under the key "".
QMultiMap<QString, QString> mailtoFields(const QByteArray &url)
{
    // Any other URL yields one odd key, so checks on the fields fail visibly. Keys are kept as
    // they are and values are percent-decoded.
    QMultiMap<QString, QString> fields;
    if (!url.startsWith("mailto:"))
        return {{"<not mailto>", QString::fromUtf8(url)}};
    const qsizetype query = url.indexOf('?');
    // 7 is the length of "mailto:". For "mailto:?subject=x" the query starts at 7, so the address
    // is empty.
    fields.insert("", QString::fromUtf8(url.mid(7, query < 0 ? -1 : query - 7)));
    if (query < 0)
        return fields;
    for (const QByteArray &item : url.mid(query + 1).split('&')) {
        const qsizetype equals = item.indexOf('=');
        fields.insert(QString::fromUtf8(item.left(equals)), QUrl::fromPercentEncoding(item.mid(equals + 1)));
    }
    return fields;
}

} // namespace

class TestMailXvfb : public QObject {
    Q_OBJECT

    std::unique_ptr<ThrowAwayDesktop> desktop;
    QString log;
    QString sources;

    QString handOff() const { return desktop->cacheHome() + "/quiltora/mail"; }

    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = sources + "/" + name;
        // A failed write gives an empty path, which makes the send fail later.
        return writeFile(path, bytes) ? path : QString();
    }

    unsigned long send(const QString &attachment, unsigned long flags = dialogFlags)
    {
        MailRecords records;
        fillMailRecords(records, attachment);
        // records lives until MAPISendMail returns.
        return MAPISendMail(0, nullptr, records.message, flags, 0);
    }

private slots:
    void initTestCase()
    {
        // before the first mail, which decides once whether there is a mail program
        desktop = std::make_unique<ThrowAwayDesktop>();
        QVERIFY(desktop->isValid());
        log = desktop->path() + "/log";
        sources = desktop->path() + "/sources";
        QVERIFY(QDir().mkpath(log) && QDir().mkpath(sources));
    }

    void init()
    {
        // Without this, the decision on whether a mail program exists would carry over from an
        // earlier test.
        forgetMailSystemDecisionForTesting();
        // A test may have removed the handlers, so the handler is registered again before each
        // test.
        desktop->registerHandler("mailto", RecordingMailer);
        QVERIFY(desktop->isValid());
        // Leftover url, received or exitcode files from an earlier test would otherwise be read as
        // this test's results.
        QVERIFY(QDir(log).removeRecursively() && QDir().mkpath(log));
        QVERIFY(QDir(desktop->cacheHome() + "/quiltora").removeRecursively());
    }

    void cleanupTestCase() { desktop.reset(); }

    void handsOverACopyThatOutlivesTheCall()
    {
        const QByteArray picture = pictureBytes(1);
        const QString attachment = source("202401020304.jpg", picture);

        QCOMPARE(send(attachment), SUCCESS_SUCCESS);

        const auto fields = mailtoFields(readFile(log + "/url"));
        // The address part must be empty, and only the keys checked below may appear.
        QCOMPARE(fields.value(""), QString());
        QCOMPARE(fields.values("subject"), QStringList{u"(添付画像あり)"_qs});
        const QString copy = handOff() + "/202401020304.jpg";
        // The mailer gets a copy in the hand-off folder under the source's own name, not the
        // source path.
        QCOMPARE(fields.values("attach"), QStringList{copy});
        QCOMPARE(QStringList(fields.uniqueKeys()), (QStringList{"", "attach", "subject"}));
        QCOMPARE(readFile(log + "/received"), picture);

        // the caller deletes its file; the mail program reads the copy when it sends
        QVERIFY(QFile::remove(attachment));
        QCOMPARE(readFile(copy), picture);
        // The mask 0x0077 covers all group and other permission bits. Neither the hand-off folder
        // nor its parent may have any of them.
        QCOMPARE(QFileInfo(handOff()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(desktop->cacheHome() + "/quiltora").permissions() & 0x0077,
                 QFileDevice::Permissions());
    }

    void aNameStillWaitingGetsAFolderOfItsOwn()
    {
        const QByteArray first = pictureBytes(1), second = pictureBytes(2);
        QCOMPARE(send(source("202401020304.jpg", first)), SUCCESS_SUCCESS);
        // The first copy still waits under the same name, so the second copy goes one folder
        // deeper.
        QCOMPARE(send(source("202401020304.jpg", second)), SUCCESS_SUCCESS);

        const QFileInfo secondCopy(mailtoFields(readFile(log + "/url")).value("attach"));
        QCOMPARE(secondCopy.fileName(), "202401020304.jpg");
        // Dropping the last segment of the copy's folder must give the hand-off folder, so the
        // copy sits exactly one level down.
        QCOMPARE(secondCopy.dir().absolutePath().section('/', 0, -2), handOff());
        QCOMPARE(readFile(secondCopy.filePath()), second);
        QCOMPARE(readFile(log + "/received"), second);
        // The first copy is left untouched.
        QCOMPARE(readFile(handOff() + "/202401020304.jpg"), first);
    }

    void oldCopiesGoAtALaterMail()
    {
        QVERIFY(QDir().mkpath(handOff() + "/old-mail") && QDir().mkpath(handOff() + "/recent-mail"));
        const QByteArray some = "x";
        const QStringList old{handOff() + "/202001010000.jpg", handOff() + "/old-mail/202001010000.jpg"};
        const QStringList fresh{handOff() + "/202401020304.jpg", handOff() + "/recent-mail/202401020304.jpg"};
        // In this test, two days old counts as old and one hour counts as fresh.
        for (const QString &file : old)
            QVERIFY(writeFile(file, some) && setAge(file, 2 * 24 * 3600));
        for (const QString &file : fresh)
            QVERIFY(writeFile(file, some) && setAge(file, 3600));
        // Writing the file inside refreshed the folder's time, so the folder is aged afterwards.
        QVERIFY(setAge(handOff() + "/old-mail", 2 * 24 * 3600));
        // a picture file that is itself old is handed over as a fresh copy all the same
        const QString attachment = source("202401020305.jpg", pictureBytes(3));
        QVERIFY(setAge(attachment, 2 * 24 * 3600));

        QCOMPARE(send(attachment), SUCCESS_SUCCESS);

        for (const QString &file : old)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        // The emptied old folder is removed too, while recent-mail keeps its fresh file.
        QVERIFY(!QFileInfo::exists(handOff() + "/old-mail"));
        for (const QString &file : fresh)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        const QFileInfo copy(handOff() + "/202401020305.jpg");
        QVERIFY(copy.exists());
        // The copy gets a fresh time rather than the old source's, so it is not swept away at the
        // next mail.
        QVERIFY(copy.lastModified().secsTo(QDateTime::currentDateTime()) < 3600);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        // mailerRuns says whether the handler was started at all, judged by whether log/url
        // appeared.
        QTest::addColumn<bool>("mailerRuns");
        QTest::newRow("mail program gives up") << "mailer exits 3" << true;
        QTest::newRow("without the dialog flag") << "no dialog" << false;
        QTest::newRow("attachment missing") << "missing attachment" << false;
        QTest::newRow("attachment is a pipe") << "pipe" << false;
        QTest::newRow("hand-off folder cannot be made") << "cache is a file" << false;
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(bool, mailerRuns);
        QString attachment = source("202401020304.jpg", pictureBytes(4));
        unsigned long flags = dialogFlags;
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        // The guard restores the cache variable and removes the pipe even when a check returns
        // early.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CACHE_HOME", cacheHome);
            QFile::remove(sources + "/202401020304.pipe");
        });
        if (fault == "mailer exits 3") {
            // The row expects the handler to exit with this code and the send to fail.
            QVERIFY(writeFile(log + "/exitcode", "3"));
        } else if (fault == "no dialog") {
            flags = MAPI_LOGON_UI | MAPI_NEW_SESSION;
        } else if (fault == "missing attachment") {
            attachment += ".gone";
        } else if (fault == "pipe") {
            attachment = sources + "/202401020304.pipe";
            // A FIFO has no fixed content to copy. The row expects a refusal before the handler
            // starts.
            QVERIFY(::mkfifo(QFile::encodeName(attachment).constData(), 0600) == 0);
        } else if (fault == "cache is a file") {
            QVERIFY(writeFile(sources + "/file", ""));
            // A cache home that is a regular file leaves no place to create the hand-off folder.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(sources + "/file"));
        }

        const unsigned long result = send(attachment, flags);

        QVERIFY2(result != SUCCESS_SUCCESS, qPrintable(QString::number(result)));
        if (fault == "no dialog")
            QCOMPARE(result, MAPI_E_FAILURE);
        QCOMPARE(QFileInfo::exists(log + "/url"), mailerRuns);
        if (!mailerRuns)
            QCOMPARE(QDir(handOff()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void withoutAMailProgramTheAnswerIsOneForTheWholeRun()
    {
        desktop->forgetHandlers();
        const QString attachment = source("202401020304.jpg", pictureBytes(5));
        // With no handler, the call reports a user abort and makes no hand-off folder.
        QCOMPARE(send(attachment), MAPI_E_USER_ABORT);
        QVERIFY(!QFileInfo::exists(handOff()));

        // a mail program set up while the program runs counts from its next start
        desktop->registerHandler("mailto", RecordingMailer);
        // The earlier decision stands even though a handler exists now.
        QCOMPARE(send(attachment), MAPI_E_USER_ABORT);
        QVERIFY(!QFileInfo::exists(log + "/url"));

        forgetMailSystemDecisionForTesting();
        QCOMPARE(send(attachment), SUCCESS_SUCCESS);
        QVERIFY(QFileInfo::exists(log + "/url"));
    }

    void waitsLikeAModalDialog()
    {
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // The test expects this text to end up in the active field.
        QVERIFY(writeFile(log + "/type", "typed"));
        bool eventsRanMeanwhile = false;
        bool inside = true;
        // The flag is set only if the event loop turns while the send is in progress, because
        // inside is cleared right after it.
        QTimer::singleShot(0, &edit, [&] { eventsRanMeanwhile = inside; });

        QCOMPARE(send(source("202401020304.jpg", pictureBytes(6))), SUCCESS_SUCCESS);
        inside = false;

        QVERIFY(eventsRanMeanwhile);
        // The field must still be empty at the moment the call returns.
        QCOMPARE(edit.text(), QString());
        // typing during the mail was held back, not lost
        QTRY_COMPARE(edit.text(), "typed");
    }
};

// QTEST_MAIN creates the application object that QLineEdit needs.
QTEST_MAIN(TestMailXvfb)
#include "tst_mail_xvfb.moc"
