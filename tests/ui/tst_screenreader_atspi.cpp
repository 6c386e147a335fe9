// What a screen reader reads of the main window over AT-SPI: every control with a role and a
// Japanese name, slot pictures described by their file (or as empty) in plain text, captions and
// the drop hint as text, and the arrangement buttons with the latch as their checked state.
#include "support/accessibletree.h"
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// AT-SPI's role numbers, the same in every release (the spelled names are not: "push button" became
// "button").
enum Role {
    Filler = 20,
    Frame = 23,
    Image = 27,
    Label = 29,
    Panel = 39,
    PushButton = 43,
    RadioButton = 44,
    ToggleButton = 62,
    Unknown = 67
};

using Node = AccessibleNode;

// The tree as the reader sees it; the program keeps answering the reader's questions meanwhile.
QList<Node> readTree()
{
    return AccessibleTree::read(QCoreApplication::applicationName());
}

const Node *named(const QList<Node> &nodes, const QString &name)
{
    for (const Node &n : nodes)
        if (n.name == name)
            return &n;
    return nullptr;
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void theWindowAsAScreenReaderReadsIt()
    {
        // a name that looks like markup is read as it stands
        const QString photo = dir.filePath(QStringLiteral("<img src='x'>&amp;写真.jpg"));
        QVERIFY(writeFile(photo, makeJpeg(quarters({32, 24}))));
        QVERIFY(setLocalWriteTime(photo, 2024, 12, 31, 23, 59, 58));
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        pointAtSlot(form, 1);
        QVERIFY(dropFiles(&form, {photo}));

        const QList<Node> tree = readTree();
        QVERIFY2(tree.size() > 30, "the reader found no tree");
        for (const Node &n : tree) {
            QVERIFY2(n.role != Filler && n.role != Unknown, qPrintable(n.roleName + u' ' + n.name));
            QVERIFY2(!n.name.isEmpty(), qPrintable(n.roleName));
            QVERIFY2(!n.name.contains(u'<') || n.name == photo, qPrintable(n.name));
        }
        struct Expected {
            const char16_t *name;
            Role role;
            QString description;
        };
        const Expected expected[] = {
            {u"Quiltora", Frame, {}},
            {u"写真を好きな場所にドロップしてね♪", Label, {}},
            {u"よこ", Label, {}},
            {u"たて", Label, {}},
            {u"写真ボード", Panel, {}},
            {u"スロット 1", Image, photo},
            {u"スロット 2", Image, QStringLiteral("写真なし")},
            {u"2024/12/31 23:59:58", Label, {}},
            {u"レイアウト読込み", PushButton, QStringLiteral("レイアウトの読み込み")},
            {u"新規", PushButton, {}},
            {u"情報", PushButton, {}},
        };
        for (const Expected &e : expected) {
            const Node *n = named(tree, QString::fromUtf16(e.name));
            QVERIFY2(n, qPrintable(QString::fromUtf16(e.name)));
            QCOMPARE(n->role, int(e.role));
            if (!e.description.isNull())
                QCOMPARE(n->description, e.description);
        }
        QVERIFY(
            named(tree, QStringLiteral("2024/12/31 23:59:58"))->states.contains(QStringLiteral("showing")));
    }

    void everySlotIsOneImage_data()
    {
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<int>("shown");
        QTest::newRow("よこ 2x2") << "2x2y" << 4;
        QTest::newRow("よこ 2x3") << "2x3y" << 6;
        QTest::newRow("たて 3x2") << "3x2t" << 6;
    }
    void everySlotIsOneImage()
    {
        QFETCH(QString, arrangement);
        QFETCH(int, shown);
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(arrangementButton(form, arrangement.toStdString()), Qt::LeftButton);
        // the yellow backings under some slots are decoration, not pictures of their own
        QStringList images;
        for (const Node &n : readTree())
            if (n.role == Image && n.states.contains(QStringLiteral("showing")))
                images << n.name;
        images.sort();
        QStringList expected;
        for (int k = 1; k <= shown; ++k)
            expected << QStringLiteral("スロット %1").arg(k);
        QCOMPARE(images, expected);
    }

    void theArrangementButtonsSayWhichIsDown()
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList buttons{QStringLiteral("よこ 2x2"), QStringLiteral("よこ 2x3"),
                                  QStringLiteral("たて 2x2"), QStringLiteral("たて 3x2")};
        const char *codes[] = {"2x2y", "2x3y", "2x2t", "3x2t"};
        for (int down : {0, 1, 3}) {
            QTest::mouseClick(arrangementButton(form, codes[down]), Qt::LeftButton);
            const QList<Node> tree = readTree();
            for (int i = 0; i < 4; ++i) {
                const Node *n = named(tree, buttons[i]);
                QVERIFY2(n, qPrintable(buttons[i]));
                // a set of which one is chosen; Qt releases differ in how they call a button that stays
                // pressed
                QVERIFY2(n->role == RadioButton || n->role == ToggleButton, qPrintable(n->roleName));
                QCOMPARE(n->states.contains(QStringLiteral("checked")), i == down);
            }
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quiltora-screenreader-test"));
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenreader_atspi.moc"
