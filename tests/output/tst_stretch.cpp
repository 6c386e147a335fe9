/*
 * Checks quiltora::stretchBlackOnWhite by giving each source pixel its own cleared bit, then
 * reading back which source pixels were combined into each target pixel. markedSource builds the
 * marked picture in the requested format. Each data row lists, for every target pixel, the source
 * pixels expected to be ANDed together. mergesAndRepeats rebuilds that AND from marked and
 * compares it with the whole output. nothingToStretch covers the inputs for which the function
 * returns a null image.
 */
#include "output/stretch.h"

#include <QtTest>

namespace {

using Merges = QList<QList<int>>;

// Source pixel k (row-major) has every colour bit set but bit k, so the AND of any set of source pixels
// tells which pixels went into it.
QRgb marked(int k)
{
    // k must stay below 24 so the cleared bit falls inside the colour bits; the largest index used
    // here is 15. Example: marked(0) & marked(1) is 0xfffffffc.
    return 0xff000000u | (0x00ffffffu & ~(1u << k));
}

QImage markedSource(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, marked(y * size.width() + x));
    // Converting last lets the 24-bit row feed a packed RGB888 image, and its 24 colour bits keep
    // every mark.
    return image.convertToFormat(format);
}

} // namespace

class TestStretch : public QObject {
    Q_OBJECT
private slots:
    void mergesAndRepeats_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<Merges>("merged"); // per target pixel, row-major: the source pixels ANDed into it
        const auto rgb32 = QImage::Format_RGB32;
        QTest::newRow("same size") << QSize(2, 2) << QSize(2, 2) << rgb32 << Merges{{0}, {1}, {2}, {3}};
        QTest::newRow("2 to 4 across") << QSize(2, 1) << QSize(4, 1) << rgb32 << Merges{{0}, {0}, {1}, {1}};
        QTest::newRow("2 to 3 across") << QSize(2, 1) << QSize(3, 1) << rgb32 << Merges{{0}, {0}, {1}};
        QTest::newRow("4 to 2 across") << QSize(4, 1) << QSize(2, 1) << rgb32 << Merges{{0, 1}, {2, 3}};
        QTest::newRow("3 to 2 across") << QSize(3, 1) << QSize(2, 1) << rgb32 << Merges{{0}, {1, 2}};
        // The rows agree with target i covering sources floor(i*s/t) to floor((i+1)*s/t) - 1, and
        // at least floor(i*s/t) when enlarging. Here target 1 covers floor(5/3) = 1 up to
        // floor(10/3) - 1 = 2.
        QTest::newRow("5 to 3 across") << QSize(5, 1) << QSize(3, 1) << rgb32 << Merges{{0}, {1, 2}, {3, 4}};
        QTest::newRow("2 to 3 down") << QSize(1, 2) << QSize(1, 3) << rgb32 << Merges{{0}, {0}, {1}};
        QTest::newRow("4 to 2 down") << QSize(1, 4) << QSize(1, 2) << rgb32 << Merges{{0, 1}, {2, 3}};
        QTest::newRow("3 to 2 down") << QSize(1, 3) << QSize(1, 2) << rgb32 << Merges{{0}, {1, 2}};
        // Width 4 to 2 pairs the columns, and height 2 to 3 repeats source row 0. So target rows 0
        // and 1 both take {0,1},{2,3}, and row 2 takes {4,5},{6,7}.
        QTest::newRow("shrunk across, enlarged down")
            << QSize(4, 2) << QSize(2, 3) << rgb32 << Merges{{0, 1}, {2, 3}, {0, 1}, {2, 3}, {4, 5}, {6, 7}};
        QTest::newRow("enlarged across, shrunk down")
            << QSize(2, 4) << QSize(3, 2) << rgb32 << Merges{{0, 2}, {0, 2}, {1, 3}, {4, 6}, {4, 6}, {5, 7}};
        QTest::newRow("halved both ways")
            << QSize(4, 4) << QSize(2, 2) << rgb32
            << Merges{{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};
        QTest::newRow("3x3 to one pixel")
            << QSize(3, 3) << QSize(1, 1) << rgb32 << Merges{{0, 1, 2, 3, 4, 5, 6, 7, 8}};
        QTest::newRow("24-bit source")
            << QSize(4, 2) << QSize(2, 1) << QImage::Format_RGB888 << Merges{{0, 1, 4, 5}, {2, 3, 6, 7}};
    }
    void mergesAndRepeats()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(QImage::Format, format);
        QFETCH(Merges, merged);
        const QImage out = quiltora::stretchBlackOnWhite(markedSource(source, format), target);
        QCOMPARE(out.format(), QImage::Format_RGB32);
        QCOMPARE(out.size(), target);
        QList<QRgb> actual, expected;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                actual << out.pixel(x, y);
        for (const QList<int> &pixels : merged) {
            // Starting from all bits set means each listed source clears exactly its own bit.
            QRgb value = 0xffffffffu;
            for (int k : pixels)
                value &= marked(k);
            expected << value;
        }
        QCOMPARE(actual, expected);
    }

    void nothingToStretch_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QSize>("target");
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::white);
        QTest::newRow("null source") << QImage() << QSize(4, 4);
        QTest::newRow("no width") << pixel << QSize(0, 4);
        QTest::newRow("negative height") << pixel << QSize(4, -1);
    }
    void nothingToStretch()
    {
        QFETCH(QImage, source);
        QFETCH(QSize, target);
        QVERIFY(quiltora::stretchBlackOnWhite(source, target).isNull());
    }
};

QTEST_APPLESS_MAIN(TestStretch)
#include "tst_stretch.moc"
