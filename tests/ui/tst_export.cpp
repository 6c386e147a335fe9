/*
 * Runs the export command (SpeedButton2) from start to end: ScriptedDialogs answers the save
 * dialog, and the written file is checked at the level of JPEG segments and of decoded pixels. A
 * Board pairs a main form with a capture form, and each test builds its own. The cases cover the
 * size per arrangement, how captions are drawn, the dialog's settings and the file it remembers,
 * cancelling, confirming an overwrite, and write failures that must keep a file's old content.
 */
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/jpegstructure.h"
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

// Each channel must be within the tolerance, bounds included.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

const QColor LightYellow(255, 255, 128);

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A capture form is created with every main form; aHiddenSlotsCaptionIsNotInThePicture calls
    // its Capture directly.
    struct Board {
        TMainForm1 main;
        TCaptureForm1 capture;
    };

    void save(Board &board, ScriptedDialogs &dialogs, const QString &path)
    {
        // The answer is queued before the click, since the dialog opens while the click is
        // handled.
        dialogs.answerFile(path);
        QTest::mouseClick(board.main.SpeedButton2, Qt::LeftButton);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void exportedFileForEachArrangement_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QSize>("size");
        // Rows give an arrangement code and the size its export must have; upright arrangements
        // swap the width and height of the across ones.
        QTest::newRow("2x2 across") << QStringLiteral("2x2y") << QSize(640, 480);
        QTest::newRow("2x3 across") << QStringLiteral("2x3y") << QSize(640, 720);
        QTest::newRow("2x2 upright") << QStringLiteral("2x2t") << QSize(480, 640);
        QTest::newRow("3x2 upright") << QStringLiteral("3x2t") << QSize(720, 640);
    }
    void exportedFileForEachArrangement()
    {
        QFETCH(QString, arrangement);
        QFETCH(QSize, size);
        ScriptedDialogs dialogs;
        Board board;
        // An export of another size before must leave no trace.
        save(board, dialogs, dir.filePath(QStringLiteral("before%1.jpg").arg(arrangement)));
        QTest::mouseClick(arrangementButton(board.main, arrangement.toStdString()), Qt::LeftButton);
        const QString photo = dir.filePath(QStringLiteral("red.jpg"));
        QVERIFY(writeFile(photo, makeJpeg(quarters({64, 48}), 95)));
        pointAtSlot(board.main, 4);
        dropFiles(&board.main, {photo});

        const QString path = dir.filePath(QStringLiteral("board%1.jpg").arg(arrangement));
        save(board, dialogs, path);
        QCOMPARE(dialogs.boxes.size(), 0);
        const QByteArray bytes = readFile(path);
        const JpegStructure s = readJpegStructure(bytes);
        QVERIFY(s.hasSoi && s.hasEoi);
        QVERIFY(s.jfif);
        // JFIF version 1.1, no density unit with a 1:1 density, no thumbnail.
        QCOMPARE(
            QList<int>({s.jfifMajor, s.jfifMinor, s.densityUnit, s.xDensity, s.yDensity, s.thumbW, s.thumbH}),
            QList<int>({1, 1, 0, 1, 1, 0, 0}));
        // 0xC0 is a baseline frame; luma is sampled 2x2 and both chroma planes 1x1, and both
        // quantisation tables hold only ones.
        QCOMPARE(s.sofMarker, 0xC0);
        QCOMPARE(QSize(s.width, s.height), size);
        QCOMPARE(s.components, 3);
        QCOMPARE(s.sampling, (QVector<QPair<int, int>>{{2, 2}, {1, 1}, {1, 1}}));
        QCOMPARE(s.quantTables.size(), 2);
        for (const QVector<int> &table : s.quantTables)
            QCOMPARE(table, QVector<int>(64, 1));
        // The Huffman specs must match those of a reference encoding of a tiny image at quality
        // 100.
        const JpegStructure standard = readJpegStructure(encodeJpegReference(quarters({8, 8}), 100));
        QCOMPARE(s.huffmanTables.size(), 4);
        QCOMPARE(s.huffmanSpecs, standard.huffmanSpecs);
        QVERIFY(!s.hasDri && !s.progressive && !s.arithmetic);

        const QImage picture = decodeJpegForTest(bytes);
        QCOMPARE(picture.size(), size);
        // Slot geometries are relative to Panel0 and serve as picture coordinates, since the
        // export has the board's size.
        const QRect slot4 = board.main.Images[3]->geometry();
        const QRect slot1 = board.main.Images[0]->geometry();
        const QRect slot2 = board.main.Images[1]->geometry();
        // Empty tiles: white and light yellow; the photo's quarters where slot 4 is.
        QVERIFY(near(picture.pixelColor(slot1.center()), Qt::white, 2));
        QVERIFY(near(picture.pixelColor(slot2.center()), LightYellow, 2));
        QVERIFY(near(picture.pixelColor(slot4.topLeft() + QPoint(20, 20)), Qt::red, 8));
        QVERIFY(near(picture.pixelColor(slot4.topRight() + QPoint(-20, 20)), Qt::green, 8));
        // The caption is drawn in: some white text over the blue quarter near the bottom left.
        const QRect caption = board.main.Labels[3]->geometry();
        QVERIFY(slot4.contains(caption));
        bool whiteInCaption = false;
        // Scans the middle row of the caption for any pixel within 40 of white.
        for (int x = caption.left(); x < caption.right(); ++x)
            whiteInCaption |= near(picture.pixelColor(x, caption.center().y()), Qt::white, 40);
        QVERIFY(whiteInCaption);
    }

    void aHiddenSlotsCaptionIsNotInThePicture()
    {
        ScriptedDialogs dialogs;
        Board board;
        const QString photo = dir.filePath(QStringLiteral("caption.jpg"));
        QVERIFY(writeFile(photo, makeJpeg(quarters({32, 24}))));
        QVERIFY(setLocalWriteTime(photo, 2024, 12, 31, 23, 59, 58));
        QTest::mouseClick(arrangementButton(board.main, "3x2t"), Qt::LeftButton);
        for (int k = 1; k <= arrangementCoded("3x2t")->slotCount(); ++k) {
            pointAtSlot(board.main, k);
            QVERIFY(dropFiles(&board.main, {photo}));
        }
        // slot 5's caption is placed at (488, 220) in 2x2 across, over slot 2's
        QTest::mouseClick(arrangementButton(board.main, "2x2y"), Qt::LeftButton);
        const QImage withCaption = board.capture.Capture(board.main.Panel0, {640, 480});
        board.main.slotAt(5).showCaption(false);
        const QImage without = board.capture.Capture(board.main.Panel0, {640, 480});
        QVERIFY(withCaption == without);
        QVERIFY(!board.main.Labels[1]->isHidden());
    }

    void dialogSettingsAndItsMemory()
    {
        ScriptedDialogs dialogs;
        Board board;
        // Nothing is queued for this click, so its dialog request is recorded as cancelled; with
        // the save below that makes two requests.
        QTest::mouseClick(board.main.SpeedButton2, Qt::LeftButton); // cancelled
        const QString named = dir.filePath(QStringLiteral("noext"));
        save(board, dialogs, named);
        QCOMPARE(dialogs.files.size(), 2);
        const FileDialogRequest &first = dialogs.files[0];
        QCOMPARE(first.kind, FileDialogKind::SavePicture);
        QVERIFY(first.title.isEmpty());
        QCOMPARE(first.filterText, QStringLiteral("JPEG ファイル (*.jpg;*.jpeg)"));
        QCOMPARE(first.patterns, (QStringList{QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}));
        QCOMPARE(first.defaultExt, QStringLiteral("jpg"));
        QVERIFY(first.initialFile.isEmpty());
        // A name typed without an extension gets ".jpg" from defaultExt.
        QVERIFY(QFileInfo::exists(named + QStringLiteral(".jpg")));
        // Another picture format's extension is kept, with JPEG data in it.
        save(board, dialogs, dir.filePath(QStringLiteral("odd.png")));
        // The third request starts at the last file saved, including the added ".jpg".
        QCOMPARE(dialogs.files[2].initialFile, named + QStringLiteral(".jpg"));
        // FF D8 is the JPEG start-of-image marker, so the data is JPEG whatever the extension.
        QVERIFY(readFile(dir.filePath(QStringLiteral("odd.png"))).startsWith("\xFF\xD8"));
    }

    void cancelWritesNothingAndAsksNothing()
    {
        ScriptedDialogs dialogs;
        Board board;
        const auto before = QDir(dir.path()).entryList();
        // nullopt cancels the dialog: no box appears and the folder's listing is unchanged.
        dialogs.answerFile(std::nullopt);
        QTest::mouseClick(board.main.SpeedButton2, Qt::LeftButton);
        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(QDir(dir.path()).entryList(), before);
    }

    void replacingAnExistingFile_data()
    {
        QTest::addColumn<int>("answer");
        // The answer is the index of the pressed button: 0 is Yes, 1 is No, matching defaultButton
        // 0 and escapeButton 1 below.
        QTest::newRow("No keeps the file") << 1;
        QTest::newRow("Yes replaces it") << 0;
    }
    void replacingAnExistingFile()
    {
        QFETCH(int, answer);
        ScriptedDialogs dialogs;
        Board board;
        const QString path = dir.filePath(QStringLiteral("existing.jpg"));
        QVERIFY(writeFile(path, "old content"));
        dialogs.answerBox(answer);
        save(board, dialogs, path);
        QCOMPARE(dialogs.boxes.size(), 1);
        const BoxRequest &box = dialogs.boxes[0];
        QCOMPARE(box.kind, BoxKind::Confirm);
        QCOMPARE(box.caption, QStringLiteral("確認"));
        QCOMPARE(box.text, path + QStringLiteral(" は既に存在します。\n上書きしますか？"));
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
        QCOMPARE(box.defaultButton, 0);
        QCOMPARE(box.escapeButton, 1);
        if (answer == 1)
            QCOMPARE(readFile(path), QByteArray("old content"));
        else
            QCOMPARE(QSize(readJpegStructure(readFile(path)).width, readJpegStructure(readFile(path)).height),
                     QSize(640, 480));
    }

    void filesThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("folder of that name") << "folder";
        QTest::newRow("write fails part-way") << "limit";
        QTest::newRow("read-only file") << "readonly";
    }
    void filesThatCannotBeWritten()
    {
        QFETCH(QString, kind);
        ScriptedDialogs dialogs;
        Board board;
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("board.jpg"));
        const QByteArray old = "old content that must survive";
        if (kind == u"missing")
            path = folder.filePath(QStringLiteral("no/such/board.jpg"));
        if (kind == u"folder")
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("board.jpg")));
        if (kind == u"limit" || kind == u"readonly")
            QVERIFY(writeFile(path, old));
        if (kind == u"readonly")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // A file-size limit of 4096 bytes makes the write fail part-way; SIGXFSZ is ignored so the
        // write returns an error instead of ending the process, and both are restored right after
        // the save in every row.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (kind == u"limit") {
            rlimit small = saved;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        save(board, dialogs, path);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        const QStringList texts = dialogs.boxTexts();
        // The last box must be the failure naming the path.
        QCOMPARE(texts.last(), QStringLiteral("ファイル %1 を作成できません.").arg(path));
        QCOMPARE(dialogs.boxes.last().kind, BoxKind::Failure);
        if (kind == u"limit" || kind == u"readonly")
            QCOMPARE(readFile(path), old);
        // Hidden entries are listed too, so a leftover temporary file would show; only board.jpg,
        // the old file or the folder, may remain, and nothing at all for the missing folder.
        QStringList left =
            QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        QCOMPARE(left, kind == u"missing" ? QStringList() : QStringList{QStringLiteral("board.jpg")});
    }
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
