// The windows as a Wayland compositor sees them: known by the installed desktop entry's name, boxes
// and file dialogs with exactly their own titles and the main window as parent, by which KDE and
// GNOME Shell 48 place them over it (sway centres every floating window on the output; GNOME Shell 43
// places them as any new window). Under a headless sway in CI (tests/with-sway.sh); by hand also under
// KWin (tests/with-kwin.sh), which shows what KDE makes of the windows: the desktop entry it found, the
// caption with any suffix it adds; and under GNOME Shell (tests/with-gnome.sh), which also tells each
// window's parent as it has it.
#include "platform/controls/activation.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/text/texts.h"
#include "support/programboxes.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QDBusInterface>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <optional>

using namespace quiltora;

namespace {

struct ShownWindow {
    QString id;
    QString appId, title;
    QRect rect;
    QString parent; // the window the compositor holds it transient for, where it tells (GNOME)
};

bool underKwin()
{
    return qEnvironmentVariableIsSet("QUILTORA_KWIN_LOG");
}

bool underGnome()
{
    return qEnvironmentVariableIsSet("QUILTORA_GNOME");
}

// Whether GNOME Shell places a box as any new window rather than over its parent: GNOME Shell 43
// does, GNOME Shell 48 centres it over the main window, whether Qt (6.8) types it a modal dialog by
// xdg-dialog-v1 or, without it, a normal window (the versions between were not measured).
bool gnomePlacesBoxesAsAnyWindow()
{
    return underGnome() && qEnvironmentVariableIntValue("QUILTORA_GNOME_VERSION") < 48;
}

// What a JavaScript expression gives in GNOME Shell, whose Eval tests/with-gnome.sh opened; null when
// the Shell refused or threw.
QJsonValue gnomeEval(const QString &expression)
{
    QDBusInterface shell(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                         QStringLiteral("org.gnome.Shell"));
    const QDBusMessage answer = shell.call(QStringLiteral("Eval"), expression);
    const QList<QVariant> values = answer.arguments();
    if (answer.type() != QDBusMessage::ReplyMessage || values.size() != 2 || !values.at(0).toBool()) {
        qWarning() << "GNOME Shell's Eval:" << answer.errorMessage() << values;
        return {};
    }
    // a JSON text of the result, wrapped to be read as one value whatever it is
    return QJsonDocument::fromJson("[" + values.at(1).toString().toUtf8() + "]").array().at(0);
}

// What swaymsg answers, as JSON.
QJsonDocument swayAnswer(const QStringList &arguments)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-r")} + arguments);
    swaymsg.waitForFinished(10000);
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
}

QRect rectOf(const QJsonObject &r)
{
    return {r.value(u"x").toInt(), r.value(u"y").toInt(), r.value(u"width").toInt(),
            r.value(u"height").toInt()};
}

// The windows in a node of sway's tree: those of its nodes that belong to a process.
QList<QJsonObject> windowsIn(const QJsonObject &node)
{
    QList<QJsonObject> windows;
    if (node.contains(QStringLiteral("pid")))
        windows << node;
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray())
            windows += windowsIn(child.toObject());
    return windows;
}

// Every window sway shows, of any program.
QList<QJsonObject> swayWindows()
{
    return windowsIn(swayAnswer({QStringLiteral("-t"), QStringLiteral("get_tree")}).object());
}

// The window of any program that sway shows with that title.
std::optional<QJsonObject> windowTitled(const QString &title)
{
    for (const QJsonObject &window : swayWindows())
        if (window.value(QStringLiteral("name")).toString() == title)
            return window;
    return std::nullopt;
}

// KWin tells each window's changes on its log (tests/kwin-windows.js): replayed, they give the windows
// it shows now, with the caption as KDE shows it.
QList<ShownWindow> kwinWindows()
{
    QFile log(qEnvironmentVariable("QUILTORA_KWIN_LOG"));
    QList<ShownWindow> windows;
    if (!log.open(QIODevice::ReadOnly))
        return windows;
    const QByteArray tag = "QUILTORA-WINDOW ";
    for (const QByteArray &line : log.readAll().split('\n')) {
        const qsizetype at = line.indexOf(tag);
        if (at < 0)
            continue;
        const QJsonObject w = QJsonDocument::fromJson(line.mid(at + tag.size())).object();
        if (w.value(u"pid").toInteger() != QCoreApplication::applicationPid())
            continue;
        const QString id = w.value(u"id").toString();
        const auto known =
            std::find_if(windows.begin(), windows.end(), [&](const auto &s) { return s.id == id; });
        if (w.value(u"event").toString() == u"removed") {
            if (known != windows.end())
                windows.erase(known);
            continue;
        }
        const ShownWindow shown{
            id, w.value(u"appId").toString(), w.value(u"caption").toString(), rectOf(w), {}};
        if (known != windows.end())
            *known = shown;
        else
            windows << shown;
    }
    return windows;
}

