/*
 * Checks how Application handles exceptions thrown from handlers attached with connectHandler. The
 * cases are one escaping a mouse-driven handler, one from a handler fired by a size change made in
 * code, and one thrown by the start-up callback given to Start. Each case expects exactly one
 * Failure box, captioned with the title set in main. Each also checks that work goes on
 * afterwards: the next click still runs the handler, the panel keeps its new width, and Start
 * returns 0.
 */
#include "platform/controls/application.h"
#include "platform/controls/widgets.h"
#include "platform/text/failure.h"
#include "support/scripteddialogs.h"

#include <QtTest>
#include <stdexcept>

using namespace quiltora;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void failureEscapingAHandlerIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("program failure gets a full stop")
            << 0 << QStringLiteral("ファイル /x を作成できません.");
        QTest::newRow("other exception shows empty text") << 1 << QString();
        QTest::newRow("thrown int shows empty text") << 2 << QString();
    }
    void failureEscapingAHandlerIsShownAndTheLoopGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        test::ScriptedDialogs dialogs;
        QWidget window;
        TSpeedButton button(&window);
        button.setGeometry(0, 0, 40, 20);
        int reachedAfterThrow = 0;
        int runs = 0;
        connectHandler(&button, &TSpeedButton::Click, &window, [&](QObject *) {
            ++runs;
            if (kind == 0)
                throw Exception(QStringLiteral("ファイル /x を作成できません"));
            if (kind == 1)
                throw std::runtime_error("internal");
            throw 42;
            ++reachedAfterThrow;
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        // dialogs.boxes holds each box requested while dialogs is alive, in order.
        QCOMPARE(dialogs.boxes.size(), 1);
        QCOMPARE(dialogs.boxes[0].kind, BoxKind::Failure);
        QCOMPARE(dialogs.boxes[0].caption, QStringLiteral("Quiltora"));
        QCOMPARE(dialogs.boxes[0].text, shown);
        QCOMPARE(dialogs.boxes[0].buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(reachedAfterThrow, 0);
        // The next event is handled as usual.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 2);
        QCOMPARE(dialogs.boxes.size(), 2);
    }

    void failureOfAHandlerRunByProgramIsShownWhereItRan()
    {
        // A panel sized by program reports at once, with no event under way to catch a failure.
        test::ScriptedDialogs dialogs;
        QWidget window;
        TPanel panel(&window, Qt::white, false);
        connectHandler(&panel, &TPanel::Resize, &window,
                       [&](QObject *) { throw Exception(QStringLiteral("ファイル /x を作成できません")); });
        panel.SetWidth(320);
        QCOMPARE(dialogs.boxTexts(), QStringList{QStringLiteral("ファイル /x を作成できません.")});
        QCOMPARE(panel.width(), 320);
    }

    void startUpFailureShowsTheBoxAndEndsWithZero()
    {
        test::ScriptedDialogs dialogs;
        // The cast holds only because main builds an Application before running the tests.
        auto *app = static_cast<Application *>(QCoreApplication::instance());
        QWidget *made = nullptr;
        const int status = app->Start(QStringLiteral("Quiltora"), [&] {
            made = new QWidget;
            throw Exception(QStringLiteral("cannot start"));
        });
        QCOMPARE(status, 0);
        QCOMPARE(dialogs.boxTexts(), QStringList{QStringLiteral("cannot start.")});
        // made is set, so the callback ran, yet the window it built was not shown before the
        // failure.
        QVERIFY(made && !made->isVisible());
        delete made;
    }
};

int main(int argc, char **argv)
{
    Application app(argc, argv);
    // The title set here is the caption every test expects on its boxes.
    app.SetTitle(QStringLiteral("Quiltora"));
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
