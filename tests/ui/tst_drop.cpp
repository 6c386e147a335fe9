/*
 * Drives the main form's drop of files into board slots with synthetic drag events and scripted
 * dialogs, checking which slot gets filled, the caption made from the file's write time, the
 * message boxes shown, and that a failed drop leaves a slot as it was. Fixtures are written into
 * one temporary folder and stamped with a fixed local write time; initTestCase makes the shared
 * photo most cases drop. Tests first choose the target with pointAtSlot and then drop, because the
 * slot comes from where the pointer was, not from the drop point. main fixes locale and time zone
 * first so captions come out the same everywhere.
 */
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/MainWindow1.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Expected text for every dropped path whose write time cannot become a date: a folder named like
// a picture, a missing file, a file written before 1980, and a path that names nothing once cut to
// 259 bytes.
const QString DateMessage = QStringLiteral("日付に変換できない値が渡されました.");

// Snapshot of one slot compared as a whole with the defaulted ==, so a test can show that a drop
// changed none of path, caption text, caption visibility and picture.
struct SlotState {
    QString path;
    QString caption;
    bool captionShown;
    bool hasPicture;
    bool operator==(const SlotState &) const = default;
};

SlotState stateOf(const TMainForm1 &form, int k)
{
    // k is one-based as slotAt takes it, while Images is indexed from zero, hence k - 1.
    const Slot slot = form.slotAt(k);
    return {slot.path(), slot.captionText(), slot.captionShown(),
            !form.Images[k - 1]->GetPicture().isEmpty()};
}

// Counts the entries of /proc/self/fd, so it works only on Linux; a failing drop must leave this
// count unchanged, meaning the drop closes whatever it opened.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

} // namespace

