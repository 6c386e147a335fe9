// The main window's frame under a real window manager (openbox): moved and closed only, never
// resized, maximised, minimised or full screen, and still in task bars and window lists.
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/text/texts.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace quiltora;

namespace {

QString windowProperty(const QWidget *window, const char *name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window->winId()), QString::fromLatin1(name)});
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

bool wmctrl(const QWidget *window, const QString &change)
{
    QProcess run;
    run.start(QStringLiteral("wmctrl"),
              {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(window->winId(), 0, 16),
               QStringLiteral("-b"), change});
    return run.waitForFinished(10000) && run.exitCode() == 0;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm1> form;
    std::unique_ptr<TCaptureForm1> capture;

private slots:
    void initTestCase()
    {
        form = std::make_unique<TMainForm1>();
        capture = std::make_unique<TCaptureForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // the window manager frames the window; its answer comes as properties
        QTRY_VERIFY(windowProperty(form.get(), "_NET_WM_ALLOWED_ACTIONS")
                        .contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
    }
    void cleanupTestCase()
    {
        capture.reset();
        form.reset();
    }

    void theFrameAskedForAndWhatTheWindowManagerMakesOfIt()
    {
        // functions: move and close; decorations: border, title, window menu
        QVERIFY2(windowProperty(form.get(), "_MOTIF_WM_HINTS")
                     .contains(QStringLiteral("= 0x3, 0x24, 0x1a, 0x0, 0x0")),
                 qPrintable(windowProperty(form.get(), "_MOTIF_WM_HINTS")));
        const QString allowed = windowProperty(form.get(), "_NET_WM_ALLOWED_ACTIONS");
        for (const char *action : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
            QVERIFY2(allowed.contains(QLatin1String(action)), qPrintable(allowed));
        // openbox offers minimising and full screen to every normal window whatever it asks; the
        // window refuses full screen itself (below)
        for (const char *action :
             {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            QVERIFY2(!allowed.contains(QLatin1String(action)), qPrintable(allowed));
        // still a normal window, in task bars and window lists
        QVERIFY(windowProperty(form.get(), "_NET_WM_WINDOW_TYPE")
                    .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")));
        QVERIFY(!windowProperty(form.get(), "_NET_WM_STATE").contains(QStringLiteral("SKIP_TASKBAR")));
    }

    void statesAskedForAreRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("full screen") << "add,fullscreen";
        QTest::newRow("maximised") << "add,maximized_vert,maximized_horz";
    }
    void statesAskedForAreRefused()
    {
        QFETCH(QString, change);
        const QRect before = form->geometry();
        QVERIFY(wmctrl(form.get(), change));
        QTest::qWait(500);
        QCOMPARE(form->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized), Qt::WindowStates());
        QCOMPARE(form->geometry(), before);
        const QString state = windowProperty(form.get(), "_NET_WM_STATE");
        QVERIFY2(!state.contains(QStringLiteral("FULLSCREEN")) &&
                     !state.contains(QStringLiteral("MAXIMIZED")),
                 qPrintable(state));
    }

    void stateImposedAnywayIsUndone()
    {
        const QRect before = form->geometry();
        // as a window manager that does not read the hints might
        form->setWindowState(Qt::WindowFullScreen);
        QTRY_COMPARE(form->windowState() & Qt::WindowFullScreen, Qt::WindowStates());
        QTest::qWait(300);
        QCOMPARE(form->geometry(), before);
    }

    void closingABoxDoesNotEndTheProgram()
    {
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        QTimer::singleShot(300, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        ShowMessage(QStringLiteral("a message"));
        QTest::qWait(300);
        QCOMPARE(quitting.count(), 0);
        QVERIFY(form->isVisible());
    }
};

int main(int argc, char **argv)
{
    Application application(argc, argv);
    application.SetTitle(QString::fromUtf16(texts::ApplicationTitle));
    TestFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frame_openbox.moc"
