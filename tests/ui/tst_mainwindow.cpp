/*
 * Checks the main window's controls against figures written out by hand: its start-up geometry,
 * the left arrangement strip, the order of the board's children, its icons, and the result of
 * switching between every pair of arrangements. Each test builds its own TMainForm1 and drives it
 * through the arrangement buttons with press, which clicks at a button's centre. For the target
 * arrangement, expectedFor supplies the geometry the window must end with. Further tests check
 * that hidden slots keep their last bounds and state, how the latching arrangement buttons and the
 * springing command buttons behave, button and tooltip properties, and that moving the pointer
 * over a picture sets TargetSlot.
 */
#include "support/boardfixture.h"
#include "support/scripteddialogs.h"
#include "ui/MainWindow1.h"
#include "ui/resources.h"

#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;
using namespace Qt::StringLiterals;

namespace {

// Worked: board is Panel0's size and client adds the 32-pixel strips, so 640x480 gives 672x512;
// each caption sits at its picture's top-left plus (8, height − 20), e.g. (0,0,320,240) gives
// (8,220); bottomStrip is Panel2's position, x = client width − 448 (672 → 224) and y = board
// height + 1.
struct Expected {
    QSize board, client;
    QList<QRect> pictures; // the slots shown, from slot 1
    QList<QPoint> captions;
    QPoint bottomStrip;
};

// Written out from the arrangement tables, not from the code's own table, keyed by layout code.
std::optional<Expected> expectedFor(const QString &code)
{
    if (code == u"2x2y")
        return Expected{{640, 480},
                        {672, 512},
                        {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}},
                        {{8, 220}, {328, 220}, {8, 460}, {328, 460}},
                        {224, 481}};
    // Two columns down three rows of across slots, filled row by row.
    if (code == u"2x3y")
        return Expected{{640, 720},
                        {672, 752},
                        {{0, 0, 320, 240},
                         {320, 0, 320, 240},
                         {0, 240, 320, 240},
                         {320, 240, 320, 240},
                         {0, 480, 320, 240},
                         {320, 480, 320, 240}},
                        {{8, 220}, {328, 220}, {8, 460}, {328, 460}, {8, 700}, {328, 700}},
                        {224, 721}};
    // Upright slots, 240x320, in two rows of two.
    if (code == u"2x2t")
        return Expected{{480, 640},
                        {512, 672},
                        {{0, 0, 240, 320}, {240, 0, 240, 320}, {0, 320, 240, 320}, {240, 320, 240, 320}},
                        {{8, 300}, {248, 300}, {8, 620}, {248, 620}},
                        {64, 641}};
    // Slots 5 and 6 form a third column at x 480, after the two-by-two block, not in row order.
    if (code == u"3x2t")
        return Expected{{720, 640},
                        {752, 672},
                        {{0, 0, 240, 320},
                         {240, 0, 240, 320},
                         {0, 320, 240, 320},
                         {240, 320, 240, 320},
                         {480, 0, 240, 320},
                         {480, 320, 240, 320}},
                        {{8, 300}, {248, 300}, {8, 620}, {248, 620}, {488, 300}, {488, 620}},
                        {304, 641}};
    // Any other code gets no table, and arrangementFromEvery then fails that row.
    return std::nullopt;
}

QString codeText(const Arrangement &a)
{
    // The length is passed explicitly, so the code need not end in a null character.
    return QString::fromLatin1(a.code.data(), qsizetype(a.code.size()));
}

