/*
 * Checks `quiltora::encodeJpeg` against fixed baseline JFIF settings. `readJpegStructure` parses a
 * stream's markers into a `JpegStructure`, and `deviations` names each setting that differs from
 * the expected one. `deviationsAreSeen` proves that check can see every bent setting, using
 * streams from `encodeJpegReference` with one `JpegDeviation` each. Other tests compare coded
 * bytes with that reference encoder and decode the output to compare colours within a tolerance.
 * They also require libjpeg refusals to surface as `quiltora::Exception` carrying the `JpegError`
 * text and libjpeg's code.
 */
#include "output/jpegwriter.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"
#include "support/jpegstructure.h"

#include <QtTest>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

// Lays out the counts first and then the symbols, one byte each; the whole map is compared against
// `JpegStructure::huffmanSpecs`.
QByteArray huffmanSpec(std::initializer_list<int> counts, std::initializer_list<int> symbols)
{
    QByteArray spec;
    for (int c : counts)
        spec.append(char(c));
    for (int s : symbols)
        spec.append(char(s));
    return spec;
}

// The standard's typical Huffman tables: DC and AC for luminance (id 0) and chrominance (id 1).
QMap<QPair<int, int>, QByteArray> standardHuffmanTables()
{
    QMap<QPair<int, int>, QByteArray> tables;
    tables[{0, 0}] =
        huffmanSpec({0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    tables[{0, 1}] =
        huffmanSpec({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    tables[{1, 0}] = huffmanSpec(
        {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
        {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
         0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
         0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
         0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
         0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
         0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
         0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
         0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
         0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
         0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
    tables[{1, 1}] = huffmanSpec(
        {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
        {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
         0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
         0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
         0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
         0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
         0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
         0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
         0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
         0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
         0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
    return tables;
}

// Every way a stream can differ from the board's fixed settings, by name; empty when it has them all.
QStringList deviations(const JpegStructure &s, QSize size, int quality)
{
    // The `expect` lambda records a name for each failed condition instead of stopping, so a
    // single stream reports all its differences at once.
    QStringList found;
    const auto expect = [&found](bool ok, const char *what) {
        if (!ok)
            found << QString::fromLatin1(what);
    };
    // A stream cut short loses its end marker, which is how the truncated row gets named.
    expect(s.hasSoi && s.hasEoi, "start or end marker");
    expect(s.jfif && s.jfifMajor == 1 && s.jfifMinor == 1, "JFIF version");
    // A density unit of 0 with 1:1 states only a pixel aspect ratio, with no dots per inch.
    expect(s.densityUnit == 0 && s.xDensity == 1 && s.yDensity == 1, "density");
    expect(s.thumbW == 0 && s.thumbH == 0, "thumbnail");
    // Marker 0xC0 is the baseline sequential frame with Huffman coding, so progressive or
    // arithmetic streams fail here.
    expect(s.sofMarker == 0xC0 && !s.progressive && !s.arithmetic, "baseline");
    expect(s.width == size.width() && s.height == size.height(), "size");
    // Three components, the first sampled 2x2 and the others 1x1, is 4:2:0. A grayscale stream
    // (one component) and 4:4:4 both fail this check.
    expect(s.components == 3 && s.sampling == QVector<QPair<int, int>>{{2, 2}, {1, 1}, {1, 1}}, "sampling");
    // The tables must be exactly those derived for the given quality, so a stream written at
    // quality 79 fails when checked against 80.
    expect(s.quantTables == QMap<int, QVector<int>>{{0, standardQuantTable(false, quality)},
                                                    {1, standardQuantTable(true, quality)}},
           "quantisation");
    // Both the count and every table must match the standard set, so Huffman tables optimised for
    // the image are caught.
    expect(s.huffmanTables.size() == 4 && s.huffmanSpecs == standardHuffmanTables(), "Huffman tables");
    expect(!s.hasDri, "restart interval");
    return found;
}

const QRgb white = qRgb(255, 255, 255), lightYellow = qRgb(255, 255, 128), red = qRgb(255, 0, 0);

// A white and light-yellow checker of 8-pixel cells with a red first cell: a swapped channel, a flipped or
// mirrored picture all show, and every 2x2 chroma block stays inside one colour.
QImage checker(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    // The picture is drawn in RGB32 and only then converted, so the encoder receives the row's
    // format. For example, (3, 3) is red, (10, 3) is light yellow (cell sum 1 is odd), and (10,
    // 10) is white.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x < 8 && y < 8 ? red : ((x / 8 + y / 8) % 2 ? lightYellow : white));
    return image.convertToFormat(format);
}

// Smooth gradients with fine noise, where the choice of DCT and smoothing changes the coefficients.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // A fixed seed in a linear congruential step makes the picture identical on every run,
            // so the byte comparisons stay repeatable.
            seed = seed * 1103515245u + 12345u;
            // The top 5 bits give 0 to 31, so the noise runs from -16 to 15.
            const int noise = int(seed >> 27) - 16;
            // Red rises from left to right, green from top to bottom, and blue follows x ^ y. The
            // clamp keeps the noise inside 0 to 255.
            image.setPixel(x, y,
                           qRgb(std::clamp(x * 255 / size.width() + noise, 0, 255),
                                std::clamp(y * 255 / size.height() - noise, 0, 255), (x ^ y) & 255));
        }
    return image;
}

// Alpha is ignored: (255, 0, 0) against (250, 3, 0) gives 5.
int largestChannelDifference(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

// Lets `JpegDeviation` serve as a Qt Test data column.
Q_DECLARE_METATYPE(JpegDeviation)

class TestJpegWriter : public QObject {
    Q_OBJECT
private slots:
    // The rows cover sizes that are not multiples of 8 or 16, a single pixel, and input formats
    // other than RGB32. Grayscale input must still come out as three colour components.
    void fixedSettings_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("landscape board for export") << QSize(640, 480) << 100 << QImage::Format_RGB32;
        QTest::newRow("landscape board for mail") << QSize(640, 480) << 80 << QImage::Format_RGB32;
        QTest::newRow("upright 2x2 board") << QSize(480, 640) << 100 << QImage::Format_RGB32;
        QTest::newRow("upright 3x2 board") << QSize(720, 640) << 100 << QImage::Format_RGB888;
        QTest::newRow("odd size, quality 100") << QSize(17, 9) << 100 << QImage::Format_RGB32;
        QTest::newRow("odd size, quality 80") << QSize(17, 9) << 80 << QImage::Format_ARGB32;
        QTest::newRow("low quality keeps baseline values") << QSize(17, 9) << 10 << QImage::Format_RGB32;
        QTest::newRow("one pixel") << QSize(1, 1) << 80 << QImage::Format_RGB32;
        QTest::newRow("grey input stays colour") << QSize(33, 20) << 100 << QImage::Format_Grayscale8;
    }
    void fixedSettings()
    {
        QFETCH(QSize, size);
        QFETCH(int, quality);
        QFETCH(QImage::Format, format);
        const JpegStructure s = readJpegStructure(quiltora::encodeJpeg(checker(size, format), quality));
        const QStringList found = deviations(s, size, quality);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u", ")));
        // At quality 100 every one of the 64 luminance entries must be 1.
        if (quality == 100)
            QCOMPARE(s.quantTables.value(0), QVector<int>(64, 1));
    }

    // Each row bends one setting in an otherwise identical encoder: the check above must name it.
    void deviationsAreSeen_data()
    {
        QTest::addColumn<JpegDeviation>("deviation");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("named");
        QTest::newRow("progressive") << JpegDeviation::Progressive << 80 << false << "baseline";
        QTest::newRow("arithmetic coding") << JpegDeviation::Arithmetic << 80 << false << "baseline";
        QTest::newRow("optimised Huffman tables")
            << JpegDeviation::OptimizedHuffman << 80 << false << "Huffman tables";
        QTest::newRow("restart markers") << JpegDeviation::Restart << 80 << false << "restart interval";
        QTest::newRow("grayscale") << JpegDeviation::Grayscale << 80 << false << "sampling";
        QTest::newRow("4:4:4") << JpegDeviation::Sampling444 << 80 << false << "sampling";
        QTest::newRow("dots per inch") << JpegDeviation::DotsPerInch << 80 << false << "density";
        QTest::newRow("JFIF 1.02") << JpegDeviation::Jfif102 << 80 << false << "JFIF version";
        QTest::newRow("quality one off") << JpegDeviation::None << 79 << false << "quantisation";
        QTest::newRow("stream cut short") << JpegDeviation::None << 80 << true << "start or end marker";
    }
    void deviationsAreSeen()
    {
        QFETCH(JpegDeviation, deviation);
        QFETCH(int, quality);
        QFETCH(bool, cut);
        QFETCH(QString, named);
        const QSize size(64, 48);
        QByteArray bytes = encodeJpegReference(photo(size), quality, deviation);
        QVERIFY(!bytes.isEmpty());
        // Halving the stream removes its end marker.
        if (cut)
            bytes.truncate(bytes.size() / 2);
        // The check always expects quality 80, so the quality 79 row differs only in its tables.
        // `contains` is used because a bent stream may differ in more than the named setting.
        QVERIFY2(deviations(readJpegStructure(bytes), size, 80).contains(named), qPrintable(named));
    }

    // The DCT method and the smoothing show only in the coded data, not in any marker.
    void sameStreamAsFloatDctEncoder_data()
    {
        QTest::addColumn<int>("quality");
        QTest::newRow("export") << 100;
        QTest::newRow("mail") << 80;
    }
    void sameStreamAsFloatDctEncoder()
    {
        QFETCH(int, quality);
        const QImage image = photo(QSize(96, 72));
        const QByteArray written = quiltora::encodeJpeg(image, quality);
        // Byte equality with the reference, together with inequality against each variant below,
        // pins the float DCT without smoothing. The photo is used because on it those choices
        // change the coefficients.
        QCOMPARE(written, encodeJpegReference(image, quality));
        QVERIFY(written != encodeJpegReference(image, quality, JpegDeviation::IntegerDct));
        QVERIFY(written != encodeJpegReference(image, quality, JpegDeviation::Smoothing));
    }

    void coloursSurvive_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("tolerance");
        // At quality 100 each channel may be off by at most 2.
        QTest::newRow("board at quality 100") << QSize(640, 480) << 100 << QImage::Format_RGB32 << 2;
        // the red cell shares its 16-pixel chroma block with lighter cells, which quality 80 blurs into it
        QTest::newRow("board at quality 80") << QSize(720, 640) << 80 << QImage::Format_RGB32 << 48;
        QTest::newRow("odd size") << QSize(17, 9) << 100 << QImage::Format_RGB32 << 2;
        // Blue-first bytes and premultiplied alpha must decode to the same colours as RGB32, so a
        // wrong channel order shows. The checker is opaque, so premultiplying changes nothing.
        QTest::newRow("blue-first bytes") << QSize(24, 16) << 100 << QImage::Format_BGR888 << 2;
        QTest::newRow("with alpha") << QSize(24, 16) << 100 << QImage::Format_ARGB32_Premultiplied << 2;
    }
    void coloursSurvive()
    {
        QFETCH(QSize, size);
        QFETCH(int, quality);
        QFETCH(QImage::Format, format);
        QFETCH(int, tolerance);
        // The expected picture is always RGB32, while the encoded one passes through the row's
        // format.
        const QImage expected = checker(size);
        const QImage decoded = decodeJpegForTest(quiltora::encodeJpeg(checker(size, format), quality));
        QCOMPARE(decoded.size(), size);
        // The test fails at the first pixel beyond the tolerance, naming both colours as six hex
        // digits with alpha masked off.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (largestChannelDifference(decoded.pixel(x, y), expected.pixel(x, y)) > tolerance)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, drawn #%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(decoded.pixel(x, y) & 0xffffff, 6, 16, QChar(u'0'))
                                         .arg(expected.pixel(x, y) & 0xffffff, 6, 16, QChar(u'0'))));
    }

    void libjpegRefusalIsAFailure_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("code");
        QTest::newRow("empty image") << QImage() << int(JERR_EMPTY_IMAGE);
        // A width of 65501 is one more than libjpeg's `JPEG_MAX_DIMENSION` of 65500.
        QImage wide(65501, 1, QImage::Format_RGB32);
        wide.fill(Qt::white);
        QTest::newRow("wider than a JPEG can be") << wide << int(JERR_IMAGE_TOO_BIG);
    }
    void libjpegRefusalIsAFailure()
    {
        QFETCH(QImage, image);
        QFETCH(int, code);
        try {
            quiltora::encodeJpeg(image, 100);
            QFAIL("no failure");
        } catch (const quiltora::Exception &e) {
            // The message must be the `JpegError` text with libjpeg's code filled in, so the code
            // travels through the exception.
            QCOMPARE(e.message(), QString::fromUtf16(quiltora::texts::JpegError).arg(code));
        }
    }
};

QTEST_APPLESS_MAIN(TestJpegWriter)
#include "tst_jpegwriter.moc"
