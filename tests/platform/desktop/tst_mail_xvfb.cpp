/*
 * Runs the mail hand-off end to end in a throw-away desktop. A recording mailto handler is
 * registered, SimpleMapi::SendMail is called with a board mail for a picture, and the tests read
 * what the handler wrote under the log folder and which copies stayed in the cache's quiltora/mail
 * folder. The desktop and the sources folder last the whole run, while init gives each test a
 * fresh handler registration, an empty log and no quiltora cache folder. The cases cover where the
 * copy goes and who may read it, removal of old copies, refusal of unsafe hand-off folders,
 * failures, the exact words given to known programs, the once-per-run choice of program, and
 * waiting with input held back.
 */
#include "output/mailboard.h"
#include "platform/desktop/mail.h"
#include "support/testfiles.h"
#include "support/throwawaydesktop.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quiltora;
using quiltora::test::readFile;
using quiltora::test::writeFile;

namespace {

using Outcome = MailHandOff::Outcome;

// Sets both access and modification time to that many seconds before now, with zero nanoseconds,
// and returns false if utimensat fails. With flags 0 a symbolic link is followed, so aging a link
// ages what it points to.
bool setAge(const QString &path, qint64 seconds)
{
    const timespec when{::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Bytes of every value, which any text handling on the way would alter.
QByteArray pictureBytes(char seed)
{
    // 3000 bytes where byte i is i*7+seed kept to its low 8 bits. Since 7 is odd, every 256 bytes
    // in a row cover all byte values, zero included. With seed 1 the bytes begin 1, 8, 15.
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 + seed);
    return bytes;
}

// The query of a mailto: URL, decoded; the address part under the key "".
QMultiMap<QString, QString> mailtoFields(const QByteArray &url)
{
    QMultiMap<QString, QString> fields;
    if (!url.startsWith("mailto:"))
        return {{"<not mailto>", QString::fromUtf8(url)}};
    // For "mailto:?subject=x&attach=y", query is 7, so the address part (bytes 7 up to the "?") is
    // empty, and the rest splits at "&" into subject and attach.
    const qsizetype query = url.indexOf('?');
    fields.insert("", QString::fromUtf8(url.mid(7, query < 0 ? -1 : query - 7)));
    if (query < 0)
        return fields;
    for (const QByteArray &item : url.mid(query + 1).split('&')) {
        // Keys are taken as they stand and values are percent-decoded. A repeated key keeps every
        // value, which the tests read with values().
        const qsizetype equals = item.indexOf('=');
        fields.insert(QString::fromUtf8(item.left(equals)), QUrl::fromPercentEncoding(item.mid(equals + 1)));
    }
    return fields;
}

} // namespace

class TestMailXvfb : public QObject {
    Q_OBJECT

    std::unique_ptr<ThrowAwayDesktop> desktop;
    // The folder where the recording handler writes what it received: url, token, received and so
    // on.
    QString log;
    // Holds the caller's attachment files that SendMail is given.
    QString sources;

    // The folder where the mail code is expected to put its copies.
    QString handOff() const { return desktop->cacheHome() + "/quiltora/mail"; }

    // Returns the written path, or an empty string if writing failed; that empty string then goes
    // to SendMail as the attachment.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = sources + "/" + name;
        return writeFile(path, bytes) ? path : QString();
    }

    // A fresh mail system each time, as a program just started has: it decides anew whether and
    // which mail program is declared.
    Outcome send(const QString &attachment)
    {
        SimpleMapi mapi;
        return mapi.SendMail(boardMailMessage(QFile::encodeName(attachment))).outcome;
    }

