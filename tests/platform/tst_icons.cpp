/*
 * Checks the bundled icons. Once the resources are registered, each row's image is loaded by its
 * resource path, converted to 32-bit ARGB, and checked for size and colours. Every pixel must be
 * either fully transparent or fully opaque in one of the sixteen palette colours, and each icon
 * needs at least one of each kind.
 */
#include "platform/resources.h"

#include <QImage>
#include <QSet>
#include <QtTest>

namespace {

// The sixteen colours of the classic desktop palette; the icons use nothing else.
const QSet<QRgb> classicPalette = {
    qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(192, 192, 192), qRgb(128, 128, 128),
    qRgb(255, 0, 0),     qRgb(128, 0, 0),     qRgb(255, 255, 0),   qRgb(128, 128, 0),
    qRgb(0, 255, 0),     qRgb(0, 128, 0),     qRgb(0, 255, 255),   qRgb(0, 128, 128),
    qRgb(0, 0, 255),     qRgb(0, 0, 128),     qRgb(255, 0, 255),   qRgb(128, 0, 128),
};

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all rows, so the resource paths resolve when QImage loads them.
    void initTestCase() { quiltora::initResources(); }

    void icon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        using namespace quiltora::icons;
        QTest::newRow("program") << QString::fromUtf16(Program) << 32;
        QTest::newRow("new board") << QString::fromUtf16(NewBoard) << 16;
        QTest::newRow("load layout") << QString::fromUtf16(LoadLayout) << 16;
        QTest::newRow("save layout") << QString::fromUtf16(SaveLayout) << 16;
        QTest::newRow("save photo") << QString::fromUtf16(SavePhoto) << 16;
        QTest::newRow("mail") << QString::fromUtf16(Mail) << 16;
        QTest::newRow("information") << QString::fromUtf16(Information) << 16;
    }
    // Each icon is bundled, of its size, and drawn only in palette colours over a see-through ground.
    void icon()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        // A path that does not resolve gives a null image, which the next check reports with the
        // path. The conversion makes pixel() carry alpha whatever format the file had.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));

        int transparent = 0;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The colour bits of transparent pixels are not checked.
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                // Partly transparent pixels fail, so every edge must be hard.
                QCOMPARE(qAlpha(pixel), 255);
                const QString where = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(QColor(pixel).name());
                QVERIFY2(classicPalette.contains(pixel), qPrintable(where));
                ++opaque;
            }
        }
        // Together these reject a blank image and one with no see-through ground.
        QVERIFY(transparent > 0);
        QVERIFY(opaque > 0);
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
