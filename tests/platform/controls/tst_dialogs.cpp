// The real message boxes: what they show of texts that come from files and other programs.
#include "platform/controls/dialogs.h"
#include "support/jpegfixture.h"
#include "support/testfiles.h"
#include "support/watchdog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quiltora;

namespace {

struct Shown {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Shows a plain box with text, reads what its label holds, and closes it.
Shown showAndRead(const QString &text)
{
    Shown shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            shown.format = label->textFormat();
            shown.text = label->text();
        }
        box->done(0);
    });
    // a box that tries to read its text's markup hangs on a FIFO for ever
    const test::Watchdog watchdog(20);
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
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString markup = QStringLiteral("<b>x</b><img src=\"%1\"> が見つかりませんでした.").arg(fifo);
        QTest::newRow("markup naming a FIFO") << markup << markup;
        QTest::newRow("markup naming an endless device")
            << QStringLiteral("<img src=\"/dev/zero\">") << QStringLiteral("<img src=\"/dev/zero\">");
        QTest::newRow("a zero inside")
            << QStringLiteral("「ab%1cd」").arg(QChar(0)) << QStringLiteral("「ab\u2400cd」");
        QTest::newRow("an escape and a delete")
            << QStringLiteral("a\x1b[31mb\x7f") << QStringLiteral("a\u241b[31mb\u2421");
        QTest::newRow("the line break of a question stays")
            << QStringLiteral("/a.jpg は既に存在します。\n上書きしますか？")
            << QStringLiteral("/a.jpg は既に存在します。\n上書きしますか？");
    }
    void boxesShowTheirTextLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const Shown box = showAndRead(text);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.text, shown);
    }

    void picturePreviewGivesUpOnABoundlessFile()
    {
        // 1 MB announcing 7000 x 7000, with 100,000 scans of no data
        const QString path = dir.filePath(QStringLiteral("scans.jpg"));
        QVERIFY(test::writeFile(path, test::makeManyScanJpeg({7000, 7000}, 100000)));
        bool previewed = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // what the dialog says when the user selects the file (its own listing comes later)
            Q_EMIT dialog->currentChanged(path);
            // the picture is read away from the dialog and drawn when it arrives
            if (auto *preview = dialog->findChild<QLabel *>(QStringLiteral("preview")))
                previewed = QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 50000);
            dialog->reject();
        });
        const test::Watchdog watchdog(60);
        const FileDialogRequest request{FileDialogKind::SavePicture,
                                        {},
                                        QStringLiteral("JPEG ファイル (*.jpg;*.jpeg)"),
                                        {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                        QStringLiteral("jpg"),
                                        dir.path() + QStringLiteral("/")};
        QCOMPARE(dialogs().askFile(request), std::nullopt);
        // drawn as far as it got
        QVERIFY(previewed);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
