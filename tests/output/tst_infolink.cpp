#include "output/infolink.h"

#include <QtTest>

using namespace quiltora;

class TestInfoLink : public QObject {
    Q_OBJECT
private slots:
    void baseName_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("no dot") << "/usr/bin/quiltora"
                                << "quiltora";
        QTest::newRow("only the last extension goes") << "/opt/my.app.v2"
                                                      << "my.app";
        QTest::newRow("space, no dot") << "/opt/no dot"
                                       << "no dot";
        QTest::newRow("Japanese with space") << "/home/u/写真 ボード.bin"
                                             << "写真 ボード";
        QTest::newRow("trailing dot") << "/opt/name."
                                      << "name";
        QTest::newRow("dot in the folder only") << "/opt/v1.2/quiltora"
                                                << "quiltora";
        QTest::newRow("at the root") << "/quiltora.bin"
                                     << "quiltora";
    }
    void baseName()
    {
        QFETCH(QString, executable);
        QFETCH(QString, baseName);
        QCOMPARE(programBaseName(executable), baseName);
    }

    void address_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::newRow("plain") << "quiltora";
        QTest::newRow("space") << "no dot";
        QTest::newRow("ampersand and hash") << "a&b#c";
        QTest::newRow("Japanese") << "写真 ボード";
        QTest::newRow("percent stays") << "100%25";
    }
    void address()
    {
        QFETCH(QString, baseName);
        const QString address = informationAddress(baseName);
        const QString tail = "/info.php?pf=w&sn=" + baseName;
        QVERIFY2(address.startsWith("http://"), qPrintable(address));
        QVERIFY2(address.endsWith(tail), qPrintable(address));
        const QString host = address.mid(7, address.size() - 7 - tail.size());
        QVERIFY2(!host.isEmpty() && !host.contains(u'/') && !host.contains(u'%'), qPrintable(host));
    }
};

QTEST_APPLESS_MAIN(TestInfoLink)
#include "tst_infolink.moc"
