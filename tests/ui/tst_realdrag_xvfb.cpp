// A drag from another program, through the X server's drag and drop protocol, as a file manager
// does it: the slot the drag moves over is the one filled, and the source is told of a copy.
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/realinput.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    const bool done = run.waitForFinished(10000) && run.exitCode() == 0;
    QTest::qWait(30); // both programs answer each other's messages in between
    return done;
}

QString windowNamed(const QString &name)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
    search.waitForFinished(10000);
    return QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// Presses on the source's window, moves the pointer through the points (screen coordinates) in
// small steps, and lets go at the last.
bool dragThrough(QPoint from, const QList<QPoint> &points)
{
    return realDrag(QList<QPoint>{from} + points, 12);
}

} // namespace

class TestRealDrag : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void dragsFromAnotherProgram_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("filled");
        QTest::newRow("straight onto slot 2, the first thing after start") << "2" << 2;
        // round the right edge of the window, so as to cross no other slot
        QTest::newRow("across slot 2, out and back in over the bottom strip")
            << "2 out-high out-low strip" << 2;
        QTest::newRow("across slot 1 to slot 4") << "1 4" << 4;
    }
    void dragsFromAnotherProgram()
    {
        QFETCH(QString, route);
        QFETCH(int, filled);
        const QString photo = dir.filePath(QStringLiteral("写真.jpg"));
        QVERIFY(writeFile(photo, makeJpeg(quarters({64, 48}))));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QProcess source;
        source.start(QStringLiteral(QUILTORA_DRAGSOURCE), {photo});
        QVERIFY(source.waitForStarted());
        QString sourceWindow;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(sourceWindow = windowNamed(QStringLiteral("quiltora-dragsource"))).isEmpty(), 20000);
        const QPoint sourceAt(form.geometry().right() + 100, 100);
        QVERIFY(xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), sourceWindow,
                         QString::number(sourceAt.x()), QString::number(sourceAt.y())}));

        QList<QPoint> points;
        const QPoint strip = form.SpeedButton99->mapToGlobal(form.SpeedButton99->rect().center());
        const QPoint slot2 = form.Panel0->mapToGlobal(form.Images[1]->geometry().center());
        const int outside = form.frameGeometry().right() + 40;
        for (const QString &step : route.split(u' ')) {
            if (step == u"strip")
                points << strip;
            else if (step == u"out-high")
                points << QPoint(outside, slot2.y());
            else if (step == u"out-low")
                points << QPoint(outside, strip.y());
            else
                points << form.Panel0->mapToGlobal(form.Images[step.toInt() - 1]->geometry().center());
        }
        QVERIFY(dragThrough(sourceAt + QPoint(60, 50), points));

        QTRY_COMPARE_WITH_TIMEOUT(form.slotAt(filled).path(), photo, 10000);
        for (int k = 1; k <= form.board().size(); ++k)
            if (k != filled)
                QCOMPARE(form.slotAt(k).path(), QString());
        QVERIFY(source.waitForReadyRead(10000) || source.bytesAvailable() > 0);
        // told it was a copy, so it keeps the user's photo
        QCOMPARE(source.readAllStandardOutput().trimmed(), QByteArray("accepted copy"));
        QVERIFY(QFileInfo::exists(photo));
        QCOMPARE(dialogs.boxes.size(), 0);
        source.kill();
        source.waitForFinished();
    }
};

QTEST_MAIN(TestRealDrag)
#include "tst_realdrag_xvfb.moc"
