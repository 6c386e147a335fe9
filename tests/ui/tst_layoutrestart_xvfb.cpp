// A layout saved, the program started again and the layout loaded: the same window, pixel for pixel.
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

namespace {

QImage windowOnScreen(TMainForm1 &form)
{
    QTest::qWait(200);
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(QRect(form.pos(), form.size()));
}

// One run of the program: "save FOLDER" fills a 3x2 upright board and saves it to FOLDER/board.plo;
// "load FOLDER" loads that file into a window just started. Each leaves a screenshot in FOLDER.
// Every slot is filled: a stored caption of an empty slot would show after the load.
int runAs(const QString &role, const QString &folder)
{
    ScriptedDialogs dialogs;
    TMainForm1 form;
    TCaptureForm1 capture;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 2;
    const QString layout = folder + QStringLiteral("/board.plo");
    if (role == u"save") {
        QTest::mouseClick(arrangementButton(form, "3x2t"), Qt::LeftButton);
        const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkCyan, Qt::magenta};
        for (int k = 1; k <= arrangementCoded("3x2t")->slotCount(); ++k) {
            const QString path = folder + QStringLiteral("/写真%1.%2").arg(k).arg(k % 2 ? u"jpg" : u"bmp");
            QImage picture = quarters({64, 48});
            picture.setPixelColor(0, 0, colours[k % 5]);
            writeFile(path, k % 2 ? makeJpeg(picture) : makeBmp(picture));
            setLocalWriteTime(path, 2023, k, k * 3, k + 7, 30, 0);
            pointAtSlot(form, k);
            dropFiles(&form, {path});
        }
        dialogs.answerFile(layout);
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    } else {
        dialogs.answerFile(layout);
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
        settle(form);
    }
    windowOnScreen(form).save(folder + QStringLiteral("/%1.png").arg(role));
    return dialogs.boxes.isEmpty() ? 0 : 3;
}

} // namespace

class TestLayoutRestart : public QObject {
    Q_OBJECT
private slots:
    void loadedAfterARestartLooksTheSame()
    {
        QTemporaryDir folder;
        for (const char *role : {"save", "load"}) {
            QProcess run;
            run.start(QCoreApplication::applicationFilePath(), {QLatin1String(role), folder.path()});
            QVERIFY(run.waitForFinished(60000));
            QCOMPARE(run.exitCode(), 0);
        }
        const QImage saved(folder.filePath(QStringLiteral("save.png")));
        const QImage loaded(folder.filePath(QStringLiteral("load.png")));
        QCOMPARE(saved.size(), QSize(752, 672));
        QVERIFY(saved == loaded);
        saved.save(QDir::current().filePath(QStringLiteral("layout-restart.png")));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && (args[1] == u"save" || args[1] == u"load"))
        return runAs(args[1], args[2]);
    TestLayoutRestart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_layoutrestart_xvfb.moc"