// The windows GNOME Shell shows (it knows a window before it places and shows it), as it has them: the
// app id is that of the desktop entry GNOME found for the window, without ".desktop" ("window:N" when
// it found none).
QList<ShownWindow> gnomeWindows()
{
    const QJsonValue all = gnomeEval(QStringLiteral(
        "global.get_window_actors().map(a => a.meta_window).filter(w => !w.is_hidden()).map(w => {"
        "  const r = w.get_frame_rect(), parent = w.get_transient_for();"
        "  const app = imports.gi.Shell.WindowTracker.get_default().get_window_app(w);"
        "  return {id: String(w.get_id()), pid: w.get_pid(), title: w.get_title(),"
        "          appId: app ? app.get_id().replace(/\\.desktop$/, '') : '',"
        "          x: r.x, y: r.y, width: r.width, height: r.height,"
        "          parent: parent ? String(parent.get_id()) : ''};"
        "})"));
    QList<ShownWindow> windows;
    for (const QJsonValue &value : all.toArray()) {
        const QJsonObject w = value.toObject();
        if (w.value(u"pid").toInteger() == QCoreApplication::applicationPid())
            windows << ShownWindow{w.value(u"id").toString(), w.value(u"appId").toString(),
                                   w.value(u"title").toString(), rectOf(w), w.value(u"parent").toString()};
    }
    return windows;
}

// This program's windows that the compositor shows, the first mapped first.
QList<ShownWindow> ourWindows()
{
    if (underKwin())
        return kwinWindows();
    QList<ShownWindow> windows;
    if (underGnome())
        windows = gnomeWindows();
    else
        for (const QJsonObject &node : swayWindows())
            if (node.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid())
                windows << ShownWindow{QString::number(node.value(QStringLiteral("id")).toInteger()),
                                       node.value(QStringLiteral("app_id")).toString(),
                                       node.value(QStringLiteral("name")).toString(),
                                       rectOf(node.value(QStringLiteral("rect")).toObject()),
                                       {}};
    std::sort(windows.begin(), windows.end(),
              [](const auto &a, const auto &b) { return a.id.toLongLong() < b.id.toLongLong(); });
    return windows;
}

// The scale of the (one) output, as the compositor has it.
double outputScale()
{
    if (underGnome())
        return gnomeEval(QStringLiteral("global.display.get_monitor_scale(0)")).toDouble();
    return swayAnswer({QStringLiteral("-t"), QStringLiteral("get_outputs")})
        .array()
        .at(0)
        .toObject()
        .value(u"scale")
        .toDouble();
}

