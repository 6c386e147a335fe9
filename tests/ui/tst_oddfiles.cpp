// Odd files dropped on the window or named in a layout file: each gives a message or the usual
// outcome, never a hang, a crash or a changed slot.
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "ui/MainWindow1.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Expected message-box texts. Rows compare them exactly, so any change in the program's wording
// fails these tests.
const QString DateMessage = QStringLiteral("日付に変換できない値が渡されました.");
const QString StreamError = QStringLiteral("ストリームからの読み込みエラー.");
const QString NotFound = QStringLiteral(" が見つかりませんでした.");

// Runs as user nobody for its lifetime, where this process is root (whom mode bits do not stop).
class Unprivileged {
public:
    // dropped_ is true only when the process was root and switching the effective uid succeeded.
    // Otherwise nothing changes, and the destructor leaves the uid alone.
    Unprivileged() : dropped_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~Unprivileged()
    {
        if (dropped_ && ::seteuid(0) != 0)
            qFatal("cannot take root back");
    }

private:
    // Set once in the constructor; it decides whether the destructor must restore root.
    bool dropped_;
};

// Answers the opening of one file: the first opening goes through, the file is then removed and
// every later opening is refused, as if the file vanished between two readings. Needs root.
class VanishAfterFirstOpening {
public:
    explicit VanishAfterFirstOpening(const QString &path) : path_(QFile::encodeName(path))
    {
        // FAN_CLASS_CONTENT allows permission events. With FAN_OPEN_PERM, each opening of the
        // marked file waits until this listener answers.
        fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
        // If either call fails, no thread starts, so ok() reports false. The destructor then
        // closes only a valid descriptor.
        if (fd_ < 0 || ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path_.constData()) != 0)
            return;
        // The watcher thread answers openings until the destructor sets stop_.
        watcher_ = std::thread([this] { answer(); });
    }
    ~VanishAfterFirstOpening()
    {
        // stop_ is rechecked after each poll timeout of at most 50 ms, so the join returns shortly
        // after the current batch of events.
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    // True from a successful constructor until the destructor joins the thread.
    bool ok() const { return watcher_.joinable(); }
    int openings() const { return openings_; }

private:
    void answer()
    {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // On a timeout or an error such as an interrupted poll, the loop goes back to check
            // stop_.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // The buffer is aligned for the kernel's metadata records. One read can return several
            // events.
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            auto *event = reinterpret_cast<fanotify_event_metadata *>(buffer);
            // FAN_EVENT_OK checks the bytes left before each record, and FAN_EVENT_NEXT subtracts
            // the record's length. If read returned -1, left is negative and the loop body never
            // runs.
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                // The increment makes the first event count 1, so only that opening is allowed.
                const bool first = ++openings_ == 1;
                // On the second and every later opening, the file is unlinked before the denial is
                // sent.
                if (!first)
                    ::unlink(path_.constData());
                // Each event must get an answer carrying its own descriptor, or the opening
                // process stays blocked. The kernel-opened descriptor is closed afterwards.
                const fanotify_response response{event->fd, static_cast<__u32>(first ? FAN_ALLOW : FAN_DENY)};
                if (::write(fd_, &response, sizeof response) < 0)
                    qWarning("cannot answer an opening");
                ::close(event->fd);
            }
        }
    }

    // The path in local 8-bit encoding, as the unlink system call needs it.
    QByteArray path_;
    int fd_ = -1;
    // Both counters are atomic because the test thread reads them while the watcher thread writes
    // them.
    std::atomic<bool> stop_{false};
    std::atomic<int> openings_{0};
    std::thread watcher_;
};

} // namespace

