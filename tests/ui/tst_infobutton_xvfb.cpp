// The information button of a renamed copy of the program, with a recording browser.
#include "support/testfiles.h"
#include "support/throwawaydesktop.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace quiltora;
using quiltora::test::readFile;

namespace {

const QByteArray browser = R"sh(log="$(dirname "$0")/../log"
printf '%s\n' "$1" >> "$log/opened"
)sh";

// Run as the renamed copy: press the button twice, as a user would.
int pressInformation()
{
    if (qEnvironmentVariableIsSet("QUILTORA_TEST_REPLACE")) {
        // as a package upgrade does while the program runs: a new file renamed over the old
        const QByteArray self = qgetenv("QUILTORA_RENAMED");
        const QByteArray next = self + ".new";
        const int fd = ::open(next.constData(), O_WRONLY | O_CREAT | O_EXCL, 0700);
        if (fd < 0 || ::write(fd, "#!/bin/sh\n", 10) != 10 || ::close(fd) != 0 ||
            ::rename(next.constData(), self.constData()) != 0)
            return 2;
    }
    TMainForm1 form;
    QTest::mouseClick(form.SpeedButton99, Qt::LeftButton);
    QTest::mouseClick(form.SpeedButton99, Qt::LeftButton);
    return 0;
}

} // namespace

class TestInformationButton : public QObject {
    Q_OBJECT
private slots:
    void renamedProgramSendsItsBaseNameUnescaped_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("baseName");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Japanese, a space, several dots")
            << QByteArray("写真 ボード.v1.2.bin") << QByteArray("写真 ボード.v1.2") << false;
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("\xff\xfe board.bin") << QByteArray("\xff\xfe board") << false;
        QTest::newRow("replaced by an upgrade while it runs")
            << QByteArray("quiltora-board") << QByteArray("quiltora-board") << true;
    }
    void renamedProgramSendsItsBaseNameUnescaped()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, baseName);
        QFETCH(bool, replaced);
        ThrowAwayDesktop desktop;
        QVERIFY(desktop.isValid());
        desktop.registerHandler(QStringLiteral("http"), browser);
        QVERIFY(QDir().mkpath(desktop.path() + QStringLiteral("/log")));
        QTemporaryDir folder;
        // named by its bytes: such a name has no QString form that leads back to it
        const QByteArray renamed = QFile::encodeName(folder.path()) + '/' + name;
        const QByteArray program = readFile(QCoreApplication::applicationFilePath());
        const int fd = ::open(renamed.constData(), O_WRONLY | O_CREAT | O_EXCL, 0700);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, program.constData(), size_t(program.size())), ssize_t(program.size()));
        QCOMPARE(::close(fd), 0);
        // the environment is handed on as bytes only when the process inherits it unchanged
        qputenv("QUILTORA_RENAMED", renamed);
        qputenv("QUILTORA_TEST_PRESS_INFORMATION", "1");
        if (replaced)
            qputenv("QUILTORA_TEST_REPLACE", "1");
        // xdg-utils' sed passes bytes that are no UTF-8 through only in a byte locale
        qputenv("LC_ALL", "C");
        QProcess copy;
        copy.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("exec \"$QUILTORA_RENAMED\"")});
        qunsetenv("QUILTORA_RENAMED");
        qunsetenv("QUILTORA_TEST_PRESS_INFORMATION");
        qunsetenv("QUILTORA_TEST_REPLACE");
        qunsetenv("LC_ALL");
        QVERIFY(copy.waitForFinished(30000));
        QCOMPARE(copy.exitCode(), 0);
        const QByteArray expected = "http://" QUILTORA_INFO_HOST "/info.php?pf=w&sn=" + baseName + '\n';
        const QString log = desktop.path() + QStringLiteral("/log/opened");
        // The browser is started detached; both presses reach it.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(log), expected + expected, 20000);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUILTORA_TEST_PRESS_INFORMATION"))
        return pressInformation();
    TestInformationButton test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_infobutton_xvfb.moc"