void press(TSpeedButton *button)
{
    // Clicking at the centre keeps the release inside the button, which latchingGroup shows a
    // button needs before it acts.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUpState()
    {
        TMainForm1 form;
        // Constructing the form sets the MainForm1 global to it.
        QCOMPARE(MainForm1, &form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quiltora"));
        QCOMPARE(form.pos(), QPoint(22, 22));
        QCOMPARE(form.size(), QSize(672, 512));
        QCOMPARE(arrangementsDown(form), QStringList{u"2x2y"_s});
        QCOMPARE(form.Panel0->geometry(), QRect(32, 0, 640, 480));
        QCOMPARE(form.GradBox2->geometry(), QRect(0, 480, 672, 32));
        QCOMPARE(form.GradBox1->geometry(), QRect(0, 0, 32, 480));
        // Same position as the 2x2y bottomStrip in expectedFor: 672 − 448 = 224, 480 + 1 = 481.
        QCOMPARE(form.Panel2->geometry(), QRect(224, 481, 446, 30));
        QCOMPARE(form.Panel1->geometry(), QRect(1, 2, 30, 154));
        QCOMPARE(form.dxfLabel2->geometry(), QRect(2, 168, 26, 290));
        QVERIFY(form.TargetSlot.isEmpty());
        // Every caption starts hidden, holding an all-zero timestamp.
        for (TShadowLabel *label : form.Labels) {
            QVERIFY(label->isHidden());
            QCOMPARE(label->Caption(), QStringLiteral("0000/00/00 00:00:00"));
        }
        QVERIFY(form.Images[4]->isHidden());
        QVERIFY(form.Images[5]->isHidden());
        QVERIFY(form.findChild<TShape *>(QStringLiteral("Shape6"))->isHidden());
        // Shape6 already has the bounds of slot 6 in 2x3y, though slots 5 and 6 are hidden in the
        // starting 2x2y.
        QCOMPARE(form.findChild<TShape *>(QStringLiteral("Shape6"))->geometry(), QRect(320, 480, 320, 240));
        QCOMPARE(form.findChild<TShape *>(QStringLiteral("Shape2"))->geometry(), form.Images[1]->geometry());
        QCOMPARE(form.findChild<TShape *>(QStringLiteral("Shape3"))->geometry(), form.Images[2]->geometry());
        QVERIFY(form.acceptDrops());
    }

    // The left strip as the user has always seen it: each caption over its buttons.
    void arrangementStrip()
    {
        TMainForm1 form;
        struct Control {
            const char *name;
            QRect bounds;
            QString text, accessibleName;
        };
        const Control expected[] = {
            {"GradBox3", {2, 2, 27, 20}, u"よこ"_s, {}},
            {"SpeedButton10", {2, 22, 27, 26}, u"2x2"_s, u"よこ 2x2"_s},
            {"SpeedButton11", {2, 48, 27, 26}, u"2x3"_s, u"よこ 2x3"_s},
            {"GradBox4", {2, 80, 27, 20}, u"たて"_s, {}},
            {"SpeedButton20", {2, 100, 27, 26}, u"2x2"_s, u"たて 2x2"_s},
            {"SpeedButton21", {2, 126, 27, 26}, u"3x2"_s, u"たて 3x2"_s},
        };
        QStringList names;
        // The children are compared as a list, so their creation order is part of what is tested,
        // not only their bounds.
        for (const QObject *child : form.Panel1->children())
            names << child->objectName();
        QStringList expectedNames;
        for (const Control &c : expected)
            expectedNames << QLatin1String(c.name);
        QCOMPARE(names, expectedNames);
        for (const Control &c : expected) {
            auto *widget = form.Panel1->findChild<QWidget *>(QLatin1String(c.name));
            QCOMPARE(widget->geometry(), c.bounds);
            if (auto *button = qobject_cast<TSpeedButton *>(widget)) {
                QCOMPARE(button->text(), c.text);
                QCOMPARE(button->accessibleName(), c.accessibleName);
            } else {
                // A control that is not a button must be a gradient box whose Caption holds the
                // heading text.
                QCOMPARE(qobject_cast<TGradBox *>(widget)->Caption, c.text);
            }
        }
        // Only the four strip buttons belong to the arrangement group.
        QCOMPARE(form.ArrangementButtons.size(), std::size_t(4));
    }

    // Later over earlier: a placeholder under its picture, a caption over it, in the order the
    // board has always been drawn.
    void slotControlsInDrawingOrder()
    {
        TMainForm1 form;
        QStringList names;
        for (const QObject *child : form.Panel0->children())
            names << child->objectName();
        // Each placeholder comes before its picture and each caption after it, so Shape2 and
        // Shape3 sit first and Shape6 just before Image6.
        QCOMPARE(names, (QStringList{u"Shape2"_s, u"Shape3"_s, u"Image1"_s, u"Label1"_s, u"Image2"_s,
                                     u"Label2"_s, u"Image3"_s, u"Image4"_s, u"Label3"_s, u"Label4"_s,
                                     u"Image5"_s, u"Label5"_s, u"Shape6"_s, u"Image6"_s, u"Label6"_s}));
    }

    void windowIcon_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("drawing");
        QTest::newRow("title bar") << 16 << QString::fromUtf16(icons::ProgramSmall);
        QTest::newRow("program icon") << 32 << QString::fromUtf16(icons::Program);
    }
    // Asked for a size it has a drawing of, the window's icon gives that drawing, not another scaled.
    void windowIcon()
    {
        QFETCH(int, size);
        QFETCH(QString, drawing);
        TMainForm1 form;
        const QImage shown =
            form.windowIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        // Both images are converted to ARGB32 first, so only the pixels are compared, not the
        // format each was loaded in.
        QCOMPARE(shown, QImage(drawing).convertToFormat(QImage::Format_ARGB32));
    }

    void arrangementFromEvery_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Every ordered pair is listed, including an arrangement to itself.
        for (const Arrangement &from : arrangements())
            for (const Arrangement &to : arrangements())
                QTest::addRow("%s to %s", from.code.data(), to.code.data()) << codeText(from) << codeText(to);
    }
    void arrangementFromEvery()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const std::optional<Expected> e = expectedFor(to);
        // A code missing from expectedFor fails the row instead of being skipped.
        if (!e)
            QFAIL(qPrintable(QStringLiteral("No expected layout written out for %1").arg(to)));
        TMainForm1 form;
        press(arrangementButton(form, from.toStdString()));
        // The bounds after the first press are kept, because slots hidden by the second must still
        // have them.
        QList<QRect> before;
        for (TImage *picture : form.Images)
            before << picture->geometry();
        press(arrangementButton(form, to.toStdString()));

        QCOMPARE(form.Panel0->geometry(), QRect(QPoint(32, 0), e->board));
        QCOMPARE(form.size(), e->client);
        // The bottom strip spans the whole client width, just under the board.
        QCOMPARE(form.GradBox2->geometry(), QRect(0, e->board.height(), e->client.width(), 32));
        QCOMPARE(form.GradBox1->geometry(), QRect(0, 0, 32, e->board.height()));
        QCOMPARE(form.Panel2->pos(), e->bottomStrip);
        // a slot the arrangement does not show keeps its last bounds, hidden
        for (int i = 0; i < int(form.Images.size()); ++i) {
            const bool shown = i < e->pictures.size();
            const QRect picture = shown ? e->pictures[i] : before[i];
            QCOMPARE(form.Images[i]->geometry(), picture);
            QCOMPARE(form.Images[i]->isHidden(), !shown);
            const QPoint caption =
                shown ? e->captions[i] : picture.topLeft() + QPoint(8, e->pictures[0].height() - 20);
            QCOMPARE(form.Labels[i]->pos(), caption);
        }
        // every placeholder lies under its picture and is seen with it
        const QStringList placeholders{QStringLiteral("Shape2"), QStringLiteral("Shape3"),
                                       QStringLiteral("Shape6")};
        for (const QString &name : placeholders) {
            const TShape *shape = form.findChild<TShape *>(name);
            // The picture is found by name, Shape6 giving Image6.
            const TImage *picture = form.findChild<TImage *>(QString(name).replace(u"Shape"_s, u"Image"_s));
            QCOMPARE(shape->geometry(), picture->geometry());
            QCOMPARE(shape->isHidden(), picture->isHidden());
        }
        QCOMPARE(arrangementsDown(form), QStringList{to});
    }

    void hiddenSlotsKeepTheirLastBounds()
    {
        TMainForm1 form;
        press(arrangementButton(form, "3x2t"));
        press(arrangementButton(form, "2x2t"));
        // Slots 5 and 6 keep the 3x2t third-column bounds after 2x2t hides them.
        QCOMPARE(form.Images[4]->geometry(), QRect(480, 0, 240, 320));
        QCOMPARE(form.Images[5]->geometry(), QRect(480, 320, 240, 320));
        QCOMPARE(form.findChild<TShape *>(QStringLiteral("Shape6"))->geometry(), QRect(480, 320, 240, 320));
        QVERIFY(form.Images[4]->isHidden() && form.Images[5]->isHidden() &&
                form.findChild<TShape *>(QStringLiteral("Shape6"))->isHidden());
        // The caption of slot 5 is placed inside slot 2 in 2x2 across after 3x2 upright, but is not
        // drawn there while slot 5 is hidden.
        form.slotAt(5).showCaption(true);
        press(arrangementButton(form, "2x2y"));
        QCOMPARE(form.Labels[4]->pos(), QPoint(488, 220));
        QVERIFY(form.Labels[4]->isHidden());
        // The caption's shown flag survives even while its label is hidden.
        QVERIFY(form.slotAt(5).captionShown());
    }

    void arrangementKeepsSlotStateAndTargetSlot()
    {
        TMainForm1 form;
        press(arrangementButton(form, "2x3y"));
        // TargetSlot is a text, 1-based: "6" is slotAt(6), held in Images[5] and Labels[5].
        form.TargetSlot = QStringLiteral("6");
        form.Images[5]->SetHint(QStringLiteral("/photos/six.jpg"));
        form.Labels[5]->SetCaption(QStringLiteral("2011/02/24 9:05:08"));
        form.slotAt(6).showCaption(true);
        press(arrangementButton(form, "2x2y"));
        press(arrangementButton(form, "2x2t"));
        QCOMPARE(form.TargetSlot, QStringLiteral("6"));
        QCOMPARE(form.Images[5]->Hint(), QStringLiteral("/photos/six.jpg"));
        QCOMPARE(form.Labels[5]->Caption(), QStringLiteral("2011/02/24 9:05:08"));
        // shown, but not drawn while its picture is hidden
        QVERIFY(form.slotAt(6).captionShown());
        QVERIFY(form.Labels[5]->isHidden());
        press(arrangementButton(form, "3x2t"));
        // Back in an arrangement with six slots, the caption shown earlier is drawn again.
        QVERIFY(!form.Labels[5]->isHidden());
    }

    void latchingGroup()
    {
        TMainForm1 form;
        int runs = 0;
        // The start-up bounds are taken before any press, to show a repeat press of 2x2y changes
        // nothing.
        const QList<QRect> before = [&] {
            QList<QRect> r;
            for (TImage *i : form.Images)
                r << i->geometry();
            return r;
        }();
        // Only arrangement buttons are counted, so command clicks do not add to runs.
        for (TSpeedButton *b : form.ArrangementButtons)
            connect(b, &TSpeedButton::Click, this, [&] { ++runs; });

        // Pressing the button that is down keeps it down and runs the handler again.
        press(arrangementButton(form, "2x2y"));
        QCOMPARE(runs, 1);
        QCOMPARE(arrangementsDown(form), QStringList{u"2x2y"_s});
        QCOMPARE(form.size(), QSize(672, 512));
        for (int i = 0; i < int(form.Images.size()); ++i)
            QCOMPARE(form.Images[i]->geometry(), before[i]);

        // Putting one down by program releases the others and runs nothing.
        arrangementButton(form, "3x2t")->setChecked(true);
        QCOMPARE(runs, 1);
        QCOMPARE(arrangementsDown(form), QStringList{u"3x2t"_s});
        QCOMPARE(form.size(), QSize(672, 512));

        // A press released outside the button does nothing.
        QTest::mousePress(arrangementButton(form, "2x3y"), Qt::LeftButton, {}, QPoint(5, 5));
        // (200,200) lies outside the 27x26 button, so the release does not count as a click.
        QTest::mouseRelease(arrangementButton(form, "2x3y"), Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(runs, 1);
        QCOMPARE(arrangementsDown(form), QStringList{u"3x2t"_s});

        // Command buttons spring back.
        QSignalSpy commandRuns(form.SpeedButton5, &TSpeedButton::Click);
        press(form.SpeedButton5);
        QCOMPARE(commandRuns.size(), 1);
        QVERIFY(!form.SpeedButton5->isChecked());
    }

    void buttonsAreUnfocusableHandButtons()
    {
        TMainForm1 form;
        const auto buttons = form.findChildren<TSpeedButton *>();
        // These ten are the four strip buttons plus the six command buttons listed below.
        QCOMPARE(buttons.size(), 10);
        for (TSpeedButton *b : buttons) {
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
        }
        for (const char *name : {"SpeedButton5", "SpeedButton0", "SpeedButton1", "SpeedButton2",
                                 "SpeedButton4", "SpeedButton99"}) {
            const QImage glyph = form.findChild<TSpeedButton *>(QLatin1String(name))->Glyph();
            QCOMPARE(glyph.size(), QSize(16, 16));
        }
    }

    void tooltips()
    {
        TMainForm1 form;
        QStringList withTips;
        for (QWidget *w : form.findChildren<QWidget *>())
            if (!w->toolTip().isEmpty())
                withTips << w->objectName();
        // At start-up SpeedButton0 is the only widget with a tooltip.
        QCOMPARE(withTips, QStringList{QStringLiteral("SpeedButton0")});
        QCOMPARE(form.SpeedButton0->toolTip(), QStringLiteral("レイアウトの読み込み"));
        form.Images[2]->SetHint(QStringLiteral("/photos/<b>a & b</b>.jpg"));
        QVERIFY(
            form.Images[2]->toolTip().contains(QStringLiteral("/photos/&lt;b&gt;a &amp; b&lt;/b&gt;.jpg")));
        form.Images[2]->SetHint({});
        // An empty hint leaves no tooltip at all.
        QVERIFY(form.Images[2]->toolTip().isEmpty());
    }

    void pointerMotionSetsTargetSlot()
    {
        TMainForm1 form;
        // every slot is shown in the arrangement that shows the most
        const Arrangement &largest =
            *std::ranges::max_element(arrangements(), {}, [](const Arrangement &a) { return a.slotCount(); });
        // Taking the arrangement with the most slots puts every picture on screen, so each one can
        // take the pointer.
        press(form.ButtonOf(largest));
        // The window is shown so that mouse moves reach the pictures.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < int(form.Images.size()); ++i) {
            QTest::mouseMove(form.Images[i], QPoint(50, 50));
            // Each picture sets TargetSlot to its 1-based number as text, e.g. Images[0] gives
            // "1".
            QCOMPARE(form.TargetSlot, QString::number(i + 1));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
