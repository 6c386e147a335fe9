// A board with photos on a real X server: what the user sees, and what the export writes.
#include "platform/controls/application.h"
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/jpegstructure.h"
#include "support/scripteddialogs.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace quiltora::test;

namespace {

// Something that looks like a photo: a sky, a sun, hills, in the given hue.
QImage scene(QSize size, int hue)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 255));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 200));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 230, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.width() / 10, size.width() / 10);
    p.setBrush(QColor::fromHsv((hue + 120) % 360, 200, 140));
    p.drawEllipse(QRect(-size.width() / 4, size.height() * 2 / 3, size.width(), size.height()));
    return image;
}

} // namespace

class TestBoardOnX : public QObject {
    Q_OBJECT
private slots:
    void photosInEveryArrangement()
    {
        QTemporaryDir dir;
        ScriptedDialogs dialogs;
        TMainForm1 form;
        TCaptureForm1 capture;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // every slot of the board gets a photo, in the arrangement that shows the most
        const Arrangement &largest =
            *std::ranges::max_element(arrangements(), {}, [](const Arrangement &a) { return a.slotCount(); });
        QCOMPARE(largest.slotCount(), form.board().size());
        QTest::mouseClick(form.ButtonOf(largest), Qt::LeftButton);
        for (int k = 1; k <= form.board().size(); ++k) {
            if (k == 3)
                continue; // one empty slot keeps its placeholder
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(k));
            QVERIFY(writeFile(path, makeJpeg(scene(k % 2 ? QSize(1600, 1200) : QSize(1200, 1600), k * 50), 90,
                                             k == 6 ? std::optional<int>(6) : std::nullopt)));
            setLocalWriteTime(path, 2024, k, 10 + k, 9 + k, 5, 8);
            pointAtSlot(form, k);
            dropFiles(&form, {path});
            QCOMPARE(form.slotAt(k).path(), path);
        }
        for (const Arrangement &a : arrangements()) {
            // named by the layout code, as a layout file names the arrangement
            const QString name = QString::fromLatin1(a.code.data(), qsizetype(a.code.size()));
            QTest::mouseClick(form.ButtonOf(a), Qt::LeftButton);
            QTest::qWait(150);
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QImage window = screen.copy(QRect(QPoint(22, 22), form.size()));
            window.save(QDir::current().filePath(QStringLiteral("board-%1.png").arg(name)));

            // The export equals the board on screen.
            const QString exported = QDir::current().filePath(QStringLiteral("export-%1.jpg").arg(name));
            QFile::remove(exported);
            dialogs.answerFile(exported);
            QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
            QFile f(exported);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QImage decoded = decodeJpegForTest(f.readAll());
            QCOMPARE(decoded.size(), form.Panel0->size());
            const QImage board = window.copy(QRect(QPoint(32, 0), form.Panel0->size()));
            qint64 difference = 0;
            for (int y = 0; y < board.height(); y += 7)
                for (int x = 0; x < board.width(); x += 7) {
                    const QColor s = board.pixelColor(x, y), e = decoded.pixelColor(x, y);
                    difference +=
                        qAbs(s.red() - e.red()) + qAbs(s.green() - e.green()) + qAbs(s.blue() - e.blue());
                }
            const qint64 samples = qint64(board.width() / 7 + 1) * (board.height() / 7 + 1);
            QVERIFY2(difference / samples < 6, qPrintable(QString::number(double(difference) / samples)));
        }
        QCOMPARE(dialogs.boxes.size(), 0);
    }
};

// The program's own application object, so the screenshots show its fonts.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestBoardOnX test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_board_xvfb.moc"