// All rows share one temporary directory. make() clears any entry left under the same name, so
// rows can reuse names such as fifo.jpg.
class TestOddFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Dropped into slot 1 before each odd file, so a refusal can be seen as this path staying in
    // the slot.
    QString good; // a photo that fills its slot

    // Makes an odd file of the given kind; returns its path, or nothing when the file system would
    // not make it (a test on a missing file would pass for the wrong reason).
    QString make(const QString &kind, const QString &ext)
    {
        // The name is kind.ext, for example "sparse.jpg". An earlier file or folder of that name
        // is removed first, whichever kind it was.
        const QString path = dir.filePath(kind + u'.' + ext);
        const QByteArray name = QFile::encodeName(path);
        ::unlink(name.constData());
        QDir(path).removeRecursively();
        bool made = false;
        struct stat st = {};
        // Each branch confirms with lstat or stat that the entry really has the intended type
        // before reporting success.
        if (kind == u"fifo") {
            made = ::mkfifo(name.constData(), 0644) == 0 && ::lstat(name.constData(), &st) == 0 &&
                   S_ISFIFO(st.st_mode);
        } else if (kind == u"socket") {
            // A bound Unix socket leaves its file in place after the descriptor closes, so the
            // file can still be dropped later.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // qstrncpy truncates to the size of sun_path and null-terminates.
            qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
            made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                   ::lstat(name.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
            if (fd >= 0)
                ::close(fd);
        } else if (kind == u"loop") {
            // A link that points at itself: lstat sees a link, and stat, which follows it, must
            // fail with ELOOP.
            made = QFile::link(path, path) && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
                   ::stat(name.constData(), &st) != 0 && errno == ELOOP;
        } else if (kind == u"folder") {
            made = QDir().mkdir(path);
        } else if (kind == u"unreadable") {
            // A valid 8x6 BMP or 16x12 JPEG with mode 0200, which lets only the owner write. Root
            // ignores the mode, so the tests read it as nobody.
            made =
                writeFile(path, ext == u"bmp" ? makeBmp(quarters({8, 6})) : makeJpeg(quarters({16, 12}))) &&
                ::chmod(name.constData(), 0200) == 0;
        } else if (kind == u"zero") {
            // An empty byte array must give a file of exactly 0 bytes.
            made = writeFile(path, {}) && QFileInfo(path).size() == 0;
        } else if (kind == u"one") {
            made = writeFile(path, ext == u"bmp" ? "B" : "\xFF") && QFileInfo(path).size() == 1;
        } else if (kind == u"sparse") {
            QFile f(path);
            // six gigabytes, nearly all of them holes
            made = f.open(QIODevice::WriteOnly) && f.write(makeJpeg(quarters({16, 12}))) > 0 &&
                   f.resize(qint64(6) << 30) && QFileInfo(path).size() == qint64(6) << 30;
        }
        // An empty string means failure; callers turn it into a failed QVERIFY2 instead of testing
        // a file that does not exist.
        return made ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Open to user nobody, who still belongs to root's group here.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
        // Written once. Every drop test first puts it into slot 1.
        good = dir.filePath(QStringLiteral("good.jpg"));
        QVERIFY(writeFile(good, makeJpeg(quarters({16, 12}))));
    }

    void dropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        // Rows with no message are accepted. Only the two 0-byte rows fill the slot.
        QTest::addColumn<QString>("message"); // empty: the slot is filled
        QTest::newRow("FIFO .jpg") << "fifo"
                                   << "jpg" << StreamError;
        QTest::newRow("FIFO .bmp") << "fifo"
                                   << "bmp" << StreamError;
        QTest::newRow("socket") << "socket"
                                << "jpg" << DateMessage;
        QTest::newRow("symbolic link loop") << "loop"
                                            << "jpg" << DateMessage;
        QTest::newRow("folder named photo.bmp") << "folder"
                                                << "bmp" << DateMessage;
        QTest::newRow("no read permission") << "unreadable"
                                            << "jpg" << DateMessage;
        QTest::newRow("0-byte .bmp") << "zero"
                                     << "bmp" << QString();
        QTest::newRow("0-byte .jpg") << "zero"
                                     << "jpg" << QString();
        QTest::newRow("1-byte .bmp") << "one"
                                     << "bmp" << StreamError;
        QTest::newRow("1-byte .jpg") << "one"
                                     << "jpg" << QStringLiteral("JPEG エラー #52.");
        QTest::newRow("6 GB sparse .jpg")
            << "sparse"
            << "jpg" << QStringLiteral("画像ファイルが大きすぎます (256 MB まで)");
    }
    void dropped()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QFETCH(QString, message);
        const QString path = make(kind, ext);
        QVERIFY2(!path.isEmpty(), "the odd file could not be made");
        // Collects the message boxes the form raises, read back through boxes and boxTexts().
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // Slots are numbered from 1 here, while Images is indexed from 0. Slot 1 is checked
        // together with Images[0].
        pointAtSlot(form, 1);
        dropFiles(&form, {good});
        QCOMPARE(form.slotAt(1).path(), good);
        {
            // The optional limits the drop as nobody to the unreadable row. The brace gives root
            // back before the checks run.
            std::optional<Unprivileged> nobody;
            if (kind == u"unreadable")
                nobody.emplace();
            dropFiles(&form, {path});
        }
        // An accepted 0-byte file takes the slot with no box, and the slot's picture is empty.
        if (message.isEmpty()) {
            QCOMPARE(dialogs.boxes.size(), 0);
            QCOMPARE(form.slotAt(1).path(), path);
            QVERIFY(form.Images[0]->GetPicture().isEmpty());
        } else {
            // A refused file raises exactly one box, and slot 1 keeps the good photo.
            QCOMPARE(dialogs.boxTexts(), QStringList{message});
            QCOMPARE(form.slotAt(1).path(), good);
        }
    }

    // The watcher allows the first opening and refuses the second after deleting the file. The
    // earlier slot contents must survive intact.
    void fileVanishesBetweenTheDateAndThePicture()
    {
        const QString path = dir.filePath(QStringLiteral("vanishing.jpg"));
        QVERIFY(writeFile(path, makeJpeg(quarters({16, 12}))));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        dropFiles(&form, {good});
        // Taken before the second drop, to show that a failed reading changes no caption.
        const QString caption = form.slotAt(1).captionText();
        {
            VanishAfterFirstOpening vanish(path);
            // QSKIP leaves the block, and the watcher's destructor still runs.
            if (!vanish.ok())
                QSKIP("watching a file's openings needs root and fanotify");
            dropFiles(&form, {path});
            // Exactly two openings: one allowed and one refused. A third reading would have shown
            // up here.
            QCOMPARE(vanish.openings(), 2);
        }
        // By now the destructor has joined the watcher, which unlinked the file on the second
        // opening.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(dialogs.boxTexts(), QStringList{StreamError});
        QCOMPARE(form.slotAt(1).path(), good);
        QCOMPARE(form.slotAt(1).captionText(), caption);
        QVERIFY(!form.Images[0]->GetPicture().isEmpty());
    }

    void namedInALayoutFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ext");
        // Only the 0-byte .bmp row is expected to load; every other row reports the path as not
        // found.
        QTest::addColumn<bool>("loads");
        QTest::newRow("FIFO") << "fifo"
                              << "jpg" << false;
        QTest::newRow("socket") << "socket"
                                << "bmp" << false;
        QTest::newRow("symbolic link loop") << "loop"
                                            << "jpg" << false;
        QTest::newRow("folder") << "folder"
                                << "bmp" << false;
        QTest::newRow("no read permission") << "unreadable"
                                            << "bmp" << false;
        QTest::newRow("0-byte .bmp") << "zero"
                                     << "bmp" << true;
        QTest::newRow("1-byte .jpg") << "one"
                                     << "jpg" << false;
        QTest::newRow("6 GB sparse .jpg") << "sparse"
                                          << "jpg" << false;
    }
    void namedInALayoutFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ext);
        QFETCH(bool, loads);
        const QString path = make(kind, ext);
        QVERIFY2(!path.isEmpty(), "the odd file could not be made");
        const QString layout = dir.filePath(QStringLiteral("odd.plo"));
        // A one-line layout with CRLF line ends, naming the odd file as the path for image 1.
        QVERIFY(writeFile(layout, "[SET]\r\nImage1_FilePath=" + QFile::encodeName(path) + "\r\n"));
        // Mode 0644, so the layout itself stays readable for nobody in the unreadable row.
        QVERIFY(QFile::setPermissions(layout, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // Supplies the layout's path as the answer to the file dialog that the next click opens.
        dialogs.answerFile(layout);
        {
            std::optional<Unprivileged> nobody;
            if (kind == u"unreadable")
                nobody.emplace();
            QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
            // Loading and settling both happen inside the block, so the unreadable row is read as
            // nobody.
            QVERIFY(settle(form));
        }
        // A failing row gives one box with the path followed by NotFound and leaves slot 1 empty.
        QCOMPARE(dialogs.boxTexts(), loads ? QStringList() : QStringList{path + NotFound});
        QCOMPARE(form.slotAt(1).path(), loads ? path : QString());
    }

    void oddLayoutFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("6 GB sparse") << "sparse";
        QTest::newRow("symbolic link loop") << "loop";
    }
    // Here the layout file itself is odd, for both the load and the save.
    void oddLayoutFiles()
    {
        QFETCH(QString, kind);
        const QString layout = make(kind, QStringLiteral("plo"));
        QVERIFY2(!layout.isEmpty(), "the odd file could not be made");
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // A non-default arrangement is picked first, so any load that changed the arrangement
        // would show.
        QTest::mouseClick(arrangementButton(form, "2x3y"), Qt::LeftButton);
        dialogs.answerFile(layout);
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
        QVERIFY(settle(form));
        // Read as a missing file: nothing changes, nothing is shown.
        QCOMPARE(dialogs.boxes.size(), 0);
        QVERIFY(arrangementButton(form, "2x3y")->isChecked());
        // Saving onto it refuses with the message and leaves it as it is.
        const QFileInfo before(layout);
        dialogs.answerFile(layout);
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
        // SpeedButton1 saves the layout; onto an odd file it must give the one "cannot write"
        // message.
        QCOMPARE(dialogs.boxTexts(), QStringList{layout + QStringLiteral(" に書き込めません.")});
        QCOMPARE(QFileInfo(layout).size(), before.size());
        // A folder stays a folder, and no other kind has been turned into one.
        QCOMPARE(QFileInfo(layout).isDir(), kind == u"folder");
    }
};

QTEST_MAIN(TestOddFiles)
#include "tst_oddfiles.moc"
