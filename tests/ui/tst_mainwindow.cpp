#include "platform/controls/resources.h"
#include "support/scripteddialogs.h"
#include "ui/MainWindow1.h"

#include <QtTest>

using namespace quiltora;

namespace {

struct Expected {
    QSize board, client;
    QList<QRect> pictures; // slots 1..6
    bool sixShown;
    QList<QPoint> captions; // slots 1..6
    QPoint bottomStrip;
};

// Written out from the arrangement tables, not from the code's own table.
Expected expectedFor(int arrangement)
{
    switch (arrangement) {
    case 0:
        return {{640, 480},
                {672, 512},
                {{0, 0, 320, 240}, {320, 0, 320, 240}, {0, 240, 320, 240}, {320, 240, 320, 240}},
                false,
                {{8, 220}, {328, 220}, {8, 460}, {328, 460}},
                {224, 481}};
    case 1:
        return {{640, 720},
                {672, 752},
                {{0, 0, 320, 240},
                 {320, 0, 320, 240},
                 {0, 240, 320, 240},
                 {320, 240, 320, 240},
                 {0, 480, 320, 240},
                 {320, 480, 320, 240}},
                true,
                {{8, 220}, {328, 220}, {8, 460}, {328, 460}, {8, 700}, {328, 700}},
                {224, 721}};
    case 2:
        return {{480, 640},
                {512, 672},
                {{0, 0, 240, 320}, {240, 0, 240, 320}, {0, 320, 240, 320}, {240, 320, 240, 320}},
                false,
                {{8, 300}, {248, 300}, {8, 620}, {248, 620}},
                {64, 641}};
    default:
        return {{720, 640},
                {752, 672},
                {{0, 0, 240, 320},
                 {240, 0, 240, 320},
                 {0, 320, 240, 320},
                 {240, 320, 240, 320},
                 {480, 0, 240, 320},
                 {480, 320, 240, 320}},
                true,
                {{8, 300}, {248, 300}, {8, 620}, {248, 620}, {488, 300}, {488, 620}},
                {304, 641}};
    }
}

void press(TSpeedButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QList<bool> downStates(const TMainForm1 &form)
{
    QList<bool> states;
    for (TSpeedButton *b : form.ArrangementButtons)
        states << b->isChecked();
    return states;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUpState()
    {
        TMainForm1 form;
        QCOMPARE(MainForm1, &form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Quiltora"));
        QCOMPARE(form.pos(), QPoint(22, 22));
        QCOMPARE(form.size(), QSize(672, 512));
        QCOMPARE(downStates(form), (QList<bool>{true, false, false, false}));
        QCOMPARE(form.Panel0->geometry(), QRect(32, 0, 640, 480));
        QCOMPARE(form.GradBox2->geometry(), QRect(0, 480, 672, 32));
        QCOMPARE(form.GradBox1->geometry(), QRect(0, 0, 32, 480));
        QCOMPARE(form.Panel2->geometry(), QRect(224, 481, 446, 30));
        QCOMPARE(form.Panel1->geometry(), QRect(1, 2, 30, 154));
        QCOMPARE(form.dxfLabel2->geometry(), QRect(2, 168, 26, 290));
        QVERIFY(form.TargetSlot.isEmpty());
        for (TShadowLabel *label : form.Labels) {
            QVERIFY(label->isHidden());
            QCOMPARE(label->Caption(), QStringLiteral("0000/00/00 00:00:00"));
        }
        QVERIFY(form.Image5->isHidden());
        QVERIFY(form.Image6->isHidden());
        QVERIFY(form.Shape6->isHidden());
        QCOMPARE(form.Shape6->geometry(), QRect(320, 480, 320, 240));
        QCOMPARE(form.Shape2->geometry(), form.Image2->geometry());
        QCOMPARE(form.Shape3->geometry(), form.Image3->geometry());
        QVERIFY(form.acceptDrops());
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
        QCOMPARE(shown, QImage(drawing).convertToFormat(QImage::Format_ARGB32));
    }

    void arrangementFromEvery_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const char *names[] = {"2x2 across", "2x3 across", "2x2 upright", "3x2 upright"};
        for (int from = 0; from < 4; ++from)
            for (int to = 0; to < 4; ++to)
                QTest::addRow("%s to %s", names[from], names[to]) << from << to;
    }
    void arrangementFromEvery()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        TMainForm1 form;
        press(form.ArrangementButtons[from]);
        const QRect slot5Before = form.Image5->geometry();
        const QRect slot6Before = form.Image6->geometry();
        press(form.ArrangementButtons[to]);

        const Expected e = expectedFor(to);
        QCOMPARE(form.Panel0->geometry(), QRect(QPoint(32, 0), e.board));
        QCOMPARE(form.size(), e.client);
        QCOMPARE(form.GradBox2->geometry(), QRect(0, e.board.height(), e.client.width(), 32));
        QCOMPARE(form.GradBox1->geometry(), QRect(0, 0, 32, e.board.height()));
        QCOMPARE(form.Panel2->pos(), e.bottomStrip);
        for (int k = 0; k < 6; ++k) {
            const QRect picture = k < e.pictures.size() ? e.pictures[k] : k == 4 ? slot5Before : slot6Before;
            QCOMPARE(form.Images[k]->geometry(), picture);
            QCOMPARE(form.Images[k]->isHidden(), k >= 4 && !e.sixShown);
            const QPoint caption = k < e.captions.size()
                                       ? e.captions[k]
                                       : picture.topLeft() + QPoint(8, form.Image1->height() - 20);
            QCOMPARE(form.Labels[k]->pos(), caption);
        }
        QCOMPARE(form.Shape2->geometry(), form.Image2->geometry());
        QCOMPARE(form.Shape3->geometry(), form.Image3->geometry());
        QCOMPARE(form.Shape6->geometry(), form.Image6->geometry());
        QCOMPARE(form.Shape6->isHidden(), !e.sixShown);
        QList<bool> down{false, false, false, false};
        down[to] = true;
        QCOMPARE(downStates(form), down);
    }

    void hiddenSlotsKeepTheirLastBounds()
    {
        TMainForm1 form;
        press(form.SpeedButton21);
        press(form.SpeedButton20);
        QCOMPARE(form.Image5->geometry(), QRect(480, 0, 240, 320));
        QCOMPARE(form.Image6->geometry(), QRect(480, 320, 240, 320));
        QCOMPARE(form.Shape6->geometry(), QRect(480, 320, 240, 320));
        QVERIFY(form.Image5->isHidden() && form.Image6->isHidden() && form.Shape6->isHidden());
        // The caption of slot 5 is placed inside slot 2 in 2x2 across after 3x2 upright, but is not
        // drawn there while slot 5 is hidden.
        form.slotAt(5).showCaption(true);
        press(form.SpeedButton10);
        QCOMPARE(form.Label5->pos(), QPoint(488, 220));
        QVERIFY(form.Label5->isHidden());
        QVERIFY(form.slotAt(5).captionShown());
    }

    void arrangementKeepsSlotStateAndTargetSlot()
    {
        TMainForm1 form;
        press(form.SpeedButton11);
        form.TargetSlot = QStringLiteral("6");
        form.Image6->SetHint(QStringLiteral("/photos/six.jpg"));
        form.Label6->SetCaption(QStringLiteral("2011/02/24 9:05:08"));
        form.slotAt(6).showCaption(true);
        press(form.SpeedButton10);
        press(form.SpeedButton20);
        QCOMPARE(form.TargetSlot, QStringLiteral("6"));
        QCOMPARE(form.Image6->Hint(), QStringLiteral("/photos/six.jpg"));
        QCOMPARE(form.Label6->Caption(), QStringLiteral("2011/02/24 9:05:08"));
        // shown, but not drawn while its picture is hidden
        QVERIFY(form.slotAt(6).captionShown());
        QVERIFY(form.Label6->isHidden());
        press(form.SpeedButton21);
        QVERIFY(!form.Label6->isHidden());
    }

    void latchingGroup()
    {
        TMainForm1 form;
        int runs = 0;
        const QList<QRect> before = [&] {
            QList<QRect> r;
            for (TImage *i : form.Images)
                r << i->geometry();
            return r;
        }();
        for (TSpeedButton *b : form.ArrangementButtons)
            connect(b, &TSpeedButton::Click, this, [&] { ++runs; });

        // Pressing the button that is down keeps it down and runs the handler again.
        press(form.SpeedButton10);
        QCOMPARE(runs, 1);
        QCOMPARE(downStates(form), (QList<bool>{true, false, false, false}));
        QCOMPARE(form.size(), QSize(672, 512));
        for (int k = 0; k < 6; ++k)
            QCOMPARE(form.Images[k]->geometry(), before[k]);

        // Putting one down by program releases the others and runs nothing.
        form.SpeedButton21->setChecked(true);
        QCOMPARE(runs, 1);
        QCOMPARE(downStates(form), (QList<bool>{false, false, false, true}));
        QCOMPARE(form.size(), QSize(672, 512));

        // A press released outside the button does nothing.
        QTest::mousePress(form.SpeedButton11, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(form.SpeedButton11, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(runs, 1);
        QCOMPARE(downStates(form), (QList<bool>{false, false, false, true}));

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
        QCOMPARE(withTips, QStringList{QStringLiteral("SpeedButton0")});
        QCOMPARE(form.SpeedButton0->toolTip(), QStringLiteral("レイアウトの読み込み"));
        form.Image3->SetHint(QStringLiteral("/photos/<b>a & b</b>.jpg"));
        QVERIFY(form.Image3->toolTip().contains(QStringLiteral("/photos/&lt;b&gt;a &amp; b&lt;/b&gt;.jpg")));
        form.Image3->SetHint({});
        QVERIFY(form.Image3->toolTip().isEmpty());
    }

    void pointerMotionSetsTargetSlot()
    {
        TMainForm1 form;
        press(form.SpeedButton11);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int k = 0; k < 6; ++k) {
            QTest::mouseMove(form.Images[k], QPoint(50, 50));
            QCOMPARE(form.TargetSlot, QString::number(k + 1));
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
