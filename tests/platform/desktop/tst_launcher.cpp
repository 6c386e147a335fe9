// Starting helper programs (mail programs, the browser opener) without waiting on their lifetime.
#include "platform/desktop/launcher.h"
#include "support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quiltora;
using namespace std::chrono_literals;
using quiltora::test::readFile;
using quiltora::test::writeFile;

// Lets LaunchOutcome::Kind travel as a QTest data column and through QFETCH.
Q_DECLARE_METATYPE(LaunchOutcome::Kind)

namespace {

// waitpid(-1, WNOHANG) fails with ECHILD only when this process has no child at all, running or
// ended. A child that has ended is reaped by the call as a side effect.
bool hasChildren()
{
    int status;
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}

// Reads the PPid line of /proc/<pid>/status, so a line like PPid: 812 gives 812. It returns -1
// when the line is absent, as when the file could not be read.
qint64 parentOf(qint64 pid)
{
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
    const qsizetype at = status.indexOf("PPid:");
    return at < 0 ? -1 : status.mid(at + 5, status.indexOf('\n', at) - at - 5).trimmed().toLongLong();
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes body under a /bin/sh first line, makes the file executable by the owner only, and
    // returns the path in the file-name encoding launch takes. A fixture that cannot be written
    // ends the whole run.
    QByteArray script(const QString &name, const QByteArray &body)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, "#!/bin/sh\n" + body) ||
            !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qFatal("cannot write fixture");
        return QFile::encodeName(path);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Runs after every test: nothing launch started may remain a child of the test process,
    // whether still running or unreaped.
    void cleanup() { QVERIFY2(!hasChildren(), "a launched program was left for us to reap"); }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<LaunchOutcome::Kind>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("ends well") << QByteArray("exit 0\n") << LaunchOutcome::Ended << 0;
        QTest::newRow("ends with a failure") << QByteArray("exit 3\n") << LaunchOutcome::Ended << 3;
        // cat ends at once only because its input is at end of file; the descriptor test shows
        // that this input is /dev/null.
        QTest::newRow("reads its input to the end at once")
            << QByteArray("cat\n") << LaunchOutcome::Ended << 0;
        // A signal ending the program reports Crashed with exitCode -1, the same exit code the
        // NotStarted row expects.
        QTest::newRow("killed by a signal") << QByteArray("kill -SEGV $$\n") << LaunchOutcome::Crashed << -1;
        QTest::newRow("no interpreter") << QByteArray() << LaunchOutcome::NotStarted << -1;
    }
    void outcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(LaunchOutcome::Kind, kind);
        QFETCH(int, exitCode);
        QByteArray program = script(QStringLiteral("outcome"), body);
        if (body.isEmpty()) {
            // The empty-body row overwrites the script with a first line naming no existing shell,
            // so the exec fails and launch must report NotStarted.
            QVERIFY(writeFile(QFile::decodeName(program), "#!/no/such/shell\n"));
        }
        const LaunchOutcome outcome = launch(program, {}, 20s);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.exitCode, exitCode);
    }

    void programsThatCannotBeStarted_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("not in PATH") << QByteArray("quiltora-no-such-program");
        QTest::newRow("missing path") << QByteArray("/no/such/program");
        QTest::newRow("a folder") << QByteArray("/tmp");
    }
    void programsThatCannotBeStarted()
    {
        QFETCH(QByteArray, program);
        const QByteArray plain = QFile::encodeName(dir.filePath(QStringLiteral("plain")));
        // plain is ordinary text the test never makes executable, and it must be refused just like
        // the row's program.
        QVERIFY(writeFile(QFile::decodeName(plain), "not a program"));
        QCOMPARE(launch(program, {}, 5s).kind, LaunchOutcome::NotStarted);
        QCOMPARE(launch(plain, {}, 5s).kind, LaunchOutcome::NotStarted);
        QVERIFY(findProgram(program).isEmpty());
        // findProgram gives an empty result for each unstartable name, yet resolves sh through
        // PATH to a full path.
        QVERIFY(findProgram("sh").endsWith("/sh"));
    }

    void aLongRunningProgramIsLeftRunningOnItsOwn()
    {
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        const QByteArray program = script(QStringLiteral("long"), "echo $$ > \"$1\"\nexec sleep 60\n");
        QElapsedTimer timer;
        timer.start();
        // Waits 300 ms on a program that runs for 60 s, so launch must return Running once the
        // wait ends.
        const LaunchOutcome outcome = launch(program, {QFile::encodeName(pidFile)}, 300ms);
        QCOMPARE(outcome.kind, LaunchOutcome::Running);
        // returned after the wait, not after the program
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        // $$ is the shell's pid, and exec sleep keeps it, so the file names the sleeping process.
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
        const qint64 pid = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid_t(pid), 0) == 0);
        // The program is not a child of ours; the next test finds that its parent is a watcher
        // holding a report pipe.
        QVERIFY(parentOf(pid) != QCoreApplication::applicationPid());
        ::kill(pid_t(pid), SIGTERM);
    }

    void theProgramAndItsWatcherHoldNothingOfOurs()
    {
        // stand-ins for the window's connection and a folder kept open, one of them kept across exec
        int pair[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
        const int folder = ::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        const QString pidFile = dir.filePath(QStringLiteral("held"));
        const QByteArray program =
            script(QStringLiteral("holds"), "echo $$ > \"$1\"\necho noise >&2\nexec sleep 60\n");
        // A wait of 0 ms returns Running at once. The descriptors are closed only after launch, so
        // they were open in this process while it started the program.
        QCOMPARE(launch(program, {QFile::encodeName(pidFile)}, 0ms).kind, LaunchOutcome::Running);
        ::close(pair[0]);
        ::close(pair[1]);
        ::close(folder);
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
        const qint64 pid = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(pid > 0);
        const qint64 watcher = parentOf(pid);
        const auto descriptors = [](qint64 process) {
            QMap<int, QString> held;
            const QString folder = QStringLiteral("/proc/%1/fd").arg(process);
            for (const QString &name : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot))
                held.insert(name.toInt(), QFile::symLinkTarget(folder + u'/' + name));
            return held;
        };
        // Waiting until the exe link names sleep ensures the shell has exec'd, so the descriptors
        // read are the ones sleep runs with.
        QTRY_COMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().section(u'/', -1),
                     QStringLiteral("sleep"));
        const QMap<int, QString> programHeld = descriptors(pid);
        QMap<int, QString> watcherHeld = descriptors(watcher);
        ::kill(pid_t(pid), SIGTERM);
        // input and both outputs go nowhere, and nothing else is open
        const QMap<int, QString> devNull{{0, QStringLiteral("/dev/null")},
                                         {1, QStringLiteral("/dev/null")},
                                         {2, QStringLiteral("/dev/null")}};
        QCOMPARE(programHeld, devNull);
        // the watcher has only the pipe of its report besides
        QCOMPARE(watcherHeld.size(), 4);
        QCOMPARE(watcherHeld.firstKey(), 0);
        QVERIFY2(watcherHeld.value(3).endsWith(u"]") && watcherHeld.value(3).contains(u"pipe:["),
                 qPrintable(watcherHeld.value(3)));
        watcherHeld.remove(3);
        QCOMPARE(watcherHeld, devNull);
    }

    void theTokenReplacesQuiltorasOwn_data()
    {
        QTest::addColumn<QByteArrayList>("own");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArrayList>("started");
        const QByteArrayList plain{"HOME=/home/u", "XDG_ACTIVATION_TOKEN_LIKE=kept", "ODD"};
        QTest::newRow("a token given")
            << plain << QByteArray("tok-1")
            << plain + QByteArrayList{"XDG_ACTIVATION_TOKEN=tok-1", "DESKTOP_STARTUP_ID=tok-1"};
        QTest::newRow("Quiltora's own start tokens are never passed on")
            << QByteArrayList{"XDG_ACTIVATION_TOKEN=spent", "HOME=/home/u", "DESKTOP_STARTUP_ID=spent"}
            << QByteArray() << QByteArrayList{"HOME=/home/u"};
        QTest::newRow("the new one in their place")
            << QByteArrayList{"DESKTOP_STARTUP_ID=spent", "HOME=/home/u"} << QByteArray("tok-2")
            << QByteArrayList{"HOME=/home/u", "XDG_ACTIVATION_TOKEN=tok-2", "DESKTOP_STARTUP_ID=tok-2"};
        // A token containing a zero byte could not be set in an environment, so none is added.
        QTest::newRow("one no environment can hold") << plain << QByteArray("to\0k", 4) << plain;
    }
    void theTokenReplacesQuiltorasOwn()
    {
        QFETCH(QByteArrayList, own);
        QFETCH(QByteArray, token);
        QFETCH(QByteArrayList, started);
        QCOMPARE(startedEnvironment(own, token), started);
    }

    void theProgramGetsTheToken()
    {
        const QString out = dir.filePath(QStringLiteral("token"));
        const QByteArray program =
            script(QStringLiteral("tells"),
                   "printf '%s %s' \"$XDG_ACTIVATION_TOKEN\" \"$DESKTOP_STARTUP_ID\" > \"$1\"\n");
        qputenv("DESKTOP_STARTUP_ID", "quiltoras-own");
        QCOMPARE(launch(program, {QFile::encodeName(out)}, 20s, "given").kind, LaunchOutcome::Ended);
        QCOMPARE(readFile(out), QByteArray("given given"));
        // Without a token the program sees neither variable, even though DESKTOP_STARTUP_ID is
        // still set here, so printf writes just the space.
        QCOMPARE(launch(program, {QFile::encodeName(out)}, 20s).kind, LaunchOutcome::Ended);
        qunsetenv("DESKTOP_STARTUP_ID");
        QCOMPARE(readFile(out), QByteArray(" "));
    }

    void argumentsArriveAsTheirBytes()
    {
        const QString out = dir.filePath(QStringLiteral("argument"));
        const QByteArray program = script(QStringLiteral("echoes"), "printf '%s' \"$1\" > \"$2\"\n");
        // Bytes outside UTF-8 such as the trailing 0xff, markup and a shell substitution must all
        // come back byte for byte. This shows no recoding and no shell expansion on the way to the
        // script.
        const QByteArray bytes("\xe5\xe6 <b>&amp; $(id)\xff");
        QCOMPARE(launch(program, {bytes, QFile::encodeName(out)}, 20s).kind, LaunchOutcome::Ended);
        QCOMPARE(readFile(out), bytes);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