    // The copies of the mails handed over, in their folders: "folder/name" each.
    QStringList copies() const
    {
        QStringList found;
        // Looks only at the folders directly under the hand-off folder and the files inside each,
        // hidden ones included, with folders sorted by name. Files lying directly in the hand-off
        // folder are not counted.
        for (const QString &folder : QDir(handOff()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QString &name : QDir(handOff() + "/" + folder).entryList(QDir::Files | QDir::Hidden))
                found << folder + "/" + name;
        return found;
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
        // Registered again before every test, because a test may forget the handlers or rewrite
        // the entry. The log and the quiltora cache folder are cleared so copies() and the log
        // only see this test's mail.
        desktop->registerHandler("mailto", RecordingMailer);
        QVERIFY(desktop->isValid());
        QVERIFY(QDir(log).removeRecursively() && QDir().mkpath(log));
        QVERIFY(QDir(desktop->cacheHome() + "/quiltora").removeRecursively());
    }

    void cleanupTestCase() { desktop.reset(); }

    void handsOverACopyThatOutlivesTheCall()
    {
        const QByteArray picture = pictureBytes(1);
        const QString attachment = source("202401020304.jpg", picture);

        QCOMPARE(send(attachment), Outcome::HandedOver);

        // The handler logged the mailto URL it got. It must have no address, the subject, and one
        // attach naming the copy's full path rather than the caller's file.
        const auto fields = mailtoFields(readFile(log + "/url"));
        QCOMPARE(fields.value(""), QString());
        QCOMPARE(fields.values("subject"), QStringList{QStringLiteral(u"(添付画像あり)")});
        QCOMPARE(copies().size(), 1);
        const QString copy = handOff() + "/" + copies()[0];
        // The copy sits in a folder named "mail-" plus six lowercase letters or digits, and keeps
        // the caller's file name.
        QVERIFY2(copies()[0].contains(QRegularExpression("^mail-[a-z0-9]{6}/202401020304\\.jpg$")),
                 qPrintable(copies()[0]));
        QCOMPARE(fields.values("attach"), QStringList{copy});
        QCOMPARE(QStringList(fields.uniqueKeys()), (QStringList{"", "attach", "subject"}));
        // received holds what the handler read from the attachment while it ran, byte for byte.
        QCOMPARE(readFile(log + "/received"), picture);

        // the caller deletes its file; the mail program reads the copy when it sends
        QVERIFY(QFile::remove(attachment));
        QCOMPARE(readFile(copy), picture);
        // 0x0077 covers the group and other bits of QFileDevice::Permissions. The copy, its
        // folder, the hand-off folder and the quiltora cache folder must each grant nothing to
        // them.
        for (const QString &path :
             {copy, QFileInfo(copy).path(), handOff(), desktop->cacheHome() + "/quiltora"})
            QVERIFY2((QFileInfo(path).permissions() & 0x0077) == QFileDevice::Permissions(),
                     qPrintable(path));
    }

    void theMailProgramGetsTheActivationToken()
    {
        SimpleMapi mapi;
        const QString attachment = source("202401020305.jpg", pictureBytes(2));
        // The second argument is the activation token, which the handler writes to log/token.
        QCOMPARE(mapi.SendMail(boardMailMessage(QFile::encodeName(attachment)), "token-of-the-click").outcome,
                 Outcome::HandedOver);
        QCOMPARE(readFile(log + "/token"), QByteArray("token-of-the-click"));
    }

    // Two copies with the same file name both keep it, since each gets its own folder. The set
    // comparison ignores which folder holds which picture.
    void twoMailsOfOneMinuteKeepTheirNames()
    {
        const QByteArray first = pictureBytes(1), second = pictureBytes(2);
        QCOMPARE(send(source("202401020304.jpg", first)), Outcome::HandedOver);
        QCOMPARE(readFile(log + "/received"), first);
        QCOMPARE(send(source("202401020304.jpg", second)), Outcome::HandedOver);
        QCOMPARE(readFile(log + "/received"), second);

        const QStringList made = copies();
        QCOMPARE(made.size(), 2);
        QVERIFY(made[0].endsWith("/202401020304.jpg") && made[1].endsWith("/202401020304.jpg"));
        QCOMPARE(QSet<QByteArray>({readFile(handOff() + "/" + made[0]), readFile(handOff() + "/" + made[1])}),
                 QSet<QByteArray>({first, second}));
    }

    void oldCopiesGoAtALaterMailAndNothingElse()
    {
        const QString documents = desktop->path() + "/documents";
        QVERIFY(QDir().mkpath(documents + "/sub"));
        QVERIFY(writeFile(documents + "/old-letter.jpg", "a") &&
                setAge(documents + "/old-letter.jpg", 9 * 24 * 3600));
        QVERIFY(writeFile(documents + "/sub/202001010000.jpg", "b") &&
                setAge(documents + "/sub/202001010000.jpg", 9 * 24 * 3600));
        QVERIFY(QDir().mkpath(handOff() + "/mail-old111") && QDir().mkpath(handOff() + "/mail-new222"));
        const QString old = handOff() + "/mail-old111/202001010000.jpg";
        const QString fresh = handOff() + "/mail-new222/202401020304.jpg";
        // Both the copy and its folder are aged two days, so the clean-up sees an old mail folder.
        // The fresh copy is only an hour old.
        QVERIFY(writeFile(old, "x") && setAge(old, 2 * 24 * 3600) &&
                setAge(QFileInfo(old).path(), 2 * 24 * 3600));
        QVERIFY(writeFile(fresh, "x") && setAge(fresh, 3600));
        // look-alikes the clean-up must leave: a link named like a mail's folder, a folder of
        // another name, a file of the user's
        QVERIFY(QFile::link(documents, handOff() + "/mail-link33"));
        QVERIFY(QDir().mkpath(handOff() + "/kept") && setAge(handOff() + "/kept", 9 * 24 * 3600));
        QVERIFY(writeFile(handOff() + "/202001010000.jpg", "y") &&
                setAge(handOff() + "/202001010000.jpg", 9 * 24 * 3600));
        // setAge follows the link, so this ages the documents folder itself while the link stays
        // in place.
        QVERIFY(setAge(handOff() + "/mail-link33", 9 * 24 * 3600));

        QCOMPARE(send(source("202401020305.jpg", pictureBytes(3))), Outcome::HandedOver);

        // The old copy and its folder must both be gone.
        QVERIFY(!QFileInfo::exists(old) && !QFileInfo::exists(QFileInfo(old).path()));
        for (const QString &kept : {fresh, handOff() + "/kept", handOff() + "/202001010000.jpg",
                                    documents + "/old-letter.jpg", documents + "/sub/202001010000.jpg"})
            QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
        // The link itself must still be a link, not removed or replaced.
        QVERIFY(QFileInfo(handOff() + "/mail-link33").isSymLink());
    }

    // Four ways the cache or hand-off folder can lead elsewhere or be open to others. In each,
    // sending must fail and touch nothing.
    void handOffFolderThatIsNotTheUsersAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cache folder is a link to documents") << "quiltora link";
        QTest::newRow("hand-off folder is a link to documents") << "mail link";
        QTest::newRow("hand-off folder writable by others") << "mail 0777";
        QTest::newRow("hand-off folder of another user") << "mail owned";
    }
    void handOffFolderThatIsNotTheUsersAlone()
    {
        QFETCH(QString, kind);
        const QString documents = desktop->path() + "/documents";
        QVERIFY(QDir().mkpath(documents));
        // A nine-day-old folder in documents, named like a mail folder, which a clean-up going
        // through a link would find.
        const QString letter = documents + "/mail-letter";
        QVERIFY(QDir().mkpath(letter) && writeFile(letter + "/old.jpg", "kept") &&
                setAge(letter + "/old.jpg", 9 * 24 * 3600));
        QVERIFY(setAge(letter, 9 * 24 * 3600));
        const QString cache = desktop->cacheHome() + "/quiltora";
        if (kind == "quiltora link") {
            QVERIFY(QFile::link(documents, cache));
        } else {
            // The cache folder is made private to its owner, so in the remaining kinds only the
            // hand-off folder is at fault.
            QVERIFY(QDir().mkpath(cache) &&
                    QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            if (kind == "mail link") {
                QVERIFY(QFile::link(documents, handOff()));
            } else {
                QVERIFY(QDir().mkpath(handOff()));
                // chown to uid and gid 65534 needs root; without it this row is skipped.
                if (kind == "mail 0777")
                    QCOMPARE(::chmod(QFile::encodeName(handOff()).constData(), 0777), 0);
                else if (::geteuid() != 0 ||
                         ::chown(QFile::encodeName(handOff()).constData(), 65534, 65534) != 0)
                    QSKIP("needs root, to give the folder to another user");
            }
        }
        const QStringList before = QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Failed, not Declined: a handler exists, but the hand-off folder is refused.
        QCOMPARE(send(source("202401020304.jpg", pictureBytes(7))), Outcome::Failed);

        // No url log means the handler never ran. documents and the old file's contents must be
        // unchanged.
        QVERIFY(!QFileInfo::exists(log + "/url"));
        QCOMPARE(QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(readFile(letter + "/old.jpg"), QByteArray("kept"));
        // QFile::remove deletes a link itself. A real folder fails that and is removed with its
        // contents, so the next init never clears documents through a link.
        QVERIFY(QFile::remove(cache) || QDir(cache).removeRecursively());
    }

    void failures_data()
    {
        // Names the fault that failures() sets up; mailerRuns tells whether the handler is
        // expected to have been started.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("mailerRuns");
        QTest::newRow("mail program gives up") << "mailer exits 3" << true;
        QTest::newRow("mail program gives up where xdg-email would not tell")
            << "xdg-email hides the exit" << true;
        QTest::newRow("entry's TryExec program is not installed") << "try exec missing" << false;
        QTest::newRow("attachment missing") << "missing attachment" << false;
        QTest::newRow("attachment is a pipe") << "pipe" << false;
        QTest::newRow("hand-off folder cannot be made") << "cache is a file" << false;
        QTest::newRow("declared program is not installed") << "missing program" << false;
        QTest::newRow("declared entry does not exist") << "missing entry" << false;
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(bool, mailerRuns);
        QString attachment = source("202401020304.jpg", pictureBytes(4));
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        const QByteArray path = qgetenv("PATH");
        // Restores cache home and PATH and removes the pipe on every exit, including an early
        // return from a failed QVERIFY.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_CACHE_HOME", cacheHome);
            qputenv("PATH", path);
            QFile::remove(sources + "/202401020304.pipe");
        });
        const QString entry = desktop->path() + "/data/applications/quiltora-test-mailto.desktop";
        const QByteArray mailer = QFile::encodeName(desktop->path() + "/bin/mailto-handler");
        if (fault == "mailer exits 3") {
            QVERIFY(writeFile(log + "/exitcode", "3"));
        } else if (fault == "xdg-email hides the exit") {
            // as xdg-utils 1.2.1 does: it starts the mail program and says 0, whatever that returns
            QVERIFY(writeFile(log + "/exitcode", "3"));
            // A script placed first in PATH runs the handler, throws away its exit status and
            // exits 0. The outcome must still not be HandedOver.
            QVERIFY(writeFile(desktop->path() + "/bin/xdg-email",
                              "#!/bin/sh\n\"" + mailer + "\" mailto:?subject=x >/dev/null 2>&1\nexit 0\n"));
            QVERIFY(QFile::setPermissions(desktop->path() + "/bin/xdg-email",
                                          QFile::ReadOwner | QFile::ExeOwner));
            qputenv("PATH", QFile::encodeName(desktop->path() + "/bin:") + path);
        } else if (fault == "try exec missing") {
            // The entry's TryExec names a program that does not exist, so its Exec must not be
            // started.
            QVERIFY(writeFile(
                entry, "[Desktop Entry]\nType=Application\nName=R\nTryExec=/opt/gone/mailer\nExec=" + mailer +
                           " %u\n"));
        } else if (fault == "missing attachment") {
            attachment += ".gone";
        } else if (fault == "pipe") {
            attachment = sources + "/202401020304.pipe";
            // A named pipe in place of a regular file; no handler run and no copy are expected.
            QVERIFY(::mkfifo(QFile::encodeName(attachment).constData(), 0600) == 0);
        } else if (fault == "cache is a file") {
            QVERIFY(writeFile(sources + "/file", ""));
            // A regular file as cache home leaves no way to create the hand-off folder under it.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(sources + "/file"));
        } else if (fault == "missing program") {
            QVERIFY(writeFile(desktop->path() + "/data/applications/quiltora-test-mailto.desktop",
                              "[Desktop Entry]\nType=Application\nName=Gone\nExec=/opt/gone/mailer %u\n"));
        } else if (fault == "missing entry") {
            QVERIFY(QFile::remove(desktop->path() + "/data/applications/quiltora-test-mailto.desktop"));
        }

        const Outcome result = send(attachment);

        QVERIFY(result != Outcome::HandedOver);
        // (xdg-mime itself names no program whose command is missing)
        if (fault != "mailer exits 3" && fault != "xdg-email hides the exit" && fault != "missing program" &&
            fault != "missing entry")
            QCOMPARE(result, Outcome::Failed);
        QCOMPARE(QFileInfo::exists(log + "/url"), mailerRuns);
        // If the handler never ran, no copy may remain.
        if (!mailerRuns)
            QCOMPARE(copies(), QStringList());
        QFile::remove(desktop->path() + "/bin/xdg-email");
    }

