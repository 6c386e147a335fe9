#include "output/infolink.h"
#include "platform/desktop/shell.h"
#include "support/throwawaydesktop.h"

#include <QtTest>

using namespace quiltora;

namespace {

// Holds back until the test says "go" (or ten seconds pass), then records the address it was given;
// an opener that waited for it would return only after the record is there.
const QByteArray browser = R"sh(log="$(dirname "$0")/../log"
for i in $(seq 100); do [ -e "$log/go" ] && break; sleep 0.1; done
printf '%s\n' "$1" >> "$log/opened"
)sh";

QList<QByteArray> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

class TestShellXvfb : public QObject {
    Q_OBJECT

    std::unique_ptr<ThrowAwayDesktop> desktop;
    QString log;

private slots:
    void initTestCase()
    {
        // xdg-utils' sed passes bytes that are no UTF-8 through only in a byte locale; what is
        // tested here is that they reach the opener as they are.
        qputenv("LC_ALL", "C");
        desktop = std::make_unique<ThrowAwayDesktop>();
        desktop->registerHandler("http", browser);
        QVERIFY(desktop->isValid());
        log = desktop->path() + "/log";
    }

    void init() { QVERIFY(QDir(log).removeRecursively() && QDir().mkpath(log)); }

    void cleanupTestCase() { desktop.reset(); }

    void opensTheAddressAsItIsWithoutWaiting_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("presses");
        QTest::newRow("plain") << informationAddress("quiltora") << 1;
        QTest::newRow("space, Japanese, & and #")
            << informationAddress(programBaseName("/opt/写真 ボード#2&x.v1.bin")) << 1;
        QTest::newRow("bytes that are no UTF-8") << informationAddress("\xff\xfe x") << 1;
        QTest::newRow("each press opens again") << informationAddress("quiltora") << 3;
    }
    void opensTheAddressAsItIsWithoutWaiting()
    {
        QFETCH(QByteArray, address);
        QFETCH(int, presses);

        for (int i = 0; i < presses; ++i)
            ShellExecute(QStringLiteral("OPEN"), address);
        QVERIFY(!QFileInfo::exists(log + "/opened"));

        QFile go(log + "/go");
        QVERIFY(go.open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(readLines(log + "/opened").size(), presses, 20000);
        QCOMPARE(readLines(log + "/opened"), QList<QByteArray>(presses, address));
    }
};

QTEST_GUILESS_MAIN(TestShellXvfb)
#include "tst_shell_xvfb.moc"
