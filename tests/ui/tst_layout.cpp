/*
 * Drives the main window's layout commands through scripted dialogs: the save button writes a .plo
 * file of Shift-JIS text and the load button reads one back. The helpers below fill slots by
 * dropping files, answer the next file dialog with a path and press a button; each test then
 * compares exact file bytes, slot paths, captions, the arrangement button that is down and the
 * message boxes the dialogs recorded. Photos and layouts live in one temporary folder shared by
 * all tests, and main pins the locale and time zone so captions taken from file times match on any
 * machine.
 */
#include "platform/text/shiftjis.h"
#include "support/boardfixture.h"
#include "support/immutable.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/MainWindow1.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Unwraps the conversion with value(), so it is only called with texts that Shift-JIS can hold;
// expected file bytes are built from it.
QByteArray sjis(const QString &text)
{
    return toShiftJis(text).value();
}

// Suffix of the box text shown for a slot whose file cannot be loaded, put after the full path; it
// is expected for missing files and also for files that are not read as pictures.
const QString Missing = QStringLiteral(" が見つかりませんでした.");

// The code of the arrangement whose button is down; QList::value(0) yields an empty string when no
// code is listed.
QString downCode(const TMainForm1 &form)
{
    return arrangementsDown(form).value(0);
}

} // namespace

// Each test builds its own main window and ScriptedDialogs; only the folder and the two photos
// made in initTestCase are shared.
class TestLayout : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString photo1, photo2; // slot photos; photo2 has a Japanese name with a wave dash

    // Aborts the whole run rather than failing one test, since later steps need the file to exist.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write fixture");
        return path;
    }

    // Aims at slot k, then drops the file on the window, as a user dragging a photo onto that slot
    // would.
    void fill(TMainForm1 &form, int k, const QString &path)
    {
        pointAtSlot(form, k);
        dropFiles(&form, {path});
        QCOMPARE(form.slotAt(k).path(), path);
    }

    // The answer must be queued before the click, because the save button asks for its file name
    // at once.
    void saveAs(TMainForm1 &form, ScriptedDialogs &dialogs, const QString &path)
    {
        dialogs.answerFile(path);
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    }

    // Load runs through settle before any result is checked; a false return fails the calling
    // test.
    void load(TMainForm1 &form, ScriptedDialogs &dialogs, const QString &path)
    {
        dialogs.answerFile(path);
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
        QVERIFY(settle(form));
    }