    // Stand-ins named as the real programs, started from entries as Debian ships them: each notes
    // the words it was given, and a terminal notes its own and runs the program after "-e".
    void knownProgramsAsTheirEntriesStartThem_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<bool>("inTerminal");
        QTest::addColumn<bool>("attached");
        QTest::newRow("KMail: the entry's name as the window title, the subject kept")
            << QByteArray("kmail") << QByteArray("Name=KMail\nExec=@ -qwindowtitle %c %u\n")
            << QByteArray("-qwindowtitle|KMail|--subject|(添付画像あり)|--attach|file://<copy>") << false
            << true;
        QTest::newRow("Sylpheed: the picture as an option, not attach=")
            << QByteArray("sylpheed") << QByteArray("Name=Sylpheed\nExec=@ %u\nTerminal=false\n")
            << QByteArray(
                   "--compose|mailto:?subject=%28%E6%B7%BB%E4%BB%98%E7%94%BB%E5%83%8F%E3%81%82%E3%82%8A%29|"
                   "--attach|<copy>")
            << false << true;
        QTest::newRow("NeoMutt: in a terminal, with its options")
            << QByteArray("neomutt") << QByteArray("Name=neomutt\nExec=@ %u\nTerminal=true\n")
            << QByteArray("-s|(添付画像あり)|-a|<copy>|--") << true << true;
        QTest::newRow("aerc: in a terminal, the address alone, the copy kept for the user")
            << QByteArray("aerc") << QByteArray("Name=aerc\nExec=@ %u\nTerminal=true\n")
            << QByteArray("mailto:?subject=%28%E6%B7%BB%E4%BB%98%E7%94%BB%E5%83%8F%E3%81%82%E3%82%8A%29")
            << true << false;
    }
    void knownProgramsAsTheirEntriesStartThem()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, words);
        QFETCH(bool, inTerminal);
        QFETCH(bool, attached);
        const QString bin = desktop->path() + "/bin";
        const QString programPath = bin + "/" + QString::fromLatin1(program);
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            QFile::remove(bin + "/x-terminal-emulator");
            QFile::remove(programPath);
        });
        // Each script writes its arguments, each followed by "|", to log/<its own name>, found
        // relative to its own bin folder. printf repeats its format once per argument.
        const QByteArray noteWords = "#!/bin/sh\nout=\"$(dirname \"$0\")/../log/$(basename \"$0\")\"\n"
                                     "printf '%s|' \"$@\" > \"$out\"\n";
        // The terminal script logs too. If its first word is -e, it drops that word and execs the
        // rest, so the program writes its own log as well.
        QVERIFY(
            writeFile(bin + "/x-terminal-emulator", noteWords + "[ \"$1\" = -e ] && shift && exec \"$@\"\n"));
        QVERIFY(writeFile(programPath, noteWords));
        for (const QString &script : {bin + "/x-terminal-emulator", programPath})
            QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
        // bin comes first in PATH, so the terminal found is this script.
        qputenv("PATH", QFile::encodeName(bin + ":") + path);
        // Every "@" in the row's entry becomes the script's full path, so Exec starts it by path.
        QVERIFY(writeFile(desktop->path() + "/data/applications/quiltora-test-mailto.desktop",
                          "[Desktop Entry]\nType=Application\n" +
                              QByteArray(entry).replace('@', QFile::encodeName(programPath))));

        SimpleMapi mapi;
        const QString attachment = source("202401020304.jpg", pictureBytes(9));
        const MailHandOff sent = mapi.SendMail(boardMailMessage(QFile::encodeName(attachment)));
        QCOMPARE(sent.outcome, Outcome::HandedOver);

        QCOMPARE(copies().size(), 1);
        const QByteArray copy = QFile::encodeName(handOff() + "/" + copies()[0]);
        // notAttached lists the copies the program's command could not carry: empty when attached,
        // otherwise the one copy, which is kept.
        QCOMPARE(sent.notAttached, attached ? QList<QByteArray>() : QList<QByteArray>{copy});
        QCOMPARE(readFile(QFile::decodeName(copy)), pictureBytes(9));
        // The expected words end with "|" because printf writes one after every word.
        QCOMPARE(QString::fromUtf8(readFile(log + "/" + program)),
                 QString::fromUtf8(QByteArray(words).replace("<copy>", copy) + "|"));
        if (inTerminal)
            QCOMPARE(QString::fromUtf8(readFile(log + "/x-terminal-emulator")),
                     QString::fromUtf8("-e|" + QFile::encodeName(programPath) + "|" +
                                       QByteArray(words).replace("<copy>", copy) + "|"));
        else
            QVERIFY(!QFileInfo::exists(log + "/x-terminal-emulator"));
    }

    void withoutAMailProgramTheAnswerIsOneForTheWholeRun()
    {
        // With no mailto handler left, SendMail answers Declined and no hand-off folder is made.
        desktop->forgetHandlers();
        const QString attachment = source("202401020304.jpg", pictureBytes(5));
        SimpleMapi mapi;
        const MapiMessage message = boardMailMessage(QFile::encodeName(attachment));
        QCOMPARE(mapi.SendMail(message).outcome, Outcome::Declined);
        QVERIFY(!QFileInfo::exists(handOff()));

        // a mail program set up while the program runs counts from its next start
        desktop->registerHandler("mailto", RecordingMailer);
        // The same SimpleMapi object answers Declined again and starts nothing. A new object finds
        // the handler and hands over.
        QCOMPARE(mapi.SendMail(message).outcome, Outcome::Declined);
        QVERIFY(!QFileInfo::exists(log + "/url"));

        SimpleMapi nextRun;
        QCOMPARE(nextRun.SendMail(message).outcome, Outcome::HandedOver);
        QVERIFY(QFileInfo::exists(log + "/url"));
    }

    void aMailProgramThatStaysIsNotWaitedFor()
    {
        // a mail program that was not running yet: its launcher lasts as long as it does
        QVERIFY(writeFile(log + "/stay", ""));
        QElapsedTimer timer;
        timer.start();
        // SendMail must return well under 30 seconds while the handler keeps running. The url log
        // is then awaited with QTRY.
        QCOMPARE(send(source("202401020304.jpg", pictureBytes(8))), Outcome::HandedOver);
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QTRY_VERIFY(QFileInfo::exists(log + "/url"));
        QVERIFY(QFile::remove(log + "/stay")); // lets it go
    }

    void waitsLikeAModalDialog()
    {
        // A focused line edit receives keys. log/type holds the text the handler is expected to
        // type while the mail is being handed over.
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QVERIFY(writeFile(log + "/type", "typed"));
        bool eventsRanMeanwhile = false;
        bool inside = true;
        // A zero-delay timer fires only when events are processed, and inside is true only during
        // send. So the flag shows the event loop ran while SendMail waited.
        QTimer::singleShot(0, &edit, [&] { eventsRanMeanwhile = inside; });

        QCOMPARE(send(source("202401020304.jpg", pictureBytes(6))), Outcome::HandedOver);
        inside = false;

        QVERIFY(eventsRanMeanwhile);
        // Still empty when SendMail returns, because keyboard input was held back. QTRY_COMPARE
        // then waits for it to arrive.
        QCOMPARE(edit.text(), QString());
        // typing during the mail was held back, not lost
        QTRY_COMPARE(edit.text(), "typed");
    }
};

// Creates a full application object, as the test shows a widget.
QTEST_MAIN(TestMailXvfb)
#include "tst_mail_xvfb.moc"
