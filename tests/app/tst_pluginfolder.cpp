// Code planted in the program's folder never runs: Qt looks for plug-ins beside the executable
// unless told not to, and a program folder may be writable by others.
#include "support/testfiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora::test;

class TestPluginFolder : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString program;
    QString mark;

    // Starts the copy of the program; true when the planted plug-in left its mark within the time.
    bool runLeavesMark(const QString &pluginPath, int milliseconds)
    {
        QFile::remove(mark);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILTORA_PLANTED_MARK"), mark);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        if (pluginPath.isEmpty())
            env.remove(QStringLiteral("QT_PLUGIN_PATH"));
        else
            env.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginPath);
        run.setProcessEnvironment(env);
        run.start(program);
        if (!run.waitForStarted())
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(mark) && timer.elapsed() < milliseconds && run.state() == QProcess::Running)
            QTest::qWait(50);
        run.kill();
        run.waitForFinished();
        return QFileInfo::exists(mark);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        mark = dir.filePath(QStringLiteral("planted-plugin-ran"));
        program = dir.filePath(QStringLiteral("program/quiltora"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("program/imageformats"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("trusted/imageformats"))));
        QVERIFY(QFile::copy(QStringLiteral(QUILTORA_BINARY), program));
        for (const char *folder : {"program/imageformats", "trusted/imageformats"})
            QVERIFY(QFile::copy(QStringLiteral(QUILTORA_PLANTED_PLUGIN),
                                dir.filePath(QLatin1String(folder) + QStringLiteral("/libplanted.so"))));
    }

    void pluginsComeOnlyFromQtAndTheUsersOwnPath()
    {
        // The plug-in works, and the program reaches its first picture: from a folder the user
        // names in QT_PLUGIN_PATH it is loaded at start-up.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(runLeavesMark(dir.filePath(QStringLiteral("trusted")), 60000));
        const int startUp = int(timer.elapsed());
        // Planted beside the program, it never runs, however long the program is given.
        QVERIFY(!runLeavesMark(QString(), 3 * startUp + 2000));
    }
};

QTEST_GUILESS_MAIN(TestPluginFolder)
#include "tst_pluginfolder.moc"
