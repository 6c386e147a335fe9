// The real message boxes: what they show of texts that come from files and other programs.
#include "platform/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace quiltora;

namespace {

// A box that tries to read its text's markup hangs on a FIFO for ever; this ends such a run.
class Watchdog {
public:
    // The thread checks the flag every 100 ms and gives up after seconds × 10 checks. _exit ends
    // the process at once, because the main thread is stuck inside the box and could not report a
    // failure.
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              for (int i = 0; i < seconds * 10 && !done_; ++i)
                  usleep(100 * 1000);
              if (!done_) {
                  std::fprintf(stderr, "FAIL: the box did not come up within %d s\n", seconds);
                  std::fflush(stderr);
                  _exit(1);
              }
          })
    {
    }
    // Setting the flag lets the thread leave within one check, and join waits for that, so the
    // thread does not outlive the object.
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ so that it is initialised before the thread starts reading it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct Shown {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Shows a plain box with text, reads what its label holds, and closes it.
Shown showAndRead(const QString &text)
{
    Shown shown;
    // Queued before the box opens, this runs inside the box's own event loop. done(0) closes the
    // box so that ShowMessage returns. If no modal box is active, shown keeps AutoText and the
    // test fails on the format.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Finds the label by the object name QMessageBox gives it.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            shown.format = label->textFormat();
            shown.text = label->text();
        }
        box->done(0);
    });
    // Made after the timer and before ShowMessage, and destroyed on return, so it watches only
    // while the box is up.
    const Watchdog watchdog(20);
    ShowMessage(text);
    return shown;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void boxesShowTheirTextLiterally_data()
    {
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        // The FIFO stays in the class's temporary folder for every row.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString markup = QStringLiteral("<b>x</b><img src=\"%1\"> が見つかりませんでした.").arg(fifo);
        QTest::newRow("markup naming a FIFO") << markup << markup;
        QTest::newRow("markup naming an endless device")
            << QStringLiteral("<img src=\"/dev/zero\">") << QStringLiteral("<img src=\"/dev/zero\">");
        // Control characters are expected back as their Unicode Control Pictures symbols, so
        // nothing invisible reaches the screen.
        QTest::newRow("a zero inside")
            << QStringLiteral("「ab%1cd」").arg(QChar(0)) << QStringLiteral("「ab\u2400cd」");
        QTest::newRow("an escape and a delete")
            << QStringLiteral("a\x1b[31mb\x7f") << QStringLiteral("a\u241b[31mb\u2421");
        // A line break is not replaced like the other control characters; it stays as it is.
        QTest::newRow("the line break of a question stays")
            << QStringLiteral("/a.jpg は既に存在します。\n上書きしますか？")
            << QStringLiteral("/a.jpg は既に存在します。\n上書きしますか？");
    }
    void boxesShowTheirTextLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const Shown box = showAndRead(text);
        // The plain-text format is what keeps the markup rows from being rendered.
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.text, shown);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
