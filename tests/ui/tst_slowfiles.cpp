/*
 * Checks how the main window behaves when its photos sit on a file system that blocks or slows
 * every read (SlowMount), and how the file dialogs behave when it stalls. Each test mounts the
 * share in Block or Delay mode and skips when the mount cannot be made. It then drives the window
 * with scripted dialogs, often through dropWithoutWaiting so that the test goes on while the read
 * is still pending. A ReleaseLater guard releases the mount after about five seconds, so that a
 * wait on the window's thread ends in a failure instead of a hang. main also runs a child mode,
 * used to check that closing the window ends a process whose read never returns.
 */
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "support/slowmount.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// The suffix the program puts after a missing file's path in its box. The layout test expects
// exactly the path followed by this text, once per missing file.
const QString NotFound = QStringLiteral(" が見つかりませんでした.");

// Lets a blocked share go after a while, so that code which waits for it on the window's thread
// ends (and fails the test) instead of hanging it.
class ReleaseLater {
public:
    // The thread checks done_ every 100 ms, up to 50 times (about five seconds), and then calls
    // release whichever way the loop ended. So the mount is released even when the test has
    // already released it itself.
    explicit ReleaseLater(SlowMount &mount)
        : thread_([this, &mount] {
              for (int i = 0; i < 50 && !done_; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              mount.release();
          })
    {
    }
    // Setting done_ stops the polling within about 100 ms. Joining makes sure the thread never
    // outlives the SlowMount it refers to, so each guard sits in a scope that closes before its
    // mount is destroyed.
    ~ReleaseLater()
    {
        done_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ so that it is initialised before the thread starts and reads it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The colour a JPEG of one plain colour comes back as, near enough.
QColor plain(QColor c)
{
    // Each channel snaps to 0 or 255 only when it is near the end: above 200 becomes 255, below 60
    // becomes 0, anything between is kept. For example, a decoded red of (252, 3, 10) becomes
    // (255, 0, 0), while a blended (128, 128, 0) stays as it is and fails the comparison.
    const auto level = [](int v) { return v > 200 ? 255 : v < 60 ? 0 : v; };
    return QColor(level(c.red()), level(c.green()), level(c.blue()));
}

// k is the 1-based slot number, while Images is 0-based, so slot 1 reads Images[0].
Qt::CursorShape cursorOver(TMainForm1 &form, int k)
{
    return form.Images[std::size_t(k - 1)]->cursor().shape();
}

// In a child: the main window with a drop whose read blocks for good, then the close box.
int closeWhileBlocked(int argc, char **argv)
{
    // Builds the program as it really starts, with the global forms, so the close box goes through
    // the real shutdown path.
    Application application(argc, argv);
    application.CreateForm(MainForm1);
    application.CreateForm(CaptureForm1);
    // The blocked path the parent test passes after the mode flag.
    const QString path = QString::fromLocal8Bit(argv[2]);
    // The timer only fires once Run has started the event loop. It drops the file, then closes the
    // window 200 ms later, while the read is still blocked.
    QTimer::singleShot(0, MainForm1, [path] {
        pointAtSlot(*MainForm1, 1);
        dropWithoutWaiting(MainForm1, {path});
        QTimer::singleShot(200, MainForm1, &QWidget::close);
    });
    application.Run();
    // Reached only if Run returns. The parent looks for this word on standard output.
    std::puts("closed");
    return 0;
}

} // namespace

class TestSlowFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString share;     // what the slow file system passes through
    QString local;     // a photo on a good disk
    QString sameLocal; // the shared photo, read from the good disk

private slots:
    // The share photos and the local photo differ in picture and in write time. The tests expect
    // red at (10, 10) from a share photo and green from the local one, and the two dates give the
    // slots different captions.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        share = dir.filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(share));
        QImage green(640, 480, QImage::Format_RGB32);
        green.fill(Qt::green);
        local = dir.filePath(QStringLiteral("local.jpg"));
        QVERIFY(writeFile(local, makeJpeg(green)));
        QVERIFY(setLocalWriteTime(local, 2019, 5, 6, 7, 8, 10));
        for (const char *name : {"photo.jpg", "photo2.jpg", "photo4.jpg", "photo6.jpg"}) {
            const QString path = share + u'/' + QLatin1String(name);
            QVERIFY(writeFile(path, makeJpeg(quarters({640, 480}))));
            QVERIFY(setLocalWriteTime(path, 2021, 3, 4, 15, 16, 18));
        }
        // A path into the share directory itself, not through the mount, so its reads never block.
        sameLocal = share + QStringLiteral("/photo.jpg");
    }