private slots:
    // The write times set here are what the expected captions below are derived from, read in the
    // JST-9 zone that main sets.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        photo1 = write(QStringLiteral("one.jpg"), makeJpeg(quarters({32, 24})));
        setLocalWriteTime(photo1, 2011, 2, 24, 9, 5, 9);
        photo2 = write(QStringLiteral("旅行〜二.bmp"), makeBmp(quarters({8, 6})));
        setLocalWriteTime(photo2, 2012, 12, 1, 0, 0, 0);
    }

    // Saves two filled slots on a fresh board, checks every byte of the file, then loads it onto
    // another fresh board and expects the same paths and captions back.
    void savedBytesOfANewFile()
    {
        ScriptedDialogs dialogs;
        // one main window at a time: the first goes before the program starts again
        auto form = std::make_unique<TMainForm1>();
        fill(*form, 1, photo1);
        fill(*form, 2, photo2);
        const QString path = dir.filePath(QStringLiteral("new.plo"));
        saveAs(*form, dialogs, path);
        QList<QPair<QString, QString>> saved;
        for (int k : {1, 2})
            saved << qMakePair(form->slotAt(k).path(), form->slotAt(k).captionText());
        // The window is destroyed before the file is read and before the second window is made.
        form.reset();
        QCOMPARE(dialogs.boxes.size(), 0);
        // Every line ends in CR LF and all six slots are written, empty ones with an empty path
        // and the all-zero caption; the default arrangement 2x2y is stored. photo2's write time is
        // midnight exactly, and its caption holds the date only.
        const QByteArray expected = "[SET]\r\n"
                                    "Layout=2x2y\r\n"
                                    "Image1_FilePath=" +
                                    sjis(photo1) +
                                    "\r\n"
                                    "Image1_Caption=2011/02/24 9:05:08\r\n"
                                    "Image2_FilePath=" +
                                    sjis(photo2) +
                                    "\r\n"
                                    "Image2_Caption=2012/12/01\r\n"
                                    "Image3_FilePath=\r\n"
                                    "Image3_Caption=0000/00/00 00:00:00\r\n"
                                    "Image4_FilePath=\r\n"
                                    "Image4_Caption=0000/00/00 00:00:00\r\n"
                                    "Image5_FilePath=\r\n"
                                    "Image5_Caption=0000/00/00 00:00:00\r\n"
                                    "Image6_FilePath=\r\n"
                                    "Image6_Caption=0000/00/00 00:00:00\r\n";
        QCOMPARE(readFile(path), expected);

        // Loaded onto a board just started: the same board again.
        TMainForm1 fresh;
        load(fresh, dialogs, path);
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(downCode(fresh), QStringLiteral("2x2y"));
        for (int k : {1, 2}) {
            QCOMPARE(fresh.slotAt(k).path(), saved[k - 1].first);
            QCOMPARE(fresh.slotAt(k).captionText(), saved[k - 1].second);
            QVERIFY(fresh.slotAt(k).captionShown());
            QVERIFY(!fresh.Images[k - 1]->GetPicture().isEmpty());
        }
        // Stored texts are shown as captions even over empty slots.
        QVERIFY(fresh.slotAt(3).captionShown());
        // After a load no slot is left marked as the target.
        QVERIFY(fresh.TargetSlot.isEmpty());
    }

    // Four dialog requests are expected: save without an extension, save again, load, and a load
    // that gets no answer.
    void dialogsOfBothCommands()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QString path = dir.filePath(QStringLiteral("named"));
        saveAs(form, dialogs, path);
        // The name typed without an extension is saved with .plo added, from defaultExt.
        QVERIFY(QFileInfo::exists(path + QStringLiteral(".plo")));
        saveAs(form, dialogs, path + QStringLiteral(".plo"));
        load(form, dialogs, path + QStringLiteral(".plo"));
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton); // cancelled: nothing changes
        QCOMPARE(dialogs.files.size(), 4);
        for (const FileDialogRequest &r : dialogs.files) {
            QCOMPARE(r.filterText, QStringLiteral("レイアウトファイル (*.plo)"));
            QCOMPARE(r.patterns, QStringList{QStringLiteral("*.plo")});
            QCOMPARE(r.defaultExt, QStringLiteral("plo"));
        }
        QCOMPARE(dialogs.files[0].kind, FileDialogKind::Save);
        QCOMPARE(dialogs.files[0].title, QStringLiteral("レイアウトの保存"));
        QVERIFY(dialogs.files[0].initialFile.isEmpty());
        // The second save dialog opens at the file just saved; the first load dialog starts empty,
        // so save and open do not share a remembered name.
        QCOMPARE(dialogs.files[1].initialFile, path + QStringLiteral(".plo"));
        QCOMPARE(dialogs.files[2].kind, FileDialogKind::Open);
        QCOMPARE(dialogs.files[2].title, QStringLiteral("レイアウトの読み込み"));
        QVERIFY(dialogs.files[2].initialFile.isEmpty());
        // The cancelled load opens at the file loaded last.
        QCOMPARE(dialogs.files[3].initialFile, path + QStringLiteral(".plo"));
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // Saving over a hand-edited file keeps everything that is not a value of the SET section:
    // comments, blank lines, other sections, unknown keys and the spelling of keys matched
    // case-insensitively.
    void savingOverAnEditedFileChangesOnlyTheValues()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        fill(form, 1, photo1);
        QTest::mouseClick(arrangementButton(form, "3x2t"), Qt::LeftButton);
        const QByteArray before = "; made by hand\r\n"
                                  "[Other]\r\nLayout=keep me\r\n\r\n"
                                  "[set]\r\n"
                                  "image2_caption=old\r\n"
                                  "Extra=stays\r\n"
                                  "LAYOUT=2x2y\r\n"
                                  "; a comment inside\r\n"
                                  "Image1_FilePath=/old/path.jpg\r\n"
                                  "\r\n"
                                  "[Tail]\r\nx=1\r\n";
        const QString path = write(QStringLiteral("edited.plo"), before);
        saveAs(form, dialogs, path);
        const QByteArray after = readFile(path);
        // Keys already present are changed where they stand, including LAYOUT; keys that were
        // absent are added after the section's last line, before its blank line, so Image1_Caption
        // follows Image1_FilePath and Image2_Caption is not added twice.
        const QByteArray expected = "; made by hand\r\n"
                                    "[Other]\r\nLayout=keep me\r\n\r\n"
                                    "[set]\r\n"
                                    "image2_caption=0000/00/00 00:00:00\r\n"
                                    "Extra=stays\r\n"
                                    "LAYOUT=3x2t\r\n"
                                    "; a comment inside\r\n"
                                    "Image1_FilePath=" +
                                    sjis(photo1) +
                                    "\r\n"
                                    "Image1_Caption=2011/02/24 9:05:08\r\n"
                                    "Image2_FilePath=\r\n"
                                    "Image3_FilePath=\r\n"
                                    "Image3_Caption=0000/00/00 00:00:00\r\n"
                                    "Image4_FilePath=\r\n"
                                    "Image4_Caption=0000/00/00 00:00:00\r\n"
                                    "Image5_FilePath=\r\n"
                                    "Image5_Caption=0000/00/00 00:00:00\r\n"
                                    "Image6_FilePath=\r\n"
                                    "Image6_Caption=0000/00/00 00:00:00\r\n"
                                    "\r\n"
                                    "[Tail]\r\nx=1\r\n";
        QCOMPARE(after, expected);
    }

    // Board sizes are the panel sizes each code gives: 2x3y 640x720, 3x2t 720x640, 2x2t 480x640,
    // 2x2y 640x480. Section and key names ignore case and blanks around the value are trimmed, but
    // the code itself must be in lower case.
    void arrangementCodes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("down"); // empty: the button down before (2x3y) stays
        QTest::addColumn<QSize>("board");
        QTest::newRow("2x3y") << QByteArray("[SET]\r\nLayout=2x3y\r\n") << "2x3y" << QSize(640, 720);
        QTest::newRow("3x2t, LF lines") << QByteArray("[SET]\nLayout=3x2t\n") << "3x2t" << QSize(720, 640);
        QTest::newRow("blanks around the code")
            << QByteArray("[SET]\r\nLayout=  2x2t \r\n") << "2x2t" << QSize(480, 640);
        QTest::newRow("section and key in other case")
            << QByteArray("[set]\r\nlayOUT=2x2t") << "2x2t" << QSize(480, 640);
        QTest::newRow("2x2y") << QByteArray("[SET]\r\nLayout=2x2y\r\n") << "2x2y" << QSize(640, 480);
        QTest::newRow("capitals are no code") << QByteArray("[SET]\r\nLayout=2X2T\r\n") << "" << QSize();
        QTest::newRow("empty value") << QByteArray("[SET]\r\nLayout=\r\n") << "" << QSize();
        QTest::newRow("other text") << QByteArray("[SET]\r\nLayout=big\r\n") << "" << QSize();
        QTest::newRow("no key") << QByteArray("[SET]\r\n") << "" << QSize();
        QTest::newRow("no section") << QByteArray("[Other]\r\nLayout=2x2t\r\n") << "" << QSize();
        QTest::newRow("empty file") << QByteArray() << "" << QSize();
        QTest::newRow("bytes that are no Shift-JIS")
            << QByteArray("[SET]\r\nLayout=\x82\xff\x80\r\n") << "" << QSize();
    }
    void arrangementCodes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, down);
        QFETCH(QSize, board);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // 2x3y is pressed first so that a rejected code shows up as this button staying down with
        // its 640x720 board.
        QTest::mouseClick(arrangementButton(form, "2x3y"), Qt::LeftButton);
        load(form, dialogs, write(QStringLiteral("codes.plo"), content));
        QCOMPARE(downCode(form), down.isEmpty() ? QStringLiteral("2x3y") : down);
        QCOMPARE(form.Panel0->size(), board.isValid() ? board : QSize(640, 720));
        // A rejected or absent code never opens a box.
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // Each kind gives a load with no values: the file is absent, has no bytes, or lacks a SET
    // section.
    void loadingWithoutValuesReloadsThePhotosOnDisk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("no SET section") << "nosection";
    }
    void loadingWithoutValuesReloadsThePhotosOnDisk()
    {
        QFETCH(QString, kind);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QString changing = write(QStringLiteral("changing.jpg"), makeJpeg(quarters({32, 24})));
        const QString deleted = write(QStringLiteral("deleted.jpg"), makeJpeg(quarters({32, 24})));
        fill(form, 1, changing);
        fill(form, 3, deleted);
        // The first photo is rewritten with 16x16 content and the second deleted after both were
        // dropped, so the load must read the disk again rather than keep what is shown.
        QVERIFY(writeFile(changing, makeJpeg(QImage(QSize(16, 16), QImage::Format_RGB32)))); // new content
        QVERIFY(QFile::remove(deleted));
        QString layout = dir.filePath(QStringLiteral("absent.plo"));
        if (kind == u"empty")
            layout = write(QStringLiteral("empty.plo"), {});
        if (kind == u"nosection")
            layout = write(QStringLiteral("other.plo"), "[Other]\r\nImage1_FilePath=/x.jpg\r\n");
        load(form, dialogs, layout);
        // Only the deleted photo raises a box, and its slot is emptied; the changed photo shows
        // its new size.
        QCOMPARE(dialogs.boxTexts(), QStringList{deleted + Missing});
        QCOMPARE(dialogs.boxes[0].kind, BoxKind::Plain);
        QCOMPARE(form.slotAt(1).path(), changing);
        QCOMPARE(form.Images[0]->GetPicture().size(), QSize(16, 16));
        QVERIFY(form.slotAt(3).path().isEmpty());
        // Loading a missing layout does not create it.
        QVERIFY(!QFileInfo::exists(layout) || kind != u"missing");
    }

    // Slots 1, 3, 4 and 6 fail: a missing file, a text file, a file with JPEG bytes but no
    // extension, and a missing BMP. Boxes follow slot order.
    void slotsThatFailToLoad()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QString text = write(QStringLiteral("notes.txt"), "hello");
        const QString noExtension = write(QStringLiteral("plain"), makeJpeg(quarters({8, 8})));
        const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
        const QByteArray content = "[SET]\r\nLayout=2x2y\r\n"
                                   "Image1_FilePath=" +
                                   sjis(gone) +
                                   "\r\nImage1_Caption=c1\r\n"
                                   "Image2_FilePath=" +
                                   sjis(photo1) +
                                   "\r\nImage2_Caption=\r\n"
                                   "Image3_FilePath=" +
                                   sjis(text) +
                                   "\r\nImage3_Caption=c3\r\n"
                                   "Image4_FilePath=" +
                                   sjis(noExtension) +
                                   "\r\n"
                                   "Image5_FilePath=" +
                                   sjis(photo2) +
                                   "\r\nImage5_Caption=five\r\n"
                                   "Image6_FilePath=" +
                                   sjis(dir.filePath(QStringLiteral("gone6.bmp"))) + "\r\n";
        // Stays -1 until the first box; then 1 if slot 1 still held its failing path while that
        // box was open, 0 if it was already empty.
        int boxesWhileShown = -1;
        dialogs.onBox = [&](const BoxRequest &) {
            if (boxesWhileShown < 0)
                boxesWhileShown = form.slotAt(1).path().isEmpty() ? 0 : 1;
        };
        load(form, dialogs, write(QStringLiteral("failing.plo"), content));
        QCOMPARE(dialogs.boxTexts(), (QStringList{gone + Missing, text + Missing, noExtension + Missing,
                                                  dir.filePath(QStringLiteral("gone6.bmp")) + Missing}));
        for (int k : {1, 3, 4, 6})
            QVERIFY(form.slotAt(k).path().isEmpty());
        // A failing slot keeps the caption it had; an empty stored caption hides a loaded one.
        QCOMPARE(form.slotAt(1).captionText(), QStringLiteral("0000/00/00 00:00:00"));
        QVERIFY(!form.slotAt(1).captionShown());
        QCOMPARE(form.slotAt(2).path(), photo1);
        // Slot 2's stored caption is empty, so its caption is hidden though its photo loaded.
        QVERIFY(!form.slotAt(2).captionShown());
        QVERIFY(!form.Images[1]->GetPicture().isEmpty());
        // Slot 5 is loaded while its picture stays hidden in 2x2 across; 2x3 across shows it.
        QCOMPARE(form.slotAt(5).path(), photo2);
        QCOMPARE(form.slotAt(5).captionText(), QStringLiteral("five"));
        QVERIFY(form.Images[4]->isHidden());
        QTest::mouseClick(arrangementButton(form, "2x3y"), Qt::LeftButton);
        QVERIFY(!form.Images[4]->isHidden());
        QVERIFY(!form.Images[4]->GetPicture().isEmpty());
        QCOMPARE(boxesWhileShown, 1); // the path is emptied after the box is closed
    }

    // A stored path without a leading slash is resolved from the folder of the layout file, here
    // sub, giving sub/pics/rel.jpg.
    void relativePathsAreTakenFromTheLayoutFolder()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        QDir(dir.path()).mkpath(QStringLiteral("sub/pics"));
        const QString photo = write(QStringLiteral("sub/pics/rel.jpg"), makeJpeg(quarters({8, 8})));
        load(form, dialogs,
             write(QStringLiteral("sub/rel.plo"), "[SET]\r\nImage1_FilePath=pics/rel.jpg\r\n"));
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(form.slotAt(1).path(), photo);
    }

    // The stored path is 1 + 2100 + 4 = 2105 bytes; the box names only its first 2047, all ASCII,
    // so fromLatin1 gives the same text.
    void overlongStoredPathIsCut()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QByteArray longPath = "/" + QByteArray(2100, 'p') + ".jpg";
        load(form, dialogs,
             write(QStringLiteral("long.plo"), "[SET]\r\nImage1_FilePath=" + longPath + "\r\n"));
        QCOMPARE(dialogs.boxTexts(), QStringList{QString::fromLatin1(longPath.left(2047)) + Missing});
    }

    // Every slot gets a 640x480 photo while 2x2y is shown, so some slots are hidden; none may be
    // left waiting to decode or busy after the load.
    void everyPhotoArrivesDecoded()
    {
        QByteArray layout = "[SET]\r\nLayout=2x2y\r\n";
        for (int k = 1; k <= slotCount(); ++k) {
            const QString photo =
                write(QStringLiteral("decode%1.jpg").arg(k), makeJpeg(quarters({640, 480})));
            // The names are ASCII, so their local encoding and their Shift-JIS bytes are the same.
            layout += "Image" + QByteArray::number(k) + "_FilePath=" + QFile::encodeName(photo) + "\r\n";
        }
        ScriptedDialogs dialogs;
        TMainForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        load(form, dialogs, write(QStringLiteral("decode.plo"), layout));
        // decoded away from the window, hidden slots too: no paint waits for a decode
        for (TImage *picture : form.Images) {
            QVERIFY(!picture->GetPicture().needsDecode());
            QVERIFY(!picture->Busy());
        }
        QCOMPARE(dialogs.boxes.size(), 0);
    }

    // A NUL inside a value ends it: the caption is ab, and the path is photo1 without the
    // /elsewhere.jpg that follows the NUL.
    void aValueEndsAtItsFirstZero()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QByteArray stored = QByteArray("[SET]\r\nImage1_Caption=ab") + '\0' +
                                  "cd\r\nImage2_FilePath=" + QFile::encodeName(photo1) + '\0' +
                                  "/elsewhere.jpg\r\n";
        load(form, dialogs, write(QStringLiteral("zero.plo"), stored));
        QCOMPARE(dialogs.boxTexts(), QStringList());
        QCOMPARE(form.slotAt(1).captionText(), QStringLiteral("ab"));
        QCOMPARE(form.slotAt(2).path(), photo1);
        // and what was read can be saved again
        const QString copy = dir.filePath(QStringLiteral("zero-saved.plo"));
        // The value read up to the NUL is saved again as a plain line.
        saveAs(form, dialogs, copy);
        QCOMPARE(dialogs.boxTexts(), QStringList());
        QVERIFY(readFile(copy).contains("\r\nImage1_Caption=ab\r\n"));
    }

    // The box shows the stored bytes as fromShiftJis decodes them, and slot 2 stays empty rather
    // than opening some other file.
    void bytesThatAreNoShiftJisNameNoFile()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        const QByteArray stored = QFile::encodeName(dir.path()) + "/\x82\xff\x80.jpg";
        load(form, dialogs,
             write(QStringLiteral("garbled.plo"), "[SET]\r\nImage2_FilePath=" + stored + "\r\n"));
        QCOMPARE(dialogs.boxTexts(), QStringList{fromShiftJis(stored) + Missing});
        QVERIFY(form.slotAt(2).path().isEmpty());
    }

    void failedSavesLeaveTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "readonly";
        QTest::newRow("unwritable folder") << "folder";
        // A Hangul caption has no Shift-JIS form, so the save must fail before writing.
        QTest::newRow("name Shift-JIS cannot hold") << "hangul";
    }
    void failedSavesLeaveTheFile()
    {
        QFETCH(QString, kind);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        fill(form, 1, photo1);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kept.plo"));
        const QByteArray old = "[SET]\r\nLayout=3x2t\r\nImage1_FilePath=/before.jpg\r\n";
        QVERIFY(writeFile(path, old));
        // Made only for the folder case; its flag keeps the folder from being changed.
        std::optional<ImmutableGuard> guard;
        if (kind == u"readonly")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        if (kind == u"folder") {
            guard.emplace(folder.path());
            if (!guard->ok())
                QSKIP("this file system has no immutable flag");
        }
        if (kind == u"hangul")
            form.slotAt(2).setCaptionText(QStringLiteral("오후 1:00:00"));
        saveAs(form, dialogs, path);
        // Each case gives exactly one failure box and leaves the old bytes in place.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].kind, BoxKind::Failure);
        if (kind == u"hangul")
            QVERIFY(dialogs.boxes[0].text.contains(QStringLiteral("오후 1:00:00")));
        else
            QCOMPARE(dialogs.boxes[0].text, path + QStringLiteral(" に書き込めません."));
        QCOMPARE(readFile(path), old);
        // The flag is lifted before listing, and the listing, hidden entries included, must show
        // no file left beside kept.plo.
        guard.reset();
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("kept.plo")});
    }
};

int main(int argc, char **argv)
{
    // A byte locale, and a fixed zone nine hours ahead of UTC with no daylight time, so captions
    // made from file times are the same everywhere; tzset makes the C library read the new TZ, and
    // both are set before QApplication starts.
    qputenv("LC_ALL", "C");
    qputenv("TZ", "JST-9");
    tzset();
    QApplication app(argc, argv);
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_layout.moc"
