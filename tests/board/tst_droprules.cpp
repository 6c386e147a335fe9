/*
 * Checks two drop rules through Qt Test data-driven rows, each `_data` function filling the
 * columns that its matching slot fetches and compares. `cutToShiftJisBytes` shortens a path to at
 * most a byte limit counted in Shift JIS, or refuses the whole path when any character cannot be
 * held. `slotNamed` turns text into a board slot number only for plain decimal numbers from 1 to
 * `slotCount()`.
 */
#include "board/arrangement.h"
#include "board/droprules.h"

#include <QtTest>

using namespace quiltora;
using namespace Qt::StringLiterals;

class TestDropRules : public QObject {
    Q_OBJECT
private slots:
    void cutToBytes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("kept");
        QTest::newRow("short stays whole") << "/a/写真.jpg" << 259 << "/a/写真.jpg";
        QTest::newRow("exactly the limit") << QString(259, u'a') << 259 << QString(259, u'a');
        // Each ASCII character is one byte, so one byte over the limit loses just the last
        // character.
        QTest::newRow("one byte over") << QString(260, u'a') << 259 << QString(259, u'a');
        // "/" then two-byte characters: 1 + 2k bytes, so an even limit cannot be met exactly
        QTest::newRow("never inside a double-byte character")
            << u'/' + QString(200, u'真') << 8 << QStringLiteral("/真真真");
        // The slash plus 129 two-byte characters makes 1 + 258 = 259 bytes, exactly the limit, so
        // nothing is lost to rounding down.
        QTest::newRow("a double-byte character that fits exactly")
            << u'/' + QString(200, u'真') << 259 << u'/' + QString(129, u'真');
        // 300 one-byte characters cut to 259, the same count as plain ASCII.
        QTest::newRow("half-width katakana are one byte") << QString(300, u'ｱ') << 259 << QString(259, u'ｱ');
        // With a limit of 5, "/旅行" takes 1 + 2 + 2 = 5 bytes and the wave dash is cut. The path is
        // still not refused, so that character counts as held.
        QTest::newRow("wave dash counts as held") << u"/旅行\u301C2024.jpg"_s << 5 << u"/旅行"_s;
    }
    void cutToBytes()
    {
        QFETCH(QString, path);
        QFETCH(int, maxBytes);
        QFETCH(QString, kept);
        // The expected text is wrapped in an optional, so a refusal (nullopt) makes the row fail.
        QCOMPARE(cutToShiftJisBytes(path, maxBytes), std::optional<QString>(kept));
    }

    void cutRefusesWhatShiftJisCannotHold_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("hangul") << "/휴가.jpg";
        QTest::newRow("emoji") << "/😀.jpg";
        // refused even where the cut would drop the character
        QTest::newRow("beyond the cut") << QString(300, u'a') + u"휴.jpg"_s;
    }
    void cutRefusesWhatShiftJisCannotHold()
    {
        QFETCH(QString, path);
        // The limit is fixed at 259, and the refusal depends on the whole path, not only on the
        // part kept.
        QCOMPARE(cutToShiftJisBytes(path, 259), std::nullopt);
    }

    void slotNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("slot"); // 0: none
        // every slot of the board, however many the arrangements table makes
        for (int k = 1; k <= slotCount(); ++k)
            QTest::addRow("%d", k) << QString::number(k) << k;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("one past the last slot") << QString::number(slotCount() + 1) << 0;
        QTest::newRow("far past the last slot") << "123456789012" << 0;
        // The numeric value 1 lies in range, yet the text is refused for its leading zero.
        QTest::newRow("leading zero") << "01" << 0;
        QTest::newRow("sign") << "+1" << 0;
        QTest::newRow("blank before") << " 1" << 0;
        QTest::newRow("full-width digit") << "１" << 0;
    }
    void slotNames()
    {
        QFETCH(QString, text);
        QFETCH(int, slot);
        // A 0 in the slot column stands for "no slot" and becomes nullopt.
        QCOMPARE(slotNamed(text), slot ? std::optional<int>(slot) : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDropRules)
#include "tst_droprules.moc"
