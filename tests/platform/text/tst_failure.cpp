/*
 * Checks that failureBoxText ends a message with a full stop only when its last character needs
 * one, driven by a data table of message and expected text. Empty input and text already ending in
 * a full stop, exclamation mark, blank or hyphen come back unchanged.
 */
#include "platform/text/failure.h"

#include <QtTest>

class TestFailure : public QObject {
    Q_OBJECT
private slots:
    void boxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A plain letter at the end gets the full stop added, as does the double-byte text below.
        QTest::newRow("letter") << "cannot open"
                                << "cannot open.";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("exclamation") << "stop!"
                                     << "stop!";
        QTest::newRow("blank") << "text "
                               << "text ";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("double-byte") << u8"値が渡されました" << u8"値が渡されました.";
        QTest::newRow("digit") << "JPEG エラー #52"
                               << "JPEG エラー #52.";
        // These two rows mark the edge on each side of the full stop's code point: '-' just below
        // it is left alone, '/' just above it gets the dot.
        QTest::newRow("slash sorts after dot") << "a/"
                                               << "a/.";
        QTest::newRow("hyphen sorts before dot") << "a-"
                                                 << "a-";
    }
    void boxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(quiltora::failureBoxText(message), shown);
    }
};

QTEST_APPLESS_MAIN(TestFailure)
#include "tst_failure.moc"
