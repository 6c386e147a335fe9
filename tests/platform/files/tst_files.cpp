/*
 * Tests replaceFileContents, which swaps a file's whole content for new bytes, and writeFreshFile.
 * The table-driven replace test builds one of eight starting states in a throw-away folder under a
 * 027 umask. It runs the replacement, in a forked child when a file size limit must apply, then
 * checks the result flag, the content, the mode bits, a symbolic link and the exact folder
 * listing. Further tests cover leftovers of a killed run, a writer killed at several moments, and
 * saving while /proc is empty. Forked children report only through their exit status.
 */
#include "platform/files/files.h"
#include "support/immutable.h"
#include "support/otheruser.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quiltora;
using quiltora::test::readFile;

namespace {

// Starting states for replace(); each names what sits at, or around, the target path before the
// call.
enum class Setup {
    NewFile,
    ExistingFile,
    SymlinkToFile,
    ReadOnlyFile,
    ImmutableFolder,
    PathIsFolder,
    MissingFolder,
    FileSizeLimit,
};

// Content put in every pre-existing target, so a refused replacement shows in the bytes left
// behind.
const QByteArray OldContent = "[SET]\r\nLayout=2x2y\r\n";

// Writes data, then sets the mode with chmod, so the bits are exact whatever the umask; false if
// either step fails.
bool writeFile(const QString &path, const QByteArray &data, mode_t mode)
{
    return test::writeFile(path, data) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Uses lstat, so for a symbolic link it reports the link itself; 0 when the path cannot be
// examined, which matches no expected mode.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Runs the replacement in a child, so the file size limit stays there.
bool replaceUnderSizeLimit(const QString &path, const QByteArray &data, rlim_t limit)
{
    const pid_t pid = ::fork();
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child, so the result comes back through the return value.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both set; the limit lives only in the child, and the parent is
        // unaffected.
        struct rlimit rl;
        rl.rlim_cur = rl.rlim_max = limit;
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(replaceFileContents(path, data) ? 0 : 1);
    }
    int status = 0;
    // Only a normal exit carries a result; a child killed by a signal reported nothing.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return true; // reported as the wrong outcome
    return WEXITSTATUS(status) == 0;
}

// Sets the process umask for its lifetime and puts the previous one back on destruction, so later
// tests see the usual mask.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void replace_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("new file") << Setup::NewFile << true;
        QTest::newRow("existing file keeps its mode") << Setup::ExistingFile << true;
        QTest::newRow("symbolic link stays a link") << Setup::SymlinkToFile << true;
        QTest::newRow("read-only file") << Setup::ReadOnlyFile << false;
        QTest::newRow("immutable folder") << Setup::ImmutableFolder << false;
        QTest::newRow("path is a folder") << Setup::PathIsFolder << false;
        QTest::newRow("missing folder") << Setup::MissingFolder << false;
        QTest::newRow("write fails part-way") << Setup::FileSizeLimit << false;
    }
    void replace()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, replaced);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString folder = temp.path();
        QString path = folder + "/layout.plo";
        QString file = path; // the file whose content is replaced
        QStringList entries{"layout.plo"};
        // Mode given to every pre-existing file via chmod and expected afterwards; ReadOnlyFile
        // overrides it.
        mode_t mode = 0660;
        QByteArray data = "[SET]\r\nLayout=3x2t\r\nImage1_FilePath=/home/u/a.jpg\r\n";
        // 027 strips group write and every bit for others, so a newly created file comes out 0640,
        // unlike the 0660 of the prepared files.
        const Umask umask(027);

        switch (setup) {
        case Setup::NewFile:
            break;
        case Setup::ExistingFile:
        // The immutable case needs an existing file, so it can check that nothing in the locked
        // folder changes.
        case Setup::ImmutableFolder:
            QVERIFY(writeFile(file, OldContent, mode));
            break;
        case Setup::SymlinkToFile:
            file = folder + "/real.plo";
            entries = QStringList{"layout.plo", "real.plo"};
            QVERIFY(writeFile(file, OldContent, mode));
            // The target is relative, so the link resolves inside the temporary folder; the
            // replacement must write through it to real.plo.
            QVERIFY(QFile::link("real.plo", path));
            break;
        case Setup::ReadOnlyFile:
            mode = 0444;
            QVERIFY(writeFile(file, OldContent, mode));
            break;
        case Setup::PathIsFolder:
            QVERIFY(QDir(folder).mkdir("layout.plo"));
            break;
        case Setup::MissingFolder:
            // Path and file both point into a folder that is never created, so nothing may appear
            // and the listing stays empty.
            path = file = folder + "/missing/layout.plo";
            entries.clear();
            break;
        case Setup::FileSizeLimit:
            QVERIFY(writeFile(file, OldContent, mode));
            // 64 KiB is larger than the 4096-byte limit used below, so the write stops part-way.
            data = QByteArray(64 * 1024, 'x');
            break;
        }
        // The placeholder is never compared, since a new file is expected to be written.
        const QByteArray before = setup == Setup::NewFile ? QByteArray("<unreadable>") : readFile(file);

        bool result = false;
        if (setup == Setup::ImmutableFolder) {
            // The call sits inside the guard's scope; ok() false skips the row instead of failing
            // it.
            const test::ImmutableGuard guard(folder);
            if (!guard.ok())
                QSKIP("the file system cannot make a folder immutable");
            result = replaceFileContents(path, data);
        } else if (setup == Setup::FileSizeLimit) {
            result = replaceUnderSizeLimit(path, data, 4096);
        } else {
            result = replaceFileContents(path, data);
        }

        QCOMPARE(result, replaced);
        // A folder at the path must survive and stay empty, so no temporary was left inside it.
        if (setup == Setup::PathIsFolder) {
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(
                QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        } else {
            QCOMPARE(readFile(file), replaced ? data : before);
        }
        // Existing files, the link's target included, keep their prepared mode whether or not they
        // were replaced.
        if (setup != Setup::NewFile && setup != Setup::MissingFolder && setup != Setup::PathIsFolder)
            QCOMPARE(modeOf(file) & 07777, mode);
        if (setup == Setup::NewFile)
            QCOMPARE(modeOf(file) & 07777, mode_t(0640)); // 0666 less the umask
        // lstat on path: the link must still be a link, not a regular file put in its place.
        if (setup == Setup::SymlinkToFile)
            QVERIFY(S_ISLNK(modeOf(path)));
        // The sorted listing must hold exactly the expected names, which catches a temporary left
        // behind in any setup.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 entries);
    }

    // A leftover is removed only when its name matches the file being saved, it is a regular file
    // and it belongs to the running user; every other look-alike stays.
    void staleTemporariesOfOursAreRemovedAtTheNextSave()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QDir folder(temp.path());
        const QString kept = folder.filePath("kept.jpg");
        QVERIFY(writeFile(kept, "a file of the user's", 0644));
        // what a run killed between naming its new file and renaming it would have left
        QVERIFY(writeFile(folder.filePath(".out.jpg.quiltora-k1lled"), "half a picture", 0644));
        // look-alikes that are not ours to remove
        QVERIFY(QFile::link(kept, folder.filePath(".out.jpg.quiltora-link")));
        QVERIFY(writeFile(folder.filePath(".other.jpg.quiltora-k1lled"), "another name's", 0644));
        // Expected listing after the save, sorted by name; out.jpg is the file just written.
        QStringList left{".other.jpg.quiltora-k1lled", ".out.jpg.quiltora-link", "kept.jpg", "out.jpg"};
        // The foreign-owner case is added only when files can be given to another user; index 2
        // keeps the list in name order.
        if (test::canActAsOtherUser()) {
            const QString theirs = folder.filePath(".out.jpg.quiltora-theirs");
            QVERIFY(writeFile(theirs, "someone else's", 0644));
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), test::OtherUid, test::OtherUid), 0);
            left.insert(2, ".out.jpg.quiltora-theirs");
        }

        QVERIFY(replaceFileContents(folder.filePath("out.jpg"), "new picture"));
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name),
                 left);
        // The link's target must be unharmed, so the cleanup did not follow the link.
        QCOMPARE(readFile(kept), QByteArray("a file of the user's"));
    }

    void killedWriterLeavesNoDebris()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString path = temp.filePath("board.jpg");
        QVERIFY(writeFile(path, OldContent, 0644));
        // 96 MiB makes the write last long enough for the kills to land at different stages.
        const QByteArray data(96 * 1024 * 1024, 'j');
        // Delays from 0 to 120 ms spread the kill over the write, with a fresh child each round.
        for (int delayMs : {0, 2, 10, 40, 120}) {
            int started[2];
            // The child writes one byte before it starts; the parent's blocking read makes each
            // delay count from the moment the child runs.
            QCOMPARE(::pipe(started), 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(started[0]);
                (void)!::write(started[1], "s", 1);
                ::_exit(replaceFileContents(path, data) ? 0 : 1);
            }
            QVERIFY(pid > 0);
            ::close(started[1]);
            char byte;
            QCOMPARE(::read(started[0], &byte, 1), ssize_t(1));
            ::close(started[0]);
            ::usleep(useconds_t(delayMs) * 1000);
            ::kill(pid, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            const QByteArray now = readFile(path);
            // Whatever stage the kill hit, the target holds one whole version, never a mix.
            QVERIFY2(now == OldContent || now == data, "the file is neither the old nor the new one");
            // Right after the kill the folder holds only the target, so no named temporary
            // survives a SIGKILL.
            QCOMPARE(QDir(temp.path())
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList{"board.jpg"});
        }
    }

    void writesWithoutProc()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString existing = temp.filePath("layout.plo");
        QVERIFY(writeFile(existing, OldContent, 0644));
        const pid_t pid = ::fork();
        if (pid == 0) {
            // a mount namespace of its own, in which /proc is an empty folder, as in some containers
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                ::_exit(77);
            // writeFreshFile takes a folder descriptor and a bare name; the descriptor is opened
            // here, after /proc is hidden.
            const int folder = ::open(QFile::encodeName(temp.path()).constData(), O_RDONLY | O_DIRECTORY);
            // Three writes: over an existing file, to a new path, and through a folder descriptor;
            // the child also confirms /proc/self/fd is really absent.
            const bool written = replaceFileContents(existing, "saved") &&
                                 replaceFileContents(temp.filePath("board.jpg"), "exported") &&
                                 writeFreshFile(folder, "mail.jpg", "mailed", 0600);
            ::_exit(written && !QFile::exists(QStringLiteral("/proc/self/fd")) ? 0 : 1);
        }
        QVERIFY(pid > 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        // Exit 77 comes only from the namespace setup, so it means skip, not failure.
        if (WEXITSTATUS(status) == 77)
            QSKIP("needs root for a mount namespace of its own");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readFile(existing), QByteArray("saved"));
        QCOMPARE(readFile(temp.filePath("board.jpg")), QByteArray("exported"));
        QCOMPARE(readFile(temp.filePath("mail.jpg")), QByteArray("mailed"));
        // No temporaries remain beside the three written files.
        QCOMPARE(QDir(temp.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"board.jpg", "layout.plo", "mail.jpg"}));
    }
};

QTEST_APPLESS_MAIN(TestFiles)
#include "tst_files.moc"
