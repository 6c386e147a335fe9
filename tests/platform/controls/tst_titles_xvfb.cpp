// The titles the window manager shows, read back from the X server: exactly the program's own,
// with nothing added after them; every box and dialog belongs to the main window, and a box stands in
// the middle of the screen.
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/text/texts.h"
#include "support/programboxes.h"
#include "support/scripteddialogs.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace quiltora;

namespace {

QString titleOnScreen(const QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    xprop.waitForFinished(10000);
    // _NET_WM_NAME = "title"
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype quote = line.indexOf(u'"');
    return quote < 0 ? line : line.mid(quote + 1).chopped(1);
}

// The window a window manager keeps this one over, from WM_TRANSIENT_FOR; 0 for none.
WId transientFor(const QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("-notype"), QStringLiteral("WM_TRANSIENT_FOR")});
    xprop.waitForFinished(10000);
    // WM_TRANSIENT_FOR: window id # 0x1a00003
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype hash = line.indexOf(QStringLiteral("# 0x"));
    return hash < 0 ? 0 : WId(line.mid(hash + 4).toULongLong(nullptr, 16));
}

} // namespace

class TestTitles : public QObject {
    Q_OBJECT
private slots:
    void titlesAsGiven_data() { test::addProgramBoxRows(); }
    void titlesAsGiven()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        TMainForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(titleOnScreen(&form), QStringLiteral("Quiltora"));

        QString shown;
        WId owner = 0;
        QPoint centre;
        QTimer::singleShot(300, [&] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                return;
            shown = titleOnScreen(window);
            owner = transientFor(window);
            centre = window->frameGeometry().center();
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        test::showProgramBox(form, command);
        QCOMPARE(shown, title);
        QCOMPARE(owner, form.winId());
        // where the program places its own windows, a box stands in the middle of the screen
        if (command != u"load" && command != u"save")
            QVERIFY(
                (centre - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength() <=
                2);
    }
};

int main(int argc, char **argv)
{
    Application application(argc, argv);
    application.SetTitle(QString::fromUtf16(texts::ApplicationTitle));
    TestTitles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_titles_xvfb.moc"
