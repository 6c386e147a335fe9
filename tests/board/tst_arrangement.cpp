#include "board/arrangement.h"

#include <QtTest>

using namespace quiltora;

namespace {

QString codeText(const Arrangement &a)
{
    return QString::fromLatin1(a.code.data(), qsizetype(a.code.size()));
}

} // namespace

class TestArrangement : public QObject {
    Q_OBJECT
private slots:
    // The places, written out from the arrangements as the user knows them, and the yellow slots
    // that make every board a checkerboard.
    void places_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QSize>("board");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<QList<int>>("yellow");
        QTest::newRow("2x2 across") << "2x2y" << QSize(640, 480)
                                    << QList<QPoint>{{0, 0}, {320, 0}, {0, 240}, {320, 240}}
                                    << QList<int>{2, 3};
        QTest::newRow("2x3 across") << "2x3y" << QSize(640, 720)
                                    << QList<QPoint>{{0, 0},     {320, 0}, {0, 240},
                                                     {320, 240}, {0, 480}, {320, 480}}
                                    << QList<int>{2, 3, 6};
        QTest::newRow("2x2 upright") << "2x2t" << QSize(480, 640)
                                     << QList<QPoint>{{0, 0}, {240, 0}, {0, 320}, {240, 320}}
                                     << QList<int>{2, 3};
        // slot 5 is the top right tile, slot 6 the one below it
        QTest::newRow("3x2 upright") << "3x2t" << QSize(720, 640)
                                     << QList<QPoint>{{0, 0},     {240, 0}, {0, 320},
                                                      {240, 320}, {480, 0}, {480, 320}}
                                     << QList<int>{2, 3, 6};
    }
    void places()
    {
        QFETCH(QString, code);
        QFETCH(QSize, board);
        QFETCH(QList<QPoint>, places);
        QFETCH(QList<int>, yellow);
        const Arrangement *a = arrangementCoded(code.toStdString());
        QVERIFY(a);
        QCOMPARE(a->board(), board);
        QCOMPARE(a->slotCount(), places.size());
        QList<QPoint> placed;
        QList<int> yellowSlots;
        for (int k = 1; k <= a->slotCount(); ++k) {
            placed << a->place(k);
            if (a->yellow(k))
                yellowSlots << k;
        }
        QCOMPARE(placed, places);
        QCOMPARE(yellowSlots, yellow);
    }

    // Every arrangement tiles its board exactly, and yellow and white alternate in every row and
    // column: what a new row of the table gets without any other change.
    void everyArrangementIsACheckerboard_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("shape"); // TileShape
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        for (const Arrangement &a : arrangements())
            QTest::newRow(a.code.data()) << codeText(a) << int(a.shape) << a.columns << a.rows;
        QTest::newRow("3x3 across, not in the table") << "3x3y" << int(TileShape::Across) << 3 << 3;
        QTest::newRow("4x2 upright, not in the table") << "4x2t" << int(TileShape::Upright) << 4 << 2;
    }
    void everyArrangementIsACheckerboard()
    {
        QFETCH(int, shape);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const Arrangement a{"", TileShape(shape), columns, rows, "", u""};
        QCOMPARE(a.board(), QSize(columns * a.tile().width(), rows * a.tile().height()));
        // the colour of each tile, by column and row; 0 where no slot lies
        QList<QList<int>> colour(columns, QList<int>(rows, 0));
        for (int k = 1; k <= a.slotCount(); ++k) {
            const QPoint p = a.place(k);
            QVERIFY2(p.x() % a.tile().width() == 0 && p.y() % a.tile().height() == 0,
                     qPrintable(QString::number(k)));
            const int column = p.x() / a.tile().width(), row = p.y() / a.tile().height();
            QVERIFY2(column < columns && row < rows, qPrintable(QString::number(k)));
            QVERIFY2(colour[column][row] == 0, qPrintable(QStringLiteral("slot %1 on another").arg(k)));
            colour[column][row] = a.yellow(k) ? 2 : 1;
        }
        QCOMPARE(colour[0][0], 1); // white in the top left corner
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                if (column > 0)
                    QVERIFY(colour[column][row] != colour[column - 1][row]);
                if (row > 0)
                    QVERIFY(colour[column][row] != colour[column][row - 1]);
            }
    }

    void theTableItself()
    {
        QStringList codes, buttons;
        for (const Arrangement &a : arrangements()) {
            codes << codeText(a);
            buttons << QLatin1String(a.button);
        }
        // the program starts in the first; codes and button names are each one arrangement's
        QCOMPARE(codes.first(), QStringLiteral("2x2y"));
        QCOMPARE(codes.removeDuplicates(), 0);
        QCOMPARE(buttons.removeDuplicates(), 0);
        QCOMPARE(slotCount(), 6);
        QVERIFY(!arrangementCoded("2x2Y"));
        QVERIFY(!arrangementCoded("2x2y "));
        QVERIFY(!arrangementCoded(""));
        // a slot starts in its tile of the first arrangement that shows it
        QCOMPARE(initialBounds(1), QRect(0, 0, 320, 240));
        QCOMPARE(initialBounds(6), QRect(320, 480, 320, 240));
        QList<int> placeholders;
        for (int k = 1; k <= slotCount(); ++k)
            if (hasPlaceholder(k))
                placeholders << k;
        QCOMPARE(placeholders, (QList<int>{2, 3, 6}));
    }
};

QTEST_GUILESS_MAIN(TestArrangement)
#include "tst_arrangement.moc"
