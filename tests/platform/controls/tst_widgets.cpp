/*
 * Checks how the wrapper widgets report through handlers attached with connectHandler: TPanel size
 * changes, TSpeedButton clicks, and TImage mouse motion and presses. SlotFixture lays a
 * TShadowLabel caption over a TImage on a shown board. It records every move and press the picture
 * reports as a Heard. The caption tests use these records to check that presses on the caption
 * arrive as the picture's, in picture coordinates, while motion over the caption does not reach
 * the picture.
 */
#include "platform/controls/application.h"
#include "platform/controls/widgets.h"

#include <QtTest>

using namespace quiltora;

namespace {

// What a handler was given: its sender and the signal's arguments.
struct Heard {
    QObject *sender;
    int button; // the button pressed, or the buttons held
    Qt::KeyboardModifiers modifiers;
    QPoint at;
};

// A slot as the main window builds one: a picture with its caption lying over its lower left.
struct SlotFixture {
    QWidget board;
    TImage *picture = new TImage(&board);
    TShadowLabel *caption = new TShadowLabel(&board);
    QList<Heard> moves, presses;

    SlotFixture()
    {
        board.resize(400, 300);
        picture->setGeometry(40, 30, 320, 240);
        caption->SetCaption(QStringLiteral("2011/02/24 9:05:08"));
        // Relative to the picture at (40, 30), this puts the caption at (48 - 40, 250 - 30) = (8,
        // 220).
        caption->move(48, 250);
        caption->followPicture(picture);
        caption->setShown(true);
        using Keys = Qt::KeyboardModifiers;
        const auto heardMove = [this](QObject *sender, Qt::MouseButtons buttons, Keys keys, int x, int y) {
            // Moves store the held buttons in button and presses store the single button pressed,
            // both as int, so one record serves the two signals.
            moves << Heard{sender, int(buttons), keys, {x, y}};
        };
        const auto heardPress = [this](QObject *sender, Qt::MouseButton button, Keys keys, int x, int y) {
            presses << Heard{sender, int(button), keys, {x, y}};
        };
        connectHandler(picture, &TImage::MouseMove, &board, heardMove);
        connectHandler(picture, &TImage::MouseDown, &board, heardPress);
        board.show();
    }
};

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void panelReportsEverySizeChangeAtOnceAlsoUnshown()
    {
        QWidget window;
        TPanel panel(&window, Qt::white, false);
        // Sized before the handler is attached, so the 640 x 480 start is never recorded.
        panel.resize(640, 480);
        QList<QSize> seen;
        connectHandler(&panel, &TPanel::Resize, &window, [&](QObject *sender) {
            QCOMPARE(sender, &panel);
            seen << panel.size();
        });
        QVERIFY(!window.isVisible());
        panel.SetWidth(720);
        panel.SetHeight(640);
        // an unchanged size reports nothing
        panel.SetWidth(720);
        panel.SetHeight(640);
        // SetWidth(720) keeps height 480, then SetHeight(640) keeps width 720; the two repeats add
        // nothing.
        QCOMPARE(seen, (QList<QSize>{{720, 480}, {720, 640}}));
    }

    void buttonReportsClickWithItselfAsSender()
    {
        QWidget window;
        TSpeedButton button(&window);
        button.setGeometry(0, 0, 40, 20);
        QList<QObject *> senders;
        connectHandler(&button, &TSpeedButton::Click, &window, [&](QObject *sender) { senders << sender; });
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        // a press released outside the button is no click
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
        // Only the first click, at (5, 5) inside the 40 x 20 button, counts, because the second
        // press is released at (200, 200), outside it.
        QCOMPARE(senders, QList<QObject *>{&button});
    }

    void pictureReportsMotionAndPressesWithTheirArguments()
    {
        SlotFixture slot;
        QTest::mouseMove(slot.picture, QPoint(12, 34));
        QTest::mousePress(slot.picture, Qt::RightButton, Qt::ShiftModifier, QPoint(7, 9));
        QTest::mouseRelease(slot.picture, Qt::RightButton, Qt::ShiftModifier, QPoint(7, 9));
        // Only the last move is checked; how many moves are heard is left open.
        QVERIFY(!slot.moves.isEmpty());
        QCOMPARE(slot.moves.last().sender, slot.picture);
        QCOMPARE(slot.moves.last().at, QPoint(12, 34));
        QCOMPARE(slot.presses.size(), 1);
        QCOMPARE(slot.presses[0].sender, slot.picture);
        QCOMPARE(slot.presses[0].button, int(Qt::RightButton));
        QCOMPARE(slot.presses[0].modifiers, Qt::ShiftModifier);
        QCOMPARE(slot.presses[0].at, QPoint(7, 9));
    }

    void pressOnTheCaptionIsThePictures_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("left") << int(Qt::LeftButton);
    }
    void pressOnTheCaptionIsThePictures()
    {
        QFETCH(int, button);
        SlotFixture slot;
        // The caption keeps the motion over its own box: the picture hears none of it.
        QTest::mouseMove(slot.caption, QPoint(3, 4));
        QVERIFY(slot.moves.isEmpty());
        QTest::mouseClick(slot.caption, Qt::MouseButton(button), {}, QPoint(3, 4));
        // The click is a press and a release, but only MouseDown is connected, so it yields
        // exactly one record.
        QCOMPARE(slot.presses.size(), 1);
        QCOMPARE(slot.presses[0].sender, slot.picture);
        QCOMPARE(slot.presses[0].button, button);
        // where it lies on the picture: the caption stands at (8, 220) of it
        QCOMPARE(slot.presses[0].at, QPoint(11, 224));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