// The output's device pixels under an area as the compositor gives window frames (logical pixels under
// sway, the screen's pixels under GNOME Shell), on the screen: by grim under sway, by the Shell's own
// Screenshot under GNOME (grim needs a protocol mutter does not offer).
QImage screenshot(const QRect &area, QString &problem)
{
    if (underGnome()) {
        // the whole screen, cut: the Shell's own cut takes an area scaled by its interface's scale
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("shot.png"));
        QDBusInterface shell(QStringLiteral("org.gnome.Shell.Screenshot"),
                             QStringLiteral("/org/gnome/Shell/Screenshot"),
                             QStringLiteral("org.gnome.Shell.Screenshot"));
        const QDBusMessage answer = shell.call(QStringLiteral("Screenshot"), false, false, file);
        problem = answer.errorMessage();
        const QImage screen(file);
        return screen.copy(area & screen.rect());
    }
    QProcess grim;
    grim.start(
        QStringLiteral("grim"),
        {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-g"),
         QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()),
         QStringLiteral("-")});
    if (!grim.waitForFinished(20000))
        problem = QStringLiteral("grim did not finish");
    else
        problem = QString::fromLocal8Bit(grim.readAllStandardError());
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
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
        const ShownWindow main = ourWindows().value(0);
        QCOMPARE(main.appId, entry);
        QCOMPARE(main.title, QStringLiteral("Quiltora"));
    }

    void theBoardIsDrawnAtTheOutputsScale()
    {
        if (underKwin())
            QSKIP("measured under sway (grim) and GNOME Shell (its Screenshot)");
        const double scale = outputScale();
        QVERIFY(scale >= 1);
        QTest::qWait(500);
        const QRect window = ourWindows().value(0).rect;
        QString problem;
        const QImage shot = screenshot(window, problem);
        QVERIFY2(!shot.isNull(), qPrintable(problem));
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

    void aProgramStartedForAClickComesToTheFront()
    {
        if (underKwin())
            QSKIP("measured under sway");
        if (underGnome())
            QSKIP(
                "measured under sway: GNOME Shell (48) brings a new window to the front without a token too, "
                "and mutter offers wtype no virtual keyboard");
        if (!canAskForActivationTokens())
            QSKIP(
                qPrintable(QStringLiteral("Qt %1 offers no way to ask the compositor for an activation token")
                               .arg(QString::fromLatin1(qVersion()))));
        // the desktop's opener, standing in for the browser: it keeps the token it was given and
        // shows a window that asks to come to the front with it
        const QString title = QStringLiteral("stand-in browser");
        QTemporaryDir folder;
        QFile opener(folder.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s' \"$XDG_ACTIVATION_TOKEN\" > \"$(dirname \"$0\")/token\"\n"
                     "echo $$ > \"$(dirname \"$0\")/pid\"\nexec '" QUILTORA_PROBE "' window '" +
                     title.toUtf8() + "'\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + path);
        auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            bool read = false;
            const qint64 pid =
                test::readFile(folder.filePath(QStringLiteral("pid"))).trimmed().toLongLong(&read);
            if (read && pid > 1)
                ::kill(pid_t(pid), SIGTERM);
        });
        // sway brings every new window to the front by itself; this one only by the token
        swayAnswer({QStringLiteral("no_focus [title=\"^%1$\"]").arg(title)});
        swayAnswer({QStringLiteral("[con_id=%1] focus").arg(ourWindows().value(0).id)});
        // the user's key press in the main window, which the token is issued for; the keyboard
        // stays a moment before it, for the window to take it up while this one goes on
        QProcess typing;
        typing.start(QStringLiteral("wtype"),
                     {QStringLiteral("-s"), QStringLiteral("1000"), QStringLiteral("-k"),
                      QStringLiteral("Shift_L"), QStringLiteral("-s"), QStringLiteral("300")});
        QTRY_COMPARE_WITH_TIMEOUT(typing.state(), QProcess::NotRunning, 10000);
        QCOMPARE(typing.exitCode(), 0);

        QTest::mouseClick(form->SpeedButton99, Qt::LeftButton);
        const auto standIn = [&] { return windowTitled(title); };
        QTRY_VERIFY_WITH_TIMEOUT(standIn(), 20000);
        QVERIFY2(!test::readFile(folder.filePath(QStringLiteral("token"))).isEmpty(),
                 "the program was started without a token");
        QTRY_VERIFY_WITH_TIMEOUT(standIn()->value(QStringLiteral("focused")).toBool(), 10000);
    }

    void boxesStandOverTheMainWindow_data() { test::addProgramBoxRows(); }
    void boxesStandOverTheMainWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        ShownWindow box;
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
        test::showProgramBox(*form, command);
        QTRY_COMPARE(ourWindows().size(), 1);

        if (underKwin() && title == ourWindows().value(0).title)
            QEXPECT_FAIL("",
                         "KWin numbers a second window of a program with the same title, \"Quiltora <2>\", "
                         "transient or not, and a Wayland client has no window type to avoid it",
                         Continue);
        QCOMPARE(box.title, title);
        QCOMPARE(box.appId, ourWindows().value(0).appId);
        QCOMPARE(parent, form->windowHandle());
        if (underGnome())
            QCOMPARE(box.parent, ourWindows().value(0).id); // and the compositor took it up
        const QRect main = ourWindows().value(0).rect;
        if (gnomePlacesBoxesAsAnyWindow())
            QEXPECT_FAIL(
                "",
                "GNOME Shell 43 (mutter 43) centres a window over its parent only when it is typed a "
                "dialog, and it types a Qt 6.4 Wayland box a normal window: it places it as any new "
                "window, in the first free spot from the top left or beside the main window",
                Continue);
        QVERIFY2(main.contains(box.rect.center()),
                 qPrintable(QStringLiteral("box at %1,%2, main window %3,%4 %5x%6")
                                .arg(box.rect.center().x())
                                .arg(box.rect.center().y())
                                .arg(main.x())
                                .arg(main.y())
                                .arg(main.width())
                                .arg(main.height())));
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
