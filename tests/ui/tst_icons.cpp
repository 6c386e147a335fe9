#include "ui/resources.h"

#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

#include <cstdlib>

namespace {

// The sixteen colours of the classic desktop palette; the icons use nothing else.
const QSet<QRgb> classicPalette = {
    qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(192, 192, 192), qRgb(128, 128, 128),
    qRgb(255, 0, 0), qRgb(128, 0, 0),     qRgb(255, 255, 0),   qRgb(128, 128, 0),
    qRgb(0, 255, 0), qRgb(0, 128, 0),     qRgb(0, 255, 255),   qRgb(0, 128, 128),
    qRgb(0, 0, 255), qRgb(0, 0, 128),     qRgb(255, 0, 255),   qRgb(128, 0, 128),
};

// The icon theme as `cmake --install` laid it out for this test (see tests/CMakeLists.txt).
const QString theme = QStringLiteral(QUILTORA_ICON_THEME);
const QString appId = QStringLiteral(QUILTORA_APP_ID);

// Fails with where the first pixel outside the palette, or half see-through, is; empty when none is.
QString offPalette(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            if (qAlpha(pixel) != 255 || !classicPalette.contains(pixel))
                return QStringLiteral("(%1, %2) is %3")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(pixel).name(QColor::HexArgb));
        }
    }
    return {};
}

// The design's colours, told apart from the in-between shades of smoothed edges.
enum class Ink { Edge, Clear, Black, White, Yellow, Red, Maroon };

Ink inkAt(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    if (qAlpha(pixel) == 0)
        return Ink::Clear;
    if (qAlpha(pixel) < 255)
        return Ink::Edge;
    const auto is = [pixel](int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 24 && std::abs(qGreen(pixel) - g) <= 24 &&
               std::abs(qBlue(pixel) - b) <= 24;
    };
    if (is(0, 0, 0))
        return Ink::Black;
    if (is(255, 255, 255))
        return Ink::White;
    if (is(255, 255, 0))
        return Ink::Yellow;
    if (is(255, 0, 0))
        return Ink::Red;
    if (is(128, 0, 0))
        return Ink::Maroon;
    return Ink::Edge;
}

// True when a line of pixels crosses yellow, then white, then yellow again: checkered, not one block.
bool checkered(const QList<Ink> &line)
{
    QList<Ink> runs;
    for (Ink ink : line) {
        if (ink != Ink::Edge && (runs.isEmpty() || runs.last() != ink))
            runs << ink;
    }
    for (qsizetype i = 0; i + 2 < runs.size(); ++i) {
        if (runs[i] == Ink::Yellow && runs[i + 1] == Ink::White && runs[i + 2] == Ink::Yellow)
            return true;
    }
    return false;
}

// True when the picture is only blocks of factor x factor equal pixels: a smaller drawing enlarged.
bool enlargedBy(const QImage &image, int factor)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(x - x % factor, y - y % factor))
                return false;
        }
    }
    return true;
}

QImage renderSvg(const QString &path, int size)
{
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quiltora::initResources(); }

    void icon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        using namespace quiltora::icons;
        QTest::newRow("program") << QString::fromUtf16(Program) << 32;
        QTest::newRow("program, title bar") << QString::fromUtf16(ProgramSmall) << 16;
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
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        const QString off = offPalette(image);
        QVERIFY2(off.isEmpty(), qPrintable(off));

        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                transparent += qAlpha(image.pixel(x, y)) == 0;
        }
        QVERIFY(transparent > 0);
        QVERIFY(transparent < size * size);
    }

    // The installed theme holds the program icon at every size a desktop looks for, and nothing else.
    void installedTheme()
    {
        QStringList found;
        QDirIterator it(theme, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(theme).relativeFilePath(it.next());
        found.sort();
        QStringList expected;
        for (const char *size : {"128x128", "16x16", "24x24", "256x256", "32x32", "48x48", "64x64"})
            expected << QStringLiteral("%1/apps/%2.png").arg(QLatin1String(size), appId);
        expected << QStringLiteral("scalable/apps/%1.svg").arg(appId);
        QCOMPARE(found, expected);
    }

    void themeIcon_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("classic");
        for (int size : {16, 24, 32})
            QTest::addRow("%dx%d", size, size)
                << QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(appId) << size << true;
        for (int size : {48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size)
                << QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(appId) << size << false;
        // A size with no PNG of its own, as a dock or a software centre draws the scalable icon.
        QTest::newRow("scalable at 96") << QStringLiteral("scalable/apps/%1.svg").arg(appId) << 96 << false;
    }
    // Every installed size shows the same design: a white sheet checkered with yellow squares, and over its
    // lower right corner a white letter with a red stamp. Small sizes keep to the palette, large ones are
    // drawn for their size rather than enlarged from a smaller one.
    void themeIcon()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(bool, classic);
        const QString path = theme + QLatin1Char('/') + file;
        const QImage image = path.endsWith(QLatin1String(".svg"))
                                 ? renderSvg(path, size)
                                 : QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(size, size));
        if (classic) {
            const QString off = offPalette(image);
            QVERIFY2(off.isEmpty(), qPrintable(off));
        } else {
            for (int factor : {2, 3, 4}) {
                if (size % factor == 0 && size / factor >= 16)
                    QVERIFY2(!enlargedBy(image, factor),
                             qPrintable(QStringLiteral("enlarged %1 times").arg(factor)));
            }
        }

        const int half = size / 2;
        // Two overlapping shapes, not a filled square: the corners beside them stay clear.
        QCOMPARE(inkAt(image, size - 1, 0), Ink::Clear);
        QCOMPARE(inkAt(image, 0, size - 1), Ink::Clear);

        // The checkered sheet shows in the upper left, across and down.
        bool across = false;
        bool down = false;
        for (int i = 0; i < half; ++i) {
            QList<Ink> row;
            QList<Ink> column;
            for (int j = 0; j < half; ++j) {
                row << inkAt(image, j, i);
                column << inkAt(image, i, j);
            }
            across = across || checkered(row);
            down = down || checkered(column);
        }
        QVERIFY2(across && down, "no yellow and white checker in the upper left quarter");

        // The letter covers the lower right quarter: mostly white, no yellow of the sheet under it, and the
        // stamp's red and maroon only there.
        QMap<Ink, int> lowerRight;
        QRect red;
        QRect maroon;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Ink ink = inkAt(image, x, y);
                const bool inLowerRight = x >= half && y >= half;
                if (inLowerRight)
                    ++lowerRight[ink];
                if (ink == Ink::Red || ink == Ink::Maroon) {
                    const QString where = QStringLiteral("stamp colour at (%1, %2)").arg(x).arg(y);
                    QVERIFY2(inLowerRight, qPrintable(where));
                    (ink == Ink::Red ? red : maroon) |= QRect(x, y, 1, 1);
                }
            }
        }
        QCOMPARE(lowerRight.value(Ink::Yellow), 0);
        for (Ink ink : {Ink::Clear, Ink::Black, Ink::Yellow, Ink::Red, Ink::Maroon, Ink::Edge})
            QVERIFY2(lowerRight.value(Ink::White) > lowerRight.value(ink), "the letter is not white");
        QVERIFY(!red.isEmpty());
        QVERIFY2(!maroon.isEmpty() && red.contains(maroon), "no maroon picture inside the red stamp");
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
