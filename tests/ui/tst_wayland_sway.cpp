// The windows as a Wayland compositor (a headless sway) sees them: known by the installed desktop
// entry's name, boxes and file dialogs with exactly their own titles and the main window as parent,
// by which GNOME and KDE place them over it (sway centres every floating window on the output).
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/texts.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QtTest>

using namespace quiltora;

namespace {

struct SwayWindow {
    qint64 id = 0;
    QString appId, title;
    QRect rect;
};

QJsonObject swayAnswer(const QStringList &arguments)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + arguments);
    swaymsg.waitForFinished(10000);
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

void collect(const QJsonObject &node, QList<SwayWindow> &windows)
{
    if (node.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid()) {
        const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
        windows << SwayWindow{node.value(QStringLiteral("id")).toInteger(),
                              node.value(QStringLiteral("app_id")).toString(),
                              node.value(QStringLiteral("name")).toString(),
                              QRect(r.value(u"x").toInt(), r.value(u"y").toInt(), r.value(u"width").toInt(),
                                    r.value(u"height").toInt())};
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
            collect(child.toObject(), windows);
}

// This program's windows that sway shows, the first mapped first.
QList<SwayWindow> ourWindows()
{
    QList<SwayWindow> windows;
    collect(swayAnswer({QStringLiteral("-t"), QStringLiteral("get_tree")}), windows);
    std::sort(windows.begin(), windows.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    return windows;
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm1> form;
    std::unique_ptr<TCaptureForm1> capture;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        form = std::make_unique<TMainForm1>();
        capture = std::make_unique<TCaptureForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_COMPARE(ourWindows().size(), 1);
    }
    void cleanupTestCase()
    {
        capture.reset();
        form.reset();
    }

    void theWindowIsKnownByItsDesktopEntry()
    {
        // the name the menu entry is installed under, without ".desktop"
        const QString entry = QFileInfo(QStringLiteral(QUILTORA_DESKTOP_ENTRY)).completeBaseName();
        const SwayWindow main = ourWindows().value(0);
        QCOMPARE(main.appId, entry);
        QCOMPARE(main.title, QStringLiteral("Quiltora"));
    }

    void boxesStandOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain message box") << "message"
                                           << "Quiltora";
        QTest::newRow("failure box") << "failure"
                                     << "Quiltora";
        QTest::newRow("confirmation") << "confirm"
                                      << "確認";
        QTest::newRow("load layout") << "load"
                                     << "レイアウトの読み込み";
        QTest::newRow("save layout") << "save"
                                     << "レイアウトの保存";
    }
    void boxesStandOverTheMainWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        SwayWindow box;
        const QWindow *parent = nullptr;
        QTimer::singleShot(0, [&] {
            QDeadlineTimer deadline(20000);
            while (ourWindows().size() < 2 && !deadline.hasExpired())
                QTest::qWait(50);
            box = ourWindows().value(1);
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // the parent the compositor is told, which places the box over it
                parent = dialog->windowHandle()->transientParent();
                dialog->reject();
            }
        });
        if (command == u"message")
            ShowMessage(QStringLiteral("a message"));
        else if (command == u"failure")
            showFailureBox(QStringLiteral("a failure."));
        else if (command == u"confirm")
            confirmReplace(QStringLiteral("/tmp/a.jpg は既に存在します。\n上書きしますか？"));
        else if (command == u"load")
            form->OpenDialog1.Execute();
        else
            form->SaveDialog1.Execute();
        QTRY_COMPARE(ourWindows().size(), 1);

        QCOMPARE(box.title, title);
        QCOMPARE(box.appId, ourWindows().value(0).appId);
        QCOMPARE(parent, form->windowHandle());
    }
};

int main(int argc, char **argv)
{
    Application application(argc, argv);
    application.SetTitle(QString::fromUtf16(texts::ApplicationTitle));
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wayland_sway.moc"
