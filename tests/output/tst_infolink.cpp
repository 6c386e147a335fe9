/*
 * Tests two byte-level helpers. `programBaseName` takes the last path component of an executable
 * path and drops only its final dot extension; the bytes pass through unchanged, so names that are
 * not UTF-8 survive. `informationAddress` builds an http address ending in a fixed query that
 * carries the base name. The address test checks only the address's shape: scheme, tail and a
 * plain host.
 */
#include "output/infolink.h"

#include <QtTest>

using namespace quiltora;

class TestInfoLink : public QObject {
    Q_OBJECT
private slots:
    void baseName_data()
    {
        QTest::addColumn<QByteArray>("executable");
        QTest::addColumn<QByteArray>("baseName");
        QTest::newRow("no dot") << QByteArray("/usr/bin/quiltora") << QByteArray("quiltora");
        // "my.app.v2" loses only ".v2".
        QTest::newRow("only the last extension goes") << QByteArray("/opt/my.app.v2") << QByteArray("my.app");
        QTest::newRow("space, no dot") << QByteArray("/opt/no dot") << QByteArray("no dot");
        QTest::newRow("Japanese with space")
            << QByteArray("/home/u/写真 ボード.bin") << QByteArray("写真 ボード");
        // A trailing dot is removed alone, leaving "name".
        QTest::newRow("trailing dot") << QByteArray("/opt/name.") << QByteArray("name");
        // Only the last component is looked at, so the dot in "v1.2" does not count.
        QTest::newRow("dot in the folder only") << QByteArray("/opt/v1.2/quiltora") << QByteArray("quiltora");
        QTest::newRow("at the root") << QByteArray("/quiltora.bin") << QByteArray("quiltora");
        // Invalid bytes in the folder are dropped with it, and those in the file name are kept
        // byte for byte.
        QTest::newRow("bytes that are no UTF-8 stay as they are")
            << QByteArray("/opt/\xe5\xe6/\xff\xfe x.bin") << QByteArray("\xff\xfe x");
    }
    void baseName()
    {
        QFETCH(QByteArray, executable);
        QFETCH(QByteArray, baseName);
        QCOMPARE(programBaseName(executable), baseName);
    }

    void address_data()
    {
        QTest::addColumn<QByteArray>("baseName");
        QTest::newRow("plain") << QByteArray("quiltora");
        QTest::newRow("space") << QByteArray("no dot");
        QTest::newRow("ampersand and hash") << QByteArray("a&b#c");
        QTest::newRow("Japanese") << QByteArray("写真 ボード");
        QTest::newRow("percent stays") << QByteArray("100%25");
        QTest::newRow("bytes that are no UTF-8") << QByteArray("\xff\xfe x");
    }
    void address()
    {
        QFETCH(QByteArray, baseName);
        const QByteArray address = informationAddress(baseName);
        // The base name is expected raw, not percent-encoded. A space, '&' or '#' appear as they
        // are, and "100%25" stays undecoded.
        const QByteArray tail = "/info.php?pf=w&sn=" + baseName;
        QVERIFY2(address.startsWith("http://"), address.constData());
        QVERIFY2(address.endsWith(tail), address.constData());
        const QByteArray host = address.mid(7, address.size() - 7 - tail.size());
        // An empty host, a slash (an extra path before the tail) or a percent sign all fail the
        // row.
        QVERIFY2(!host.isEmpty() && !host.contains('/') && !host.contains('%'), host.constData());
    }
};

QTEST_APPLESS_MAIN(TestInfoLink)
#include "tst_infolink.moc"
