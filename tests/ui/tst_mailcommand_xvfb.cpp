// The mail button with the real xdg-email, on the X server that tests/with-xvfb.sh starts.
#include "output/mailboard.h"
#include "platform/desktop/mail.h"
#include "support/boardfixture.h"
#include "support/jpegstructure.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/throwawaydesktop.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace quiltora;
using quiltora::test::readFile;

namespace {

// This is the only box text expected when the mail program fails or none is declared, and it is
// compared whole against dialogs.boxTexts(), so the program's wording and this text must change
// together.
const QString SetDefaultMailer = QStringLiteral(
    "お使いのメーラーを\uFF62通常使うメールソフト(規定のプログラム)\uFF63に設定してください。");

// The mail pictures in the program's private folder (the hand-off copies live in its mail folder).
QStringList stampFiles()
{
    // XDG_CACHE_HOME is read on each call, and only files directly in its quiltora folder are
    // listed, so copies under the mail subfolder are not counted; the glob keeps twelve-character
    // .jpg names and the regex narrows them to twelve digits, so "abcdefghijkl.jpg" passes the
    // glob and is then dropped.
    return QDir(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/quiltora"))
        .entryList({QStringLiteral("????????????.jpg")}, QDir::Files)
        .filter(QRegularExpression(QStringLiteral("^\\d{12}\\.jpg$")));
}

} // namespace

// Every test function shares the one desktop made in initTestCase, and the log folder inside it is
// emptied by init before each function and each data row.
class TestMailCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<ThrowAwayDesktop> desktop;
    // The recording mail program writes url and received here, and tests put exitcode and stay
    // here before pressing the mail button.
    QString log;

    // Members are destroyed in reverse order, so the capture window goes before the main form.
    struct Board {
        TMainForm1 main;
        TCaptureForm1 capture;
    };

private slots:
    void initTestCase()
    {
        desktop = std::make_unique<ThrowAwayDesktop>();
        // Every later check reads files under this desktop's path, so nothing may run if it could
        // not be set up.
        QVERIFY(desktop->isValid());
        log = desktop->path() + QStringLiteral("/log");
        // Checked first so that the later empty checks show the command removed its own picture,
        // not that nothing was ever there.
        QVERIFY(stampFiles().isEmpty());
    }
    // removeRecursively also returns true for a folder that does not exist yet, so the first run
    // passes; emptying it keeps the url or exitcode of one row from reaching the next.
    void init() { QVERIFY(QDir(log).removeRecursively() && QDir().mkpath(log)); }
    void cleanupTestCase() { desktop.reset(); }

