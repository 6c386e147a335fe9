/*
 * Tests the Board on real widgets that are never put on screen. Each test builds a Fixture, whose
 * slot controls all hang off one surface widget, then drives the board through arrange, fill,
 * empty, restore or slotOf. The results are read back from the controls themselves: which are
 * hidden, their geometry, and the picture they hold. Placeholders exist only where the Fixture's
 * arrangements call for yellow, so the tests also check which yellow tiles appear.
 */
#include "board/board.h"

#include <QtTest>

#include <memory>

using namespace quiltora;
using namespace Qt::StringLiterals;

namespace {

// A board of n slots on a widget of its own, each with a placeholder where some arrangement of the
// given ones makes it yellow.
struct Fixture {
    QWidget surface;
    std::vector<Board::SlotControls> controls;
    Board board;

    // A slot gets a placeholder if any of the given arrangements holds it and makes it yellow.
    // With 2x2 and 3x3 that is slots 2, 3, 6 and 8, so slot 8 keeps its placeholder even while 2x2
    // hides it.
    Fixture(int n, std::initializer_list<Arrangement> all)
    {
        for (int k = 1; k <= n; ++k) {
            const bool yellow =
                std::ranges::any_of(all, [k](const Arrangement &a) { return a.holds(k) && a.yellow(k); });
            TShape *placeholder = yellow ? new TShape(&surface, Qt::yellow) : nullptr;
            auto *picture = new TImage(&surface);
            auto *caption = new TShadowLabel(&surface);
            caption->followPicture(picture);
            controls.push_back({picture, caption, placeholder});
        }
        // The Board is built only after controls holds every slot in order, because slot k is
        // controls[k - 1]; shown() and the slotOf test both rely on that mapping.
        board = Board(controls);
    }
    // Uses isHidden rather than isVisible. The surface is never shown, so isVisible would be false
    // for every control whatever arrange did.
    QList<int> shown() const
    {
        QList<int> k;
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (!controls[i].picture->isHidden())
                k << int(i + 1);
        return k;
    }
    QList<int> yellowShown() const
    {
        QList<int> k;
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].placeholder && !controls[i].placeholder->isHidden())
                k << int(i + 1);
        return k;
    }
};

const Arrangement Across2x2{"2x2y", TileShape::Across, 2, 2, "", u""};
const Arrangement Across3x3{"3x3y", TileShape::Across, 3, 3, "", u""};

// A small picture that is not empty, so fill and restore have something to put in a slot.
Picture red()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return Picture::fromImage(image);
}

} // namespace

