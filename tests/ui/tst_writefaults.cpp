// Every way a write can fail, for the three commands that write files: the old file stays byte for
// byte, no temporary file is left, and the failure box says which file.
#include "output/mailboard.h"
#include "support/immutable.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Each value sets the target up in its own way before the click: PartWay counts on a small file
// size limit, ReadOnlyFolder on an immutable flag, and the last three need no old file.
enum Fault { PartWay, ReadOnlyFolder, ReadOnlyFile, FolderOfThatName, MissingFolder };

QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file shows up in the
    // comparison even if its name starts with a dot.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Makes a file size limit that any picture or layout exceeds; a write over it fails instead of
// ending the process.
void limitFileSize()
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered and the hard limit is left alone, so setting the saved soft
    // limit back later is allowed without privileges.
    limit.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

class TestWriteFaults : public QObject {
    Q_OBJECT
private slots:
    // Export and layout get five rows each and mail gets three, which makes thirteen rows.
    void oldFileKeptAndNoTemporaryLeft_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("fault");
        for (const char *command : {"export", "layout", "mail"}) {
            QTest::addRow("%s, write fails part-way", command) << command << int(PartWay);
            QTest::addRow("%s, read-only folder", command) << command << int(ReadOnlyFolder);
            QTest::addRow("%s, folder of that name", command) << command << int(FolderOfThatName);
            // the mail's own picture is made anew, and its private folder is made when missing
            if (QByteArray(command) != "mail") {
                QTest::addRow("%s, read-only file", command) << command << int(ReadOnlyFile);
                QTest::addRow("%s, missing folder", command) << command << int(MissingFolder);
            }
        }
    }
    void oldFileKeptAndNoTemporaryLeft()
    {
        QFETCH(QString, command);
        QFETCH(int, fault);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The CRLF line ends make the byte comparison also catch a rewrite that changes the line
        // endings.
        const QByteArray old = "[SET]\r\nLayout=3x2t\r\n; the old content, kept byte for byte\r\n";
        const bool mail = command == u"mail";

        // The file the command writes: for the mail, the picture named by the minute in the
        // program's private folder; both this minute and the next are prepared, in case the
        // minute turns.
        QStringList targets;
        QString written = folder.path();
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        // The guard restores the caller's cache location even when a QVERIFY below returns early.
        const auto restoreCache = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheHome); });
        if (mail) {
            // Pointing the cache home at the temporary folder puts the program's private folder
            // inside it, so the test can inspect and clean it.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.path()));
            written = folder.filePath(QStringLiteral("quiltora"));
            QVERIFY(QDir().mkpath(written) &&
                    QFile::setPermissions(written, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            const QDateTime now = QDateTime::currentDateTime();
            for (int m : {0, 1})
                targets << QFile::decodeName(MailPicture(minuteStamp(now.addSecs(60 * m))).path());
        } else {
            // The "gone" folder is never created, so the command has to fail on a missing folder
            // and not just on the file.
            targets << folder.filePath(fault == MissingFolder ? QStringLiteral("gone/out.file")
                                                              : QStringLiteral("out.file"));
        }
        for (const QString &target : targets) {
            // Only these faults write an old file first, because only for them is there a file
            // that must survive.
            if (fault == PartWay || fault == ReadOnlyFile || fault == ReadOnlyFolder) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
            }
            if (fault == ReadOnlyFile)
                QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
            if (fault == FolderOfThatName)
                QVERIFY(QDir().mkdir(target));
        }
        // The snapshot is taken after setup and before the freeze, so any entry the command adds
        // or removes shows in the final comparison.
        const QStringList before = entries(written);
        std::optional<ImmutableGuard> frozen;
        if (fault == ReadOnlyFolder) {
            frozen.emplace(written);
            if (!frozen->ok())
                QSKIP("this file system has no immutable flag");
        }

        QStringList shown;
        {
            ScriptedDialogs dialogs;
            TMainForm1 form;
            TCaptureForm1 capture;
            rlimit saved{};
            getrlimit(RLIMIT_FSIZE, &saved);
            // The limit and the handler are saved for every fault, so the restore lines below can
            // run without checking which fault is set.
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            if (fault == PartWay)
                limitFileSize();
            dialogs.answerFile(targets[0]);
            if (command == u"export")
                dialogs.answerBox(0); // yes, replace it
            QTest::mouseClick(command == u"export" ? form.SpeedButton2
                              : mail               ? form.SpeedButton4
                                                   : form.SpeedButton1,
                              Qt::LeftButton);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
            // Only failure boxes are collected; the replace question and any other box are
            // ignored.
            for (const BoxRequest &box : dialogs.boxes)
                if (box.kind == BoxKind::Failure)
                    shown << box.text;
        }
        // The flag is lifted once the forms and dialogs are destroyed, so the checks and the
        // removal of the temporary folder work on a writable folder.
        frozen.reset();

        QCOMPARE(shown.size(), 1);
        const QString message = command == u"layout" ? QStringLiteral("%1 に書き込めません.")
                                                     : QStringLiteral("ファイル %1 を作成できません.");
        // For mail the minute can turn between setup and the click, so either prepared name is
        // accepted: set up at 12:59:59 and clicked at 13:00:00 gives targets[1].
        QVERIFY2(shown[0] == message.arg(targets[0]) || (mail && shown[0] == message.arg(targets[1])),
                 qPrintable(shown[0]));
        for (const QString &target : targets)
            if (fault == PartWay || fault == ReadOnlyFile || fault == ReadOnlyFolder)
                QCOMPARE(readFile(target), old);
        // An unchanged listing shows that no temporary file was left and nothing else was created;
        // for mail this is the private folder.
        QCOMPARE(entries(written), before);
    }
};

int main(int argc, char **argv)
{
    // A QApplication is needed because the test builds real widgets and clicks their buttons.
    QApplication app(argc, argv);
    TestWriteFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_writefaults.moc"
