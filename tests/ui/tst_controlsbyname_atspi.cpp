// Controls found by their accessible names from outside the program, as the package test finds
// them in the installed program: each where it shows on the screen, a hidden one not at all, and
// a real click on the place found reaches the control.
#include "support/accessibletree.h"
#include "support/realinput.h"
#include "support/scripteddialogs.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

class TestControlsByName : public QObject {
    Q_OBJECT

private slots:
    void eachControlIsFoundWhereItShows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("object");
        QTest::newRow("arrangement button") << QStringLiteral("よこ 2x3") << QStringLiteral("SpeedButton11");
        QTest::newRow("last arrangement button")
            << QStringLiteral("たて 3x2") << QStringLiteral("SpeedButton21");
        QTest::newRow("command by its text") << QStringLiteral("メール") << QStringLiteral("SpeedButton4");
        QTest::newRow("command by its name alone")
            << QStringLiteral("新規") << QStringLiteral("SpeedButton5");
        QTest::newRow("slot") << QStringLiteral("スロット 2") << QStringLiteral("Image2");
        QTest::newRow("board") << QStringLiteral("写真ボード") << QStringLiteral("Panel0");
    }
    void eachControlIsFoundWhereItShows()
    {
        QFETCH(QString, name);
        QFETCH(QString, object);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QWidget *control = form.findChild<QWidget *>(object);
        QVERIFY(control);
        QString error;
        const std::optional<AccessibleNode> found =
            AccessibleTree::find(QCoreApplication::applicationName(), name, 20000, &error);
        QVERIFY2(found, qPrintable(error));
        QCOMPARE(found->screenRect, QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }

    void aHiddenControlShowsOnlyOnceItIsShown()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString program = QCoreApplication::applicationName();
        QString error;
        QVERIFY(!AccessibleTree::find(program, QStringLiteral("スロット 5"), 1000, &error));
        QVERIFY2(error.contains(QStringLiteral("スロット 5")), qPrintable(error));

        const std::optional<AccessibleNode> button =
            AccessibleTree::find(program, QStringLiteral("よこ 2x3"));
        QVERIFY(button);
        QVERIFY(realClick(button->screenRect.center()));
        QTRY_VERIFY(form.Images[4]->isVisible());
        const std::optional<AccessibleNode> slot =
            AccessibleTree::find(program, QStringLiteral("スロット 5"));
        QVERIFY(slot);
        QCOMPARE(slot->screenRect, QRect(form.Images[4]->mapToGlobal(QPoint(0, 0)), form.Images[4]->size()));
    }

    void aProgramNotThereIsNamed()
    {
        QString error;
        QVERIFY(
            !AccessibleTree::find(QStringLiteral("no-such-program"), QStringLiteral("メール"), 500, &error));
        QVERIFY2(error.contains(QStringLiteral("no-such-program")), qPrintable(error));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quiltora-controls-test"));
    TestControlsByName test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_controlsbyname_atspi.moc"