class TestBoard : public QObject {
    Q_OBJECT
private slots:
    // A board of nine slots laid out 3 by 3, and back to 2 by 2: the table's rules alone decide
    // what is shown, where, and what lies on yellow.
    void arrangeShowsTheArrangementsSlotsOnly()
    {
        Fixture f(9, {Across2x2, Across3x3});
        f.board.arrange(Across3x3);
        QCOMPARE(f.shown(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(f.yellowShown(), (QList<int>{2, 3, 6, 8}));
        // Slot 9 sits in the bottom right tile of 3x3: column 2 and row 2 of 320 × 240 tiles,
        // which gives (640, 480).
        QCOMPARE(f.controls[8].picture->geometry(), QRect(640, 480, 320, 240));
        for (const Board::SlotControls &c : f.controls) {
            if (c.placeholder)
                QCOMPARE(c.placeholder->geometry(), c.picture->geometry());
            // Each caption tracks its picture because the Fixture called followPicture on it; the
            // expected position is the tile's top left plus (8, 220).
            QCOMPARE(c.caption->pos(), c.picture->geometry().topLeft() + QPoint(8, 220));
        }

        f.board.arrange(Across2x2);
        QCOMPARE(f.shown(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(f.yellowShown(), (QList<int>{2, 3}));
        // hidden slots keep their last bounds, and so do their placeholders
        QCOMPARE(f.controls[8].picture->geometry(), QRect(640, 480, 320, 240));
        // Slot 8 is now hidden, yet its placeholder still covers its picture's last bounds.
        QCOMPARE(f.controls[7].placeholder->geometry(), f.controls[7].picture->geometry());
    }

    void fillAndEmpty()
    {
        Fixture f(4, {Across2x2});
        f.board.arrange(Across2x2);
        f.board.fill(3, red(), u"/photos/a.jpg"_s, u"2011/02/24 9:05:08"_s);
        Slot s = f.board.slot(3);
        QCOMPARE(s.path(), u"/photos/a.jpg"_s);
        QVERIFY(!f.controls[2].picture->GetPicture().isEmpty());
        QCOMPARE(s.captionText(), u"2011/02/24 9:05:08"_s);
        QVERIFY(s.captionShown());
        QVERIFY(f.board.slot(2).path().isEmpty());

        // Emptying clears the path and picture and hides the caption, but keeps the caption's
        // text.
        f.board.empty(3);
        QVERIFY(s.path().isEmpty());
        QVERIFY(f.controls[2].picture->GetPicture().isEmpty());
        QVERIFY(!s.captionShown());
        // the caption's text stays for the next photo
        QCOMPARE(s.captionText(), u"2011/02/24 9:05:08"_s);
    }

    void restore_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<bool>("pictureAfter");
        QTest::addColumn<bool>("captionShown");
        QTest::newRow("a photo with its caption") << "/p/b.jpg"
                                                  << "c" << false << true << true;
        QTest::newRow("an empty caption is not shown") << "/p/b.jpg"
                                                       << "" << false << true << false;
        // an empty path reads nothing and leaves the picture there was
        QTest::newRow("no path") << ""
                                 << "c" << true << true << true;
    }
    void restore()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QFETCH(bool, readFails);
        QFETCH(bool, pictureAfter);
        QFETCH(bool, captionShown);
        Fixture f(4, {Across2x2});
        f.board.fill(1, red(), u"/p/old.jpg"_s, u"old"_s);
        // In the "no path" row the reader would throw. The test passes only because restore never
        // calls it for an empty path, so the red picture from fill stays in place.
        f.board.restore(
            1, path,
            [&] {
                if (readFails)
                    throw std::runtime_error("not read");
                return red();
            },
            caption);
        QCOMPARE(f.board.slot(1).path(), path);
        QCOMPARE(!f.controls[0].picture->GetPicture().isEmpty(), pictureAfter);
        QCOMPARE(f.board.slot(1).captionText(), caption);
        QCOMPARE(f.board.slot(1).captionShown(), captionShown);
    }

    // A failed read ends the step with the path set and the caption as it was, for the caller to tell.
    void restoreEndsAtAFailedRead()
    {
        Fixture f(4, {Across2x2});
        f.board.fill(1, red(), u"/p/old.jpg"_s, u"old"_s);
        // The explicit Picture return type is needed here. A lambda that only throws would
        // otherwise be deduced as returning void.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            f.board.restore(
                1, u"/p/gone.jpg"_s, []() -> Picture { throw std::runtime_error("gone"); }, u"new"_s));
        QCOMPARE(f.board.slot(1).path(), u"/p/gone.jpg"_s);
        QCOMPARE(f.board.slot(1).captionText(), u"old"_s);
    }

    void slotOfAPicture()
    {
        Fixture f(4, {Across2x2});
        // Only a slot's picture maps back to its number. That slot's caption and the surface both
        // give nullopt.
        QCOMPARE(f.board.slotOf(f.controls[3].picture), std::optional<int>(4));
        QCOMPARE(f.board.slotOf(f.controls[3].caption), std::nullopt);
        QCOMPARE(f.board.slotOf(&f.surface), std::nullopt);
    }
};

// QTEST_MAIN rather than the GUI-less form, because the fixture creates widgets and those need an
// application object.
QTEST_MAIN(TestBoard)
#include "tst_board.moc"