    // Slot 2 gets the share photo from the good disk first, so that its caption is what slot 1's
    // should become. Slot 1 gets the local photo, so the before state is known.
    void aDropReturnsBeforeItsPhotoIsRead()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        pointAtSlot(form, 2);
        dropFiles(&form, {sameLocal});
        pointAtSlot(form, 1);
        dropFiles(&form, {local});
        const QString before = form.slotAt(1).captionText();
        {
            const ReleaseLater letGo(mount);
            // Returns while the read of the mounted photo is blocked; the checks below run before
            // it ends.
            dropWithoutWaiting(&form, {mount.path(QStringLiteral("photo.jpg"))});
            // back before the read: the slot shows what it showed, with a busy pointer over it
            QCOMPARE(form.slotAt(1).path(), local);
            QCOMPARE(form.slotAt(1).captionText(), before);
            QCOMPARE(cursorOver(form, 1), Qt::BusyCursor);
            QCOMPARE(cursorOver(form, 2), Qt::DragMoveCursor);
            mount.release();
        }
        // By here the guard has joined its thread, so the read can finish and settle waits for it.
        QVERIFY(settle(form));
        // then as a drop from a good disk leaves it
        QCOMPARE(form.slotAt(1).path(), mount.path(QStringLiteral("photo.jpg")));
        // The same file with the same write time, so the two captions must match.
        QCOMPARE(form.slotAt(1).captionText(), form.slotAt(2).captionText());
        QVERIFY(form.slotAt(1).captionShown());
        // The picture in the slot has been decoded, not merely queued for it.
        QVERIFY(!form.Images[0]->GetPicture().needsDecode());
        QCOMPARE(plain(form.Images[0]->grab().toImage().pixelColor(10, 10)), QColor(Qt::red));
        QCOMPARE(cursorOver(form, 1), Qt::DragMoveCursor);
        QCOMPARE(dialogs.boxTexts(), QStringList());
    }

    void aLateResultNeverCoversANewerCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        // after is the path slot 1 must hold at the end; it is empty when New clears the board.
        QTest::newRow("second drop onto the slot") << "drop" << local;
        QTest::newRow("New") << "new" << QString();
        QTest::newRow("layout load") << "layout" << local;
        // the arrangement changes no slot: the photo arrives into the new one
        QTest::newRow("arrangement change") << "arrangement"
                                            << "slow";
    }
    void aLateResultNeverCoversANewerCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, after);
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        const QString slow = mount.path(QStringLiteral("photo.jpg"));
        // The mount's path is only known once the mount exists, so the "slow" row is filled in
        // here.
        if (after == u"slow")
            after = slow;
        const QString layout = dir.filePath(QStringLiteral("local.plo"));
        // A layout whose slot 1 is the local photo, so that loading it gives the same end state as
        // a second drop.
        QVERIFY(writeFile(layout, "[SET]\r\nImage1_FilePath=" + QFile::encodeName(local) + "\r\n"));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // The window is never shown; the checks rest on its slots, pictures and cursors alone.
        pointAtSlot(form, 1);
        {
            const ReleaseLater letGo(mount);
            // The blocked read starts first, so each command below is the newer one.
            dropWithoutWaiting(&form, {slow});
            QCOMPARE(cursorOver(form, 1), Qt::BusyCursor);
            if (command == u"drop") {
                dropFiles(&form, {local});
            } else if (command == u"new") {
                QTest::mouseClick(form.SpeedButton5, Qt::LeftButton);
            } else if (command == u"layout") {
                dialogs.answerFile(layout);
                QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
            } else {
                QTest::mouseClick(arrangementButton(form, "3x2t"), Qt::LeftButton);
            }
            // a read whose slot changed since is waited for by nothing
            if (command != u"arrangement")
                QVERIFY(settle(form));
            // The late read can only finish after this, once the newer command is already in
            // place.
            mount.release();
        }
        // the late read has ended by now, and anything it would do is done
        QTest::qWait(500);
        QVERIFY(settle(form));
        QCOMPARE(form.slotAt(1).path(), after);
        QCOMPARE(form.slotAt(1).captionShown(), !after.isEmpty());
        QCOMPARE(form.Images[0]->GetPicture().isEmpty(), after.isEmpty());
        if (!after.isEmpty())
            QCOMPARE(plain(form.Images[0]->grab().toImage().pixelColor(10, 10)),
                     QColor(after == local ? Qt::green : Qt::red));
        QCOMPARE(cursorOver(form, 1), Qt::DragMoveCursor);
        QCOMPARE(dialogs.boxTexts(), QStringList());
    }

    // Two drops onto one slot, the second of a damaged photo that fails at once: as one after the
    // other, the first photo ends up in the slot and the second only brings its message.
    void aLaterDropThatFailsKeepsTheEarlierPhoto()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
        QVERIFY(writeFile(damaged, "not a picture"));
        const QString slow = mount.path(QStringLiteral("photo.jpg"));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        {
            const ReleaseLater letGo(mount);
            dropWithoutWaiting(&form, {slow});
            dropWithoutWaiting(&form, {damaged});
            // The damaged file fails while the first read is still blocked, so its box comes
            // before the first photo.
            QTRY_COMPARE(dialogs.boxTexts().size(), 1);
            // The slot stays busy because the earlier read is still pending.
            QCOMPARE(cursorOver(form, 1), Qt::BusyCursor);
            mount.release();
        }
        QVERIFY(settle(form));
        QCOMPARE(form.slotAt(1).path(), slow);
        QVERIFY(form.slotAt(1).captionShown());
        QCOMPARE(plain(form.Images[0]->grab().toImage().pixelColor(10, 10)), QColor(Qt::red));
        QCOMPARE(cursorOver(form, 1), Qt::DragMoveCursor);
    }

    void aLayoutFromASlowShareSpeaksInSlotOrderWhenRead()
    {
        // Every read is delayed rather than blocked, so the layout load finishes on its own.
        SlowMount mount(share, SlowMount::Mode::Delay, 100);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        // Six slots in the 3x2t arrangement, each with a caption; slots 3 and 5 name files the
        // share does not hold.
        QByteArray stored = "[SET]\r\nLayout=3x2t\r\n";
        const QStringList names{"photo.jpg",  "photo2.jpg", "gone3.jpg",
                                "photo4.jpg", "gone5.jpg",  "photo6.jpg"};
        for (int k = 1; k <= 6; ++k)
            stored += "Image" + QByteArray::number(k) +
                      "_FilePath=" + QFile::encodeName(mount.path(names[k - 1])) + "\r\nImage" +
                      QByteArray::number(k) + "_Caption=c" + QByteArray::number(k) + "\r\n";
        const QString layout = dir.filePath(QStringLiteral("slow.plo"));
        QVERIFY(writeFile(layout, stored));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        dialogs.answerFile(layout);
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
        // the arrangement at once; the slots and their messages once read
        QVERIFY(arrangementButton(form, "3x2t")->isChecked());
        QCOMPARE(dialogs.boxTexts(), QStringList());
        QCOMPARE(form.slotAt(1).path(), QString());
        QCOMPARE(cursorOver(form, 1), Qt::BusyCursor);
        QVERIFY(settle(form));
        // The two boxes come in slot order, 3 before 5.
        QCOMPARE(dialogs.boxTexts(), (QStringList{mount.path(QStringLiteral("gone3.jpg")) + NotFound,
                                                  mount.path(QStringLiteral("gone5.jpg")) + NotFound}));
        for (int k = 1; k <= 6; ++k) {
            const bool gone = k == 3 || k == 5;
            QCOMPARE(form.slotAt(k).path(), gone ? QString() : mount.path(names[k - 1]));
            // a failed step ends before the caption
            QCOMPARE(form.slotAt(k).captionShown(), !gone);
            QCOMPARE(cursorOver(form, k), Qt::DragMoveCursor);
        }
    }

    void anExportWaitsForThePhotoWithTheWindowAnswering()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString out = dir.filePath(QStringLiteral("export.jpg"));
        QFile::remove(out);
        pointAtSlot(form, 1);
        bool waited = false;
        {
            const ReleaseLater letGo(mount);
            dropWithoutWaiting(&form, {mount.path(QStringLiteral("photo.jpg"))});
            // Fires while the export click below is still waiting for the photo, which proves the
            // event loop keeps running during that wait.
            QTimer::singleShot(300, &form, [&] {
                // the export is waiting: nothing written, a busy pointer, and the window paints
                waited = !QFile::exists(out) && QGuiApplication::overrideCursor() &&
                         QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
                form.repaint();
                mount.release();
            });
            dialogs.answerFile(out);
            // Returns only after the export has finished, so waited has been set by then.
            QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
        }
        QVERIFY(waited);
        // The busy pointer has been taken down again.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        const QImage written(out);
        QCOMPARE(written.size(), QSize(640, 480));
        QCOMPARE(plain(written.pixelColor(10, 10)), QColor(Qt::red));
        QCOMPARE(dialogs.boxTexts(), QStringList());
    }

    void theCloseBoxEndsTheProgramWhileAReadIsBlocked()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        QProcess child;
        // Runs this same test program in its child mode, passing the path whose read never
        // returns.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--close-while-blocked"), mount.path(QStringLiteral("photo.jpg"))});
        // never released: a server that is gone for good; its read is left to the kernel, which
        // interrupts it when the program ends
        const bool ended = child.waitForFinished(20000);
        // Kills a child that did not end, so that it does not outlast the test.
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, "the program did not end after its window was closed");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().contains("closed"));
    }

    void aStalledPhotoInThePreviewLeavesTheDialogAnswering()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        bool emptyWhileStalled = false, previewed = false;
        // Fires once askFile's modal dialog is running its own event loop.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *preview = dialog->findChild<QLabel *>(QStringLiteral("preview"));
            if (preview) {
                const ReleaseLater letGo(mount);
                // Points the dialog's preview at the blocked file. Straight after, the preview
                // must still be empty and the dialog must keep answering.
                Q_EMIT dialog->currentChanged(mount.path(QStringLiteral("photo.jpg")));
                emptyWhileStalled = preview->pixmap().isNull();
                mount.release();
                // Once the mount is released, the preview must fill within 30 seconds.
                previewed = QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 30000);
            }
            // Rejecting the dialog makes askFile return nullopt, which is checked below.
            dialog->reject();
        });
        const FileDialogRequest request{FileDialogKind::SavePicture,
                                        {},
                                        QStringLiteral("JPEG ファイル (*.jpg;*.jpeg)"),
                                        {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                        QStringLiteral("jpg"),
                                        dir.path() + QStringLiteral("/")};
        QCOMPARE(dialogs().askFile(request), std::nullopt);
        QVERIFY(emptyWhileStalled);
        QVERIFY(previewed);
    }

    void theLoadDialogOpensWhileItsFolderIsStalled()
    {
        SlowMount mount(share, SlowMount::Mode::Block);
        if (!mount.unavailable().isEmpty())
            QSKIP(qPrintable(mount.unavailable()));
        bool shownWhileStalled = false;
        QTimer::singleShot(0, [&] {
            // Still not released means the dialog came up while its folder was stalled, not after
            // the guard let it go.
            shownWhileStalled = !mount.released();
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        // Releases the stalled folder after about five seconds, in case the dialog blocks while it
        // opens.
        const ReleaseLater letGo(mount);
        // the folder of the layout chosen last time, on a share that went away
        const FileDialogRequest request{FileDialogKind::Open,
                                        {},
                                        QStringLiteral("レイアウトファイル (*.plo)"),
                                        {QStringLiteral("*.plo")},
                                        QStringLiteral("plo"),
                                        mount.path(QStringLiteral("last.plo"))};
        QCOMPARE(dialogs().askFile(request), std::nullopt);
        QVERIFY(shownWhileStalled);
    }
};

int main(int argc, char **argv)
{
    // Checked before any QApplication exists, because the child mode builds its own Application.
    if (argc == 3 && QByteArray(argv[1]) == "--close-while-blocked")
        return closeWhileBlocked(argc, argv);
    QApplication application(argc, argv);
    TestSlowFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_slowfiles.moc"
