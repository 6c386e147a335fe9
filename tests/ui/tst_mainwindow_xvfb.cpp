// Real windows on the X server that tests/with-xvfb.sh starts.
#include "platform/controls/application.h"
#include "support/boardfixture.h"
#include "support/realinput.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

using namespace quiltora;
using quiltora::test::arrangementButton;

namespace {

// The window's place and size as the X server has them.
QRect serverGeometry(const QWidget &window)
{
    // Runs xwininfo on the window's X id and blocks until it exits. A field that is missing from
    // the output reads as 0, because an empty capture converts to 0.
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    xwininfo.waitForFinished();
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    auto field = [&](const char *name) {
        // Matches the field name, a colon, whitespace and a possibly negative integer, so
        // positions left of or above the screen still parse.
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

// Clicks at the control's centre in global coordinates through the X server, rather than with Qt's
// synthetic events.
bool realClick(QWidget *control)
{
    return test::realClick(control->mapToGlobal(control->rect().center()));
}

QColor pixelAt(const QImage &screen, QPoint at)
{
    return screen.pixelColor(at);
}

} // namespace

class TestMainWindowOnX : public QObject {
    Q_OBJECT
private slots:
    void windowOnTheScreen()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TMainForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Polls, because the server may place and size the window only after it is first exposed;
        // position and size must match exactly.
        QTRY_COMPARE(serverGeometry(form), QRect(22, 22, 672, 512));
        QCOMPARE(form.windowTitle(), QStringLiteral("Quiltora"));

        // Pause so the first paint reaches the server before the whole root window (id 0) is
        // grabbed.
        QTest::qWait(200);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        screen.save(QDir::current().filePath(QStringLiteral("mainwindow-2x2-across.png")));
        // Every sampled point is an offset from the client origin that the geometry check above
        // fixed at (22, 22).
        const QPoint client(22, 22);
        const QColor silver(192, 192, 192), white(Qt::white), yellow(255, 255, 128);
        QCOMPARE(pixelAt(screen, client + QPoint(100, 496)), silver); // bottom bar
        QCOMPARE(pixelAt(screen, client + QPoint(16, 162)), silver);  // left bar below the strip
        QCOMPARE(pixelAt(screen, client + QPoint(32 + 160, 120)), white);
        QCOMPARE(pixelAt(screen, client + QPoint(32 + 480, 120)), yellow);
        QCOMPARE(pixelAt(screen, client + QPoint(32 + 160, 360)), yellow);
        QCOMPARE(pixelAt(screen, client + QPoint(32 + 480, 360)), white);
        QCOMPARE(pixelAt(screen, client + QPoint(32 + 639, 479)), white);

        // A real click on the arrangement button must resize the window. Both Qt's size and the
        // server's geometry are polled, since they can update at different moments.
        QVERIFY(realClick(arrangementButton(form, "3x2t")));
        QTRY_COMPARE(form.size(), QSize(752, 672));
        QTRY_COMPARE(serverGeometry(form), QRect(22, 22, 752, 672));
        QVERIFY(arrangementButton(form, "3x2t")->isChecked());
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
            QDir::current().filePath(QStringLiteral("mainwindow-3x2-upright.png")));
    }
};

// The program's own application object, so the screenshots show its fonts.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestMainWindowOnX test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow_xvfb.moc"