class TestDrop : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set once in initTestCase and reused by most cases as a known good JPEG.
    QString photo; // a JPEG last written 2011-02-24 09:05:09

    // Writes the bytes under the temporary folder and stamps a local write time on the fixed day;
    // any failure ends the whole run through qFatal, because every caption comparison would be
    // meaningless without the stamp. The time defaults to 9:05:09, which shows as 9:05:08.
    QString file(const QString &name, const QByteArray &bytes, int hour = 9, int minute = 5, int second = 9)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, bytes) || !setLocalWriteTime(path, 2011, 2, 24, hour, minute, second))
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        photo = file(QStringLiteral("photo.jpg"), makeJpeg(quarters({64, 48})));
    }

    void extensionRule_data()
    {
        // Rows give a file name and whether dropping it fills the slot: .jpg and .jpeg in any case
        // and .bmp fill; other picture extensions, no extension, .jpg followed by another
        // extension, and a dot only in the folder name do not.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fills");
        QTest::newRow("photo.Jpeg") << "photo.Jpeg" << true;
        QTest::newRow("PHOTO.JPG") << "PHOTO.JPG" << true;
        QTest::newRow("a.bmp") << "a.bmp" << true;
        QTest::newRow("a.tif") << "a.tif" << false;
        QTest::newRow("a.gif") << "a.gif" << false;
        QTest::newRow("a.jpe") << "a.jpe" << false;
        QTest::newRow("no extension") << "a" << false;
        QTest::newRow("a.jpg.txt") << "a.jpg.txt" << false;
        QTest::newRow("dot in folder only") << "dotted.jpg/a" << false;
    }
    void extensionRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, fills);
        ScriptedDialogs dialogs;
        // Only the .bmp row gets bitmap bytes and every other row a valid JPEG, so any refusal
        // here comes from the name and not from the content.
        const bool bmp = name.endsWith(QStringLiteral(".bmp"));
        const QByteArray bytes = bmp ? makeBmp(quarters({8, 6})) : makeJpeg(quarters({16, 12}));
        // For "dotted.jpg/a" the folder is created first so that file() can write the file inside
        // it.
        if (name.contains(u'/'))
            QVERIFY(QDir(dir.path()).mkpath(name.section(u'/', 0, 0)));
        const QString path = file(name, bytes);
        TMainForm1 form;
        pointAtSlot(form, 2);
        QVERIFY(dropFiles(&form, {path}));
        // A refused name is dropped silently: no box, the slot stays empty and its caption hidden.
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(form.slotAt(2).path(), fills ? path : QString());
        QCOMPARE(form.slotAt(2).captionShown(), fills);
    }

    void filesThatGiveTheDateMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder named x.jpg") << "folder";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("written before 1980") << "1979";
    }
    void filesThatGiveTheDateMessage()
    {
        QFETCH(QString, kind);
        // For the "1979" row this name is replaced below by old.jpg, a real JPEG whose only fault
        // is its write time.
        QString path = dir.filePath(QStringLiteral("%1.jpg").arg(kind));
        if (kind == u"folder")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
        if (kind == u"missing")
            QVERIFY(!QFileInfo::exists(path));
        if (kind == u"1979") {
            path = file(QStringLiteral("old.jpg"), makeJpeg(quarters({16, 12})));
            QVERIFY(setLocalWriteTime(path, 1979, 12, 31, 23, 59, 59));
        }
        // The same failure is checked with and without a target slot: the message appears either
        // way, so the date is read before the target is looked at.
        for (bool withTarget : {true, false}) {
            ScriptedDialogs dialogs;
            TMainForm1 form;
            if (withTarget)
                pointAtSlot(form, 1);
            // Counted after the form is built, so only what the drop itself opens is measured.
            const int fds = openDescriptors();
            dropFiles(&form, {path});
            QCOMPARE(dialogs.boxTexts(), QStringList{DateMessage});
            QCOMPARE(dialogs.boxes[0].kind, BoxKind::Failure);
            // Slot 1 must look untouched afterwards: no path, the all-zero caption text, caption
            // hidden, no picture.
            QCOMPARE(stateOf(form, 1), (SlotState{{}, QStringLiteral("0000/00/00 00:00:00"), false, false}));
            QCOMPARE(openDescriptors(), fds);
        }
    }

    void captionFromTheFileTime_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("caption");
        // Rows trace the caption rule: an odd second is shown one lower, so 9:05:09 gives 9:05:08
        // and 00:00:01 becomes midnight; exact midnight shows the date alone; otherwise the hour
        // has no leading zero while minutes and seconds have two digits.
        QTest::newRow("example, odd second drops") << 9 << 5 << 9 << "2011/02/24 9:05:08";
        QTest::newRow("midnight shows the date alone") << 0 << 0 << 0 << "2011/02/24";
        QTest::newRow("00:00:01 becomes midnight") << 0 << 0 << 1 << "2011/02/24";
        QTest::newRow("00:00:02 shows the time") << 0 << 0 << 2 << "2011/02/24 0:00:02";
        QTest::newRow("evening") << 23 << 59 << 58 << "2011/02/24 23:59:58";
    }
    void captionFromTheFileTime()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(QString, caption);
        ScriptedDialogs dialogs;
        const QString path =
            file(QStringLiteral("timed.jpg"), makeJpeg(quarters({16, 12})), hour, minute, second);
        TMainForm1 form;
        pointAtSlot(form, 4);
        dropFiles(&form, {path});
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(stateOf(form, 4), (SlotState{path, caption, true, true}));
        // Slot 4 is Images[3]; its tooltip must contain the full path of the dropped file.
        QCOMPARE(form.Images[3]->toolTip().contains(path), true);
    }

    void dropWithoutTargetSlotFillsNothing()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        dropFiles(&form, {photo});
        QCOMPARE(dialogs.boxes.size(), 0);
        for (int k = 1; k <= form.board().size(); ++k)
            QVERIFY(form.slotAt(k).path().isEmpty());
    }

    void releasePointIsNotRead()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 3);
        // Released over the bottom strip, then over the left bar: slot 3 is filled both times.
        dropFiles(&form, {photo}, form.Panel2->geometry().center());
        QCOMPARE(form.slotAt(3).path(), photo);
        // The path is emptied between the two drops so the second fill can be seen.
        form.slotAt(3).setPath({});
        dropFiles(&form, {photo}, QPoint(16, 162));
        QCOMPARE(form.slotAt(3).path(), photo);
        QVERIFY(form.slotAt(1).path().isEmpty());
    }

    void onlyTheFirstFileIsUsed()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        // The second entry names a file that does not exist and the third is the root folder;
        // since neither raises a message, only the first entry is read.
        dropFiles(&form, {photo, dir.filePath(QStringLiteral("nothing.jpg")), QStringLiteral("/")});
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(form.slotAt(1).path(), photo);
    }

    void theDragChoosesTheSlotItMovesOver_data()
    {
        QTest::addColumn<int>("pointedAt"); // the slot the pointer moved over before, 0 for none
        QTest::addColumn<QString>("path");  // where the drag goes: slots, "bar", "strip", "caption"
        QTest::addColumn<int>("filled");
        // Each path is a space-separated list of steps turned into points below; Labels and Images
        // positions are relative to Panel0, so its position is added to reach form coordinates.
        QTest::newRow("onto slot 2 as the first thing after start") << 0 << "bar 2" << 2;
        QTest::newRow("across slot 2, released over the bottom strip") << 0 << "bar 2 strip" << 2;
        QTest::newRow("across slots 1 and 4, released over slot 4") << 3 << "1 4" << 4;
        QTest::newRow("over no slot: the slot pointed at before") << 3 << "bar strip" << 3;
        QTest::newRow("over no slot and none pointed at: nothing") << 0 << "bar strip" << 0;
        QTest::newRow("within slot 1's shown caption: the slot pointed at before") << 3 << "bar caption" << 3;
    }
    void theDragChoosesTheSlotItMovesOver()
    {
        QFETCH(int, pointedAt);
        QFETCH(QString, path);
        QFETCH(int, filled);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // slot 1 shows its caption, which lies over its picture
        pointAtSlot(form, 1);
        QVERIFY(dropFiles(&form, {photo}));
        // Cleared after the setup drop so only this row's pointing and drag decide the target.
        form.TargetSlot.clear();
        if (pointedAt)
            pointAtSlot(form, pointedAt);
        QList<QPoint> points;
        for (const QString &step : path.split(u' ')) {
            if (step == u"bar")
                points << QPoint(16, 162);
            else if (step == u"strip")
                points << form.Panel2->geometry().center();
            else if (step == u"caption")
                points << form.Labels[0]->geometry().center() + form.Panel0->pos();
            else
                points << form.Images[step.toInt() - 1]->geometry().center() + form.Panel0->pos();
        }
        const QString other = file(QStringLiteral("dragged.jpg"), makeJpeg(quarters({16, 12})));
        QVERIFY(dragAlong(&form, {other}, points));
        QCOMPARE(dialogs.boxes.size(), 0);
        // Every slot from 2 up must be empty except the expected one; slot 1 keeps the setup
        // photo, since no row expects slot 1 to be filled.
        for (int k = 2; k <= form.board().size(); ++k)
            QCOMPARE(form.slotAt(k).path(), k == filled ? other : QString());
        QCOMPARE(form.slotAt(1).path(), filled == 1 ? other : photo);
    }

    void dropIsAlwaysACopy_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        // Any offer that includes CopyAction is taken whatever the modifiers propose; an offer of
        // MoveAction alone is refused at enter, move and drop alike.
        const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QTest::newRow("copy proposed") << all << int(Qt::NoModifier) << true;
        QTest::newRow("move proposed (Shift)") << all << int(Qt::ShiftModifier) << true;
        QTest::newRow("link proposed (Alt)") << all << int(Qt::AltModifier) << true;
        QTest::newRow("copy or move, move proposed")
            << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ShiftModifier) << true;
        QTest::newRow("only a move offered") << int(Qt::MoveAction) << int(Qt::NoModifier) << false;
    }
    void dropIsAlwaysACopy()
    {
        QFETCH(int, offered);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 2);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(photo)});
        const auto actions = Qt::DropActions(offered);
        const auto keys = Qt::KeyboardModifiers(modifiers);
        const QPoint at = form.Images[1]->geometry().center() + form.Panel0->pos();

        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(&form, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(&form, &move);
        QCOMPARE(move.isAccepted(), taken);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(&form, &drop);
        QCOMPARE(drop.isAccepted(), taken);
        // When taken, each of the three events reports CopyAction back, even where Shift or Alt
        // proposed a move or a link.
        if (taken) {
            // what the source is told it was
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QCOMPARE(move.dropAction(), Qt::CopyAction);
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
        }
        // The slot is read only once settle(form) succeeds.
        QVERIFY(settle(form));
        QCOMPARE(form.slotAt(2).path(), taken ? photo : QString());
    }

    // A list too long for the transfer between programs reaches the drop empty: the list read as
    // the drag entered is taken, or, with none, the source is not told the files were copied.
    void aDropWhoseListFailsToArrive_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::newRow("the list arrived as the drag entered") << true;
        QTest::newRow("no list at all") << false;
    }
    void aDropWhoseListFailsToArrive()
    {
        QFETCH(bool, entered);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 2);
        QMimeData data;
        // data carries two URLs, while lost carries nothing, as a drop does when its list failed
        // to arrive.
        data.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(photo)});
        const QMimeData lost;
        const QPoint at = form.Images[1]->geometry().center() + form.Panel0->pos();
        // With entered, the enter event carries the list and the move already carries no data but
        // must still be accepted; the drop then fills slot 2 from the list seen at entry. Without
        // an entry the drop is refused and slot 2 stays empty; no box appears in either case.
        if (entered) {
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &lost, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &move);
            QVERIFY(move.isAccepted());
        }
        QDropEvent drop(at, Qt::CopyAction, &lost, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QCOMPARE(drop.isAccepted(), entered);
        QVERIFY(settle(form));
        QCOMPARE(form.slotAt(2).path(), entered ? photo : QString());
        QCOMPARE(dialogs.boxTexts(), QStringList());
    }

    void dragsWithoutLocalFilesAreRefusedAtEntry()
    {
        TMainForm1 form;
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QVERIFY(!enter.isAccepted());
        QMimeData web;
        // A URL that is not a local file is refused at entry just as plain text is.
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
        QDragEnterEvent enterWeb(QPoint(50, 50), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enterWeb);
        QVERIFY(!enterWeb.isAccepted());
    }

    void badPicturesLeaveTheSlotAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Content that does not match the extension, or a bitmap of only 10 bytes, each gives its
        // own failure message.
        QTest::newRow("JPEG data in a .bmp")
            << "jpeg.bmp" << makeJpeg(quarters({16, 12})) << "ビットマップイメージが不正です.";
        QTest::newRow("bitmap data in a .jpg")
            << "bitmap.jpg" << makeBmp(quarters({8, 6})) << "JPEG エラー #52.";
        QTest::newRow("10-byte BMP") << "short.bmp" << QByteArray(10, 'B')
                                     << "ストリームからの読み込みエラー.";
    }
    void badPicturesLeaveTheSlotAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 2);
        // Slot 2 is filled with the good photo first, so the snapshot proves a failed load keeps
        // the earlier path, caption and picture.
        dropFiles(&form, {photo});
        const SlotState before = stateOf(form, 2);
        dropFiles(&form, {file(name, bytes, 10, 0, 0)});
        QCOMPARE(dialogs.boxTexts(), QStringList{message});
        QCOMPARE(stateOf(form, 2), before);
    }

    void zeroLengthBitmapFillsWithoutAPicture()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 5);
        const QString empty = file(QStringLiteral("empty.bmp"), {});
        dropFiles(&form, {empty});
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(stateOf(form, 5), (SlotState{empty, QStringLiteral("2011/02/24 9:05:08"), true, false}));
    }

    void secondDropReplacesAndTheCaptionKeepsItsRightEdge()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        dropFiles(&form, {photo});
        // Right edge and width of slot 1's caption after the first drop; the shorter date-only
        // caption of the midnight bitmap must end at the same right edge, be narrower and stay at
        // y 220, so the label is placed by its right edge.
        const int right = form.Labels[0]->geometry().right();
        const int width = form.Labels[0]->width();
        const QString midnight = file(QStringLiteral("midnight.bmp"), makeBmp(quarters({8, 6})), 0, 0, 0);
        dropFiles(&form, {midnight});
        QCOMPARE(stateOf(form, 1), (SlotState{midnight, QStringLiteral("2011/02/24"), true, true}));
        QCOMPARE(form.Labels[0]->geometry().right(), right);
        QVERIFY(form.Labels[0]->width() < width);
        QCOMPARE(form.Labels[0]->y(), 220);
    }

    void newCommandEmptiesEverySlot()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        // The 2x3 arrangement gives the board slots 5 and 6; photos go into slots 1, 5 and 6
        // before SpeedButton5 is clicked.
        QTest::mouseClick(arrangementButton(form, "2x3y"), Qt::LeftButton);
        for (int k : {1, 5, 6}) {
            pointAtSlot(form, k);
            dropFiles(&form, {photo});
        }
        QTest::mouseClick(form.SpeedButton5, Qt::LeftButton);
        for (int k = 1; k <= form.board().size(); ++k) {
            const SlotState s = stateOf(form, k);
            QVERIFY(s.path.isEmpty() && !s.captionShown && !s.hasPicture);
            QVERIFY(form.Images[k - 1]->toolTip().isEmpty());
        }
        // The caption keeps the date of its last photo; the target slot stays.
        QCOMPARE(form.slotAt(6).captionText(), QStringLiteral("2011/02/24 9:05:08"));
        // TargetSlot keeps the text "6", the last slot pointed at before the command.
        QCOMPARE(form.TargetSlot, QStringLiteral("6"));
    }

    void longPathIsCutTo259Bytes()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        // A Japanese name: the cut falls between two-byte characters, and the cut path names nothing.
        const QString folder = dir.filePath(QString(40, QChar(u'写')));
        QVERIFY(QDir().mkpath(folder));
        const QString longPath = folder + u'/' + QString(80, QChar(u'真')) + QStringLiteral(".jpg");
        QVERIFY(QFile(longPath).open(QIODevice::WriteOnly));
        dropFiles(&form, {longPath});
        // Cut inside the file name, the extension is gone: ignored without a message.
        QCOMPARE(dialogs.boxes.size(), 0);
        QVERIFY(form.slotAt(1).path().isEmpty());

        // A path cut right after ".jpg" of a longer name names nothing: the date message.
        const QString prefix = dir.path() + u'/';
        // The name is sized so prefix plus name is exactly 259 bytes: with a 20-byte prefix it is
        // 235 letters plus ".jpg". The file actually written adds "x.jpg", so its 259-byte cut
        // ends in ".jpg" yet names no file.
        const QString name = QString(259 - prefix.toUtf8().size() - 4, QChar(u'a')) + QStringLiteral(".jpg");
        const QString cutTo = prefix + name;
        // Holds only when the temporary path is ASCII, because the length subtracts bytes but this
        // compares characters.
        QCOMPARE(cutTo.size(), 259);
        const QString longer = cutTo + QStringLiteral("x.jpg");
        QVERIFY(QFile(longer).open(QIODevice::WriteOnly));
        dropFiles(&form, {longer});
        QCOMPARE(dialogs.boxTexts(), QStringList{DateMessage});
    }

    void nameShiftJisCannotHoldIsRefused()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        pointAtSlot(form, 1);
        // A Hangul name gives exactly one box, whose text contains the path, and leaves slot 1
        // empty.
        const QString path = file(QStringLiteral("휴가.jpg"), makeJpeg(quarters({16, 12})));
        dropFiles(&form, {path});
        QCOMPARE(dialogs.boxes.size(), 1);
        QVERIFY(dialogs.boxes[0].text.contains(path));
        QVERIFY(form.slotAt(1).path().isEmpty());
        // The wave dash of Linux input methods is kept.
        const QString wave = file(QStringLiteral("旅行〜2024.jpg"), makeJpeg(quarters({16, 12})));
        dropFiles(&form, {wave});
        QCOMPARE(form.slotAt(1).path(), wave);
    }

    void orientedPhotosAreDrawnUpright_data()
    {
        QTest::addColumn<int>("orientation");
        // One row for each orientation value from 1 to 8.
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void orientedPhotosAreDrawnUpright()
    {
        QFETCH(int, orientation);
        // Store the picture turned so that the tag turns it back upright.
        const QImage upright = quarters({32, 16});
        QImage stored = upright;
        QTransform turn;
        // stored is upright turned so that the tag turns it back: 2 mirrors left to right, 3
        // mirrors both ways, 4 top to bottom, 6 and 8 are quarter turns in opposite directions, 5
        // and 7 swap the axes across either diagonal; 1 stays as it is.
        switch (orientation) {
        case 2:
            stored = upright.mirrored(true, false);
            break;
        case 3:
            stored = upright.mirrored(true, true);
            break;
        case 4:
            stored = upright.mirrored(false, true);
            break;
        case 5:
            stored = upright.transformed(QTransform(0, 1, 1, 0, 0, 0));
            break;
        case 6:
            stored = upright.transformed(QTransform().rotate(-90));
            break;
        case 7:
            stored = upright.transformed(QTransform(0, -1, -1, 0, 0, 0));
            break;
        case 8:
            stored = upright.transformed(QTransform().rotate(90));
            break;
        default:
            break;
        }
        ScriptedDialogs dialogs;
        const QString path =
            file(QStringLiteral("turned%1.jpg").arg(orientation), makeJpeg(stored, 95, orientation));
        TMainForm1 form;
        pointAtSlot(form, 1);
        dropFiles(&form, {path});
        QCOMPARE(dialogs.boxes.size(), 0);
        // The slot widget is grabbed and one point checked in each quarter, each channel within
        // 60: red top left, green top right, blue bottom left, yellow bottom right.
        const QImage drawn = form.Images[0]->grab().toImage();
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60 &&
                   qAbs(a.blue() - b.blue()) < 60;
        };
        QVERIFY(near(drawn.pixelColor(60, 50), Qt::red));
        QVERIFY(near(drawn.pixelColor(260, 50), Qt::green));
        QVERIFY(near(drawn.pixelColor(60, 190), Qt::blue));
        QVERIFY(near(drawn.pixelColor(260, 190), Qt::yellow));
    }
};

int main(int argc, char **argv)
{
    // Captions in the default regional settings, times in a zone without daylight saving.
    qputenv("LC_ALL", "C");
    // In POSIX TZ syntax "JST-9" is nine hours ahead of UTC with no daylight rule; tzset applies
    // it before the application starts, so file times turn into the same captions on any machine.
    qputenv("TZ", "JST-9");
    tzset();
    QApplication app(argc, argv);
    TestDrop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_drop.moc"
