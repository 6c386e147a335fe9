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

    void theBoardIsDrawnAtTheOutputsScale()
    {
        // the output's scale as sway has it, and the window where sway shows it (in logical pixels)
        const QJsonDocument outputs = [] {
            QProcess swaymsg;
            swaymsg.start(QStringLiteral("swaymsg"),
                          {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")});
            swaymsg.waitForFinished(10000);
            return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
        }();
        const double scale = outputs.array().at(0).toObject().value(u"scale").toDouble();
        QVERIFY(scale >= 1);
        QTest::qWait(500);
        const QRect window = ourWindows().value(0).rect;
        QProcess grim;
        grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-g"),
                                            QStringLiteral("%1,%2 %3x%4")
                                                .arg(window.x())
                                                .arg(window.y())
                                                .arg(window.width())
                                                .arg(window.height()),
                                            QStringLiteral("-")});
        QVERIFY(grim.waitForFinished(20000));
        const QImage shot = QImage::fromData(grim.readAllStandardOutput(), "PPM");
        QVERIFY2(!shot.isNull(), grim.readAllStandardError().constData());
        // slot 2's yellow backing, 320 x 240 on the board, along a row and a column through it,
        // exactly as many device pixels of that yellow as the scale makes of it (a window the
        // compositor scales up or down has soft, blended edges)
        const QRgb yellow = qRgb(255, 255, 128);
        QPoint first(-1, -1);
        for (int y = 0; y < shot.height() && first.x() < 0; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == yellow) {
                    first = {x, y};
                    break;
                }
        QVERIFY(first.x() >= 0);
        const QPoint inside = first + QPoint(4, 4);
        int across = 0, down = 0;
        while (inside.x() + across < shot.width() && shot.pixel(inside.x() + across, inside.y()) == yellow)
            ++across;
        while (inside.y() + down < shot.height() && shot.pixel(inside.x(), inside.y() + down) == yellow)
            ++down;
        QCOMPARE(QSize(across + 4, down + 4), QSize(qRound(320 * scale), qRound(240 * scale)));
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
