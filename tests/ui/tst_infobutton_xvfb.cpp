// The information button of a renamed copy of the program, with a recording browser.
#include "support/throwawaydesktop.h"
#include "ui/MainWindow1.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;

namespace {

const QByteArray browser = R"sh(log="$(dirname "$0")/../log"
printf '%s\n' "$1" >> "$log/opened"
)sh";

// Run as the renamed copy: press the button twice, as a user would.
int pressInformation()
{
    TMainForm1 form;
    QTest::mouseClick(form.SpeedButton99, Qt::LeftButton);
    QTest::mouseClick(form.SpeedButton99, Qt::LeftButton);
    return 0;
}

} // namespace

class TestInformationButton : public QObject {
    Q_OBJECT
private slots:
    void renamedProgramSendsItsBaseNameUnescaped()
    {
        ThrowAwayDesktop desktop;
        QVERIFY(desktop.isValid());
        desktop.registerHandler(QStringLiteral("http"), browser);
        QVERIFY(QDir().mkpath(desktop.path() + QStringLiteral("/log")));
        QTemporaryDir folder;
        const QString renamed = folder.filePath(QStringLiteral("写真 ボード.v1.2.bin"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), renamed));
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILTORA_TEST_PRESS_INFORMATION"), QStringLiteral("1"));
        copy.setProcessEnvironment(env);
        copy.start(renamed);
        QVERIFY(copy.waitForFinished(30000));
        QCOMPARE(copy.exitCode(), 0);
        const QString expected = QStringLiteral("http://%1/info.php?pf=w&sn=写真 ボード.v1.2").arg(QStringLiteral(QUILTORA_INFO_HOST));
        const QString log = desktop.path() + QStringLiteral("/log/opened");
        auto opened = [&] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // The browser is started detached; both presses reach it.
        QTRY_COMPARE_WITH_TIMEOUT(opened(), expected + u'\n' + expected + u'\n', 20000);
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