    void mailHandsTheBoardToTheMailProgram_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::newRow("2x2 across, copied as it is") << QStringLiteral("2x2y");
        // Both rows expect a 640x480 picture: the across board already has that size, while the
        // upright 3x2 board (720x640) is brought to it.
        QTest::newRow("3x2 upright, squeezed") << QStringLiteral("3x2t");
    }
    void mailHandsTheBoardToTheMailProgram()
    {
        QFETCH(QString, arrangement);
        // Registered again in each row, since another function may forget the handler or register
        // a different one.
        desktop->registerHandler(QStringLiteral("mailto"), RecordingMailer);
        test::ScriptedDialogs dialogs;
        Board board;
        QTest::mouseClick(test::arrangementButton(board.main, arrangement.toStdString()), Qt::LeftButton);
        QTest::mouseClick(board.main.SpeedButton4, Qt::LeftButton);

        QCOMPARE(dialogs.boxes.size(), 0);
        QCOMPARE(dialogs.beeps, 0);
        const QUrl url(QString::fromUtf8(readFile(log + QStringLiteral("/url"))));
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // An empty path means the mailto URL names no recipient; with the check below, only
        // subject and attach are filled.
        QVERIFY(url.path().isEmpty());
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("(添付画像あり)"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("to")) && !query.hasQueryItem(QStringLiteral("body")));
        const QString attached = query.queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded);
        QVERIFY2(QRegularExpression(QStringLiteral("/\\d{12}\\.jpg$")).match(attached).hasMatch(),
                 qPrintable(attached));

        const QByteArray received = readFile(log + QStringLiteral("/received"));
        const JpegStructure s = readJpegStructure(received);
        QCOMPARE(QSize(s.width, s.height), QSize(640, 480));
        // Table 0 is compared with standardQuantTable at quality 80 with the flag false, and table
        // 1 with the flag true.
        QCOMPARE(s.quantTables.value(0), standardQuantTable(false, 80));
        QCOMPARE(s.quantTables.value(1), standardQuantTable(true, 80));
        const QImage picture = decodeJpegForTest(received);
        // The yellow placeholder of slot 2 is in the top half, right of the middle, in every arrangement.
        const QColor yellow = picture.pixelColor(arrangement == u"2x2y" ? 480 : 270, 100);
        // Worked: in 2x2y slot 2 spans x 320 to 640, so 480 is its middle; in 3x2t it spans 240 to
        // 480 of 720, which at 640 wide becomes about 213 to 427, so 270 lies inside; y 100 is in
        // the top half of both.
        QVERIFY(yellow.blue() < 170 && yellow.red() > 230 && yellow.green() > 230);
        // The private picture is gone by the time the click returns, even on success.
        QVERIFY(stampFiles().isEmpty());
    }

    void failingOrMissingMailProgramGivesTheBeepAndTheBox_data()
    {
        QTest::addColumn<bool>("declared");
        QTest::newRow("the mail program fails") << true;
        QTest::newRow("no mail program declared") << false;
    }
    void failingOrMissingMailProgramGivesTheBeepAndTheBox()
    {
        QFETCH(bool, declared);
        // With a handler declared, the test writes 3 to exitcode and expects the failure path;
        // without one, no mailto handler exists at all.
        if (declared) {
            desktop->registerHandler(QStringLiteral("mailto"), RecordingMailer);
            QFile code(log + QStringLiteral("/exitcode"));
            QVERIFY(code.open(QIODevice::WriteOnly) && code.write("3") == 1);
        } else {
            desktop->forgetHandlers();
        }
        test::ScriptedDialogs dialogs;
        QStringList filesWhileBoxShown;
        // The private folder is listed from inside the box callback, to see the picture while the
        // box is still up.
        dialogs.onBox = [&](const BoxRequest &) { filesWhileBoxShown = stampFiles(); };
        Board board;
        QTest::mouseClick(board.main.SpeedButton4, Qt::LeftButton);
        QCOMPARE(dialogs.beeps, 1);
        QCOMPARE(dialogs.boxTexts(), QStringList{SetDefaultMailer});
        QCOMPARE(dialogs.boxes[0].kind, BoxKind::Plain);
        QCOMPARE(dialogs.boxes[0].caption, QStringLiteral("Quiltora"));
        // The picture was written, and is gone once the box is closed.
        QCOMPARE(filesWhileBoxShown.size(), 1);
        QVERIFY(stampFiles().isEmpty());
        // The url file appears only when a handler ran, so it exists in the failing row and not in
        // the missing one.
        QCOMPARE(QFileInfo::exists(log + QStringLiteral("/url")), declared);
    }

    void aMailProgramThatTakesNoAttachmentNamesThePictureToAttach()
    {
        // a stand-in named as a mail program that takes no attachment from outside
        desktop->registerHandler(QStringLiteral("mailto"), RecordingMailer, QStringLiteral("aerc"));
        test::ScriptedDialogs dialogs;
        Board board;
        QTest::mouseClick(board.main.SpeedButton4, Qt::LeftButton);

        QCOMPARE(dialogs.beeps, 0);
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].kind, BoxKind::Plain);
        QCOMPARE(dialogs.boxes[0].caption, QStringLiteral("Quiltora"));
        // The box text ends with the path of the copy, so its last line is taken as the path and
        // the whole text is then rebuilt from the two fixed lines plus it.
        const QString copy = dialogs.boxes[0].text.section(u'\n', -1);
        QCOMPARE(dialogs.boxTexts(),
                 QStringList{
                     QStringLiteral("お使いのメーラーには画像を添付できません。\n"
                                    "次のファイルをメッセージに添付してください (1 日後に削除されます)。\n") +
                     copy});
        // the copy in the private hand-off folder, there after the command, not the picture it removes
        QVERIFY2(QRegularExpression(QStringLiteral("^") +
                                    QRegularExpression::escape(desktop->cacheHome() +
                                                               QStringLiteral("/quiltora/mail/mail-")) +
                                    QStringLiteral("[a-z0-9]{6}/\\d{12}\\.jpg$"))
                     .match(copy)
                     .hasMatch(),
                 qPrintable(copy));
        const JpegStructure s = readJpegStructure(readFile(copy));
        QCOMPARE(QSize(s.width, s.height), QSize(640, 480));
        QVERIFY(stampFiles().isEmpty());

        const QUrl url(QString::fromUtf8(readFile(log + QStringLiteral("/url"))));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("(添付画像あり)"));
        // With such a program the attachment is named in the box, not carried in the URL.
        QVERIFY(!query.hasQueryItem(QStringLiteral("attach")));
    }

    void theUserGoesOnWhileTheMessageIsOpen()
    {
        // a mail program that was not running yet keeps its launcher until the user quits it
        desktop->registerHandler(QStringLiteral("mailto"), RecordingMailer);
        QVERIFY(test::writeFile(log + QStringLiteral("/stay"), {}));
        test::ScriptedDialogs dialogs;
        Board board;
        // Only this test shows the window, so the arrangement click after the mail command goes to
        // a window on screen.
        board.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board.main));
        QTest::mouseClick(board.main.SpeedButton4, Qt::LeftButton);
        QCOMPARE(dialogs.boxes.size(), 0);
        QVERIFY(QFileInfo::exists(log + QStringLiteral("/url")));
        QVERIFY(stampFiles().isEmpty());
        // the message is still open, and the board answers
        QVERIFY(QFileInfo::exists(log + QStringLiteral("/stay")));
        QTest::mouseClick(test::arrangementButton(board.main, "2x3y"), Qt::LeftButton);
        // The 2x3y board is 640x720, plus the 32-pixel strips gives 672x752, so the form handled
        // the click while the stay file was still there.
        QCOMPARE(board.main.size(), QSize(672, 752));
        // This also checks that the stay file was still present at the end.
        QVERIFY(QFile::remove(log + QStringLiteral("/stay")));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quiltora"));
    TestMailCommand test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mailcommand_xvfb.moc"
