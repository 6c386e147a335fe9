/*
 * Tests for loading and drawing pictures: bitmap files are built byte by byte here, JPEGs come
 * from the test fixtures, and each one is written into a temporary folder and read back through
 * Picture::load or the reader functions. The results are checked for the kind picked by extension,
 * decoded pixels, exact failure messages, how far decoding is reduced for a tile, Exif
 * orientation, and bounds on decode time and memory. The helpers in the anonymous namespace build
 * files and compare pixels. TestPicture::put gives every file a fresh numbered name, and failureOf
 * turns a thrown quiltora::Exception into its message. QtTest runs each *_data slot to fill the
 * rows of the test slot of the same name.
 */
#include "platform/pictures/picture.h"
#include "platform/pictures/pictureloader.h"
#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"
#include "support/jpegfixture.h"
#include "support/jpegstructure.h"
#include "support/testfiles.h"
#include "support/watchdog.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <thread>
#include <vector>
// after jpeglib.h, which it needs
#include <jerror.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quiltora::Picture;
using namespace quiltora::test;

#if defined(__SANITIZE_ADDRESS__)
// True when built with AddressSanitizer, found through GCC's __SANITIZE_ADDRESS__ or Clang's
// __has_feature; decodesAtOnceShareTheirMemory then skips its memory bound.
constexpr bool AddressSanitizerOn = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizerOn = true;
#else
constexpr bool AddressSanitizerOn = false;
#endif
#else
constexpr bool AddressSanitizerOn = false;
#endif
namespace {

// The longest side the program draws a tile at.
constexpr int Cover = 320;

// The name of the kind the picture was read as, or an empty string when kind() gives null, so rows
// can compare against plain text.
QString kindName(const Picture &picture)
{
    return picture.kind() ? picture.kind()->name.toString() : QString();
}

// Pure colours sit far apart in every channel, so near() can tell them apart even after lossy JPEG
// encoding.
const QRgb Red = qRgb(255, 0, 0), Green = qRgb(0, 255, 0), Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255), Black = qRgb(0, 0, 0), Yellow = qRgb(255, 255, 0);

// Expected messages are built from the same texts table the readers throw with, so a changed
// wording does not break the comparisons.
QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

// The JpegError text with a libjpeg message code filled in; the rows pass JERR_* codes from
// jerror.h, or the literal 52.
QString jpegError(int code)
{
    return text(quiltora::texts::JpegError).arg(code);
}

// Stores the low 16 bits little-endian, overwriting bytes that must already exist; for example
// 0x1234 puts 0x34 at `at` and 0x12 at at + 1.
void put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8 & 0xff);
}

// Little-endian 32 bits, low half first: 0x11223344 becomes 44 33 22 11.
void put32(QByteArray &b, int at, quint32 v)
{
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

// A bitmap file: file header, info header of headerSize bytes (masks inside it from 52 bytes on,
// else right after it), the palette, then the pixel rows as given.
QByteArray bmp(int headerSize, int width, int height, int bits, quint32 compression,
               const QByteArray &palette, const QByteArray &pixels, const QByteArray &masks = {})
{
    // Zero-filled, so every field not set below, such as the image size and colours used, reads as
    // 0.
    QByteArray info(headerSize, '\0');
    put32(info, 0, quint32(headerSize));
    // The 12-byte core header holds 16-bit width and height and has no compression field; every
    // larger header holds 32-bit sizes and compression at byte 16. A negative height such as -2 is
    // stored as 0xfffffffe, which marks a top-down bitmap.
    if (headerSize == 12) {
        put16(info, 4, quint32(width));
        put16(info, 6, quint32(height));
        put16(info, 8, 1);
        put16(info, 10, quint32(bits));
    } else {
        put32(info, 4, quint32(width));
        put32(info, 8, quint32(height));
        put16(info, 12, 1);
        put16(info, 14, quint32(bits));
        put32(info, 16, compression);
    }
    QByteArray afterHeader = palette;
    // A header of 52 bytes or more (108 for V4, 124 for V5) takes the three masks at its byte 40;
    // a 40-byte header gets them right after it, ahead of the palette.
    if (headerSize >= 52 && !masks.isEmpty())
        info.replace(40, masks.size(), masks);
    else
        afterHeader.prepend(masks);
    // The 14-byte file header: "BM", the file size at byte 2 and the pixel data offset at byte 10,
    // with the bytes in between left zero.
    QByteArray file("BM" + QByteArray(12, '\0'));
    // With a 40-byte header, no palette and no masks the pixels start at 14 + 40 = 54; six 4-byte
    // palette entries move them to 78.
    const int offset = 14 + headerSize + int(afterHeader.size());
    put32(file, 2, quint32(offset + pixels.size()));
    put32(file, 10, quint32(offset));
    return file + info + afterHeader + pixels;
}

// Blanks in the digits are only for reading and are removed before decoding.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

// Blue, green, red, unused: red, green, blue, white, black, yellow at 0 to 5.
const QByteArray SixColours = hex("0000ff00 00ff0000 ff000000 ffffff00 00000000 00ffff00");
// The 3 x 2 picture every decode row shows: red green blue over white black yellow.
const QList<QRgb> Upright{Red, Green, Blue, White, Black, Yellow};
// Its rows as 24-bit data, bottom row first.
const QByteArray Rows24 = hex("ffffff 000000 00ffff 000000  0000ff 00ff00 ff0000 000000");

// Paints the four quarters in the given colours. Every size passed in is even, so the quarters
// cover the image exactly.
QImage quadrants(QSize size, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2, h = size.height() / 2;
    QPainter p(&image);
    p.fillRect(0, 0, w, h, QColor(topLeft));
    p.fillRect(w, 0, w, h, QColor(topRight));
    p.fillRect(0, h, w, h, QColor(bottomLeft));
    p.fillRect(w, h, w, h, QColor(bottomRight));
    return image;
}

// True when each channel differs by at most the tolerance; with 48, 200 against 240 passes and 200
// against 250 fails. This absorbs JPEG loss and scaling blur.
bool near(QRgb a, QRgb b, int tolerance = 48)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Row by row from the top, left to right, the same order as Upright and the expected lists.
QList<QRgb> pixelsOf(const QImage &image)
{
    QList<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out << image.pixel(x, y);
    return out;
}

// The inverse of pixelsOf; the list must hold whole rows, since the height is the count divided by
// the width.
QImage imageOf(int width, const QList<QRgb> &pixels)
{
    QImage image(width, int(pixels.size()) / width, QImage::Format_RGB32);
    for (int i = 0; i < pixels.size(); ++i)
        image.setPixel(i % width, i / width, pixels[i]);
    return image;
}

// Offset of the baseline frame header's marker in a JPEG made by makeJpeg.
// The baseline or the progressive frame header.
qsizetype frameAt(const QByteArray &jpeg)
{
    // Looks for the baseline marker first and falls back to the progressive one; -1 when neither
    // is present.
    const qsizetype baseline = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    return baseline >= 0 ? baseline : jpeg.indexOf(QByteArray("\xff\xc2", 2));
}

// Offsets count from the frame marker: 1 is its second byte (the process), 4 the sample precision,
// 5–6 the height and 7–8 the width. An empty array comes back when no frame header is found, which
// jpegFails rejects.
QByteArray withFrameBytes(QByteArray jpeg, int offset, const QByteArray &bytes)
{
    const qsizetype at = frameAt(jpeg);
    return at < 0 ? QByteArray() : jpeg.replace(at + offset, bytes.size(), bytes);
}

} // namespace

// Keeps one temporary folder for the whole run; every file a test writes goes into it under a new
// name.
class TestPicture : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts every file written, so no two tests share a path, even when rows reuse an extension.
    int files_ = 0;

    // The suffix decides which reader Picture::load picks, since kinds are chosen by extension. A
    // failed write stops the whole run, because every later check would be meaningless.
    QString put(const QString &suffix, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QString::number(++files_) + suffix);
        if (!writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Returns the message of a thrown quiltora::Exception, or an empty string when load returns
    // normally; any other exception passes through.
    static QString failureOf(const std::function<void()> &load)
    {
        try {
            load();
        } catch (const quiltora::Exception &e) {
            return e.message();
        }
        return {};
    }

private slots:
    // Stops early if the temporary folder could not be made, since put needs it.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Each row gives what pathExtension returns and which kind, if any, matches. Only the part
    // after the last dot of the last path component counts, case is ignored, and a trailing blank
    // stays in the extension and so matches nothing.
    void kindByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("kind"); // empty: none
        // `none` is an empty string and stands for "no kind".
        const QString bitmap = "bitmap", jpeg = "JPEG", none;
        QTest::newRow("bmp") << "/a.bmp"
                             << ".bmp" << bitmap;
        QTest::newRow("BMP") << "/a.BMP"
                             << ".BMP" << bitmap;
        QTest::newRow("Jpg") << "/a.Jpg"
                             << ".Jpg" << jpeg;
        QTest::newRow("JPEG") << "/a.JPEG"
                              << ".JPEG" << jpeg;
        QTest::newRow("mixed case") << "/home/u/photo.Jpeg"
                                    << ".Jpeg" << jpeg;
        QTest::newRow("capitals") << "/PHOTO.JPG"
                                  << ".JPG" << jpeg;
        QTest::newRow("jpe") << "/a.jpe"
                             << ".jpe" << none;
        QTest::newRow("png") << "/a.png"
                             << ".png" << none;
        QTest::newRow("last dot counts") << "/a.jpg.txt"
                                         << ".txt" << none;
        QTest::newRow("dot in a folder only") << "/trip.jpg/a"
                                              << "" << none;
        QTest::newRow("dotted folder, plain name") << "/v1.2/photo"
                                                   << "" << none;
        QTest::newRow("dotted folder, named file") << "/v1.2/photo.bmp"
                                                   << ".bmp" << bitmap;
        QTest::newRow("dot at the end") << "/photo."
                                        << "." << none;
        QTest::newRow("name that is an extension") << "/.jpg"
                                                   << ".jpg" << jpeg;
        QTest::newRow("no folder") << "a.jpeg"
                                   << ".jpeg" << jpeg;
        QTest::newRow("trailing blank") << "/a.bmp "
                                        << ".bmp " << none;
        QTest::newRow("empty") << ""
                               << "" << none;
    }
    // Checks the extension split and the kind lookup separately, so a row shows which of the two
    // went wrong.
    void kindByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QString, kind);
        QCOMPARE(quiltora::pathExtension(path), extension);
        const quiltora::PictureKind *found = quiltora::pictureKindOf(path);
        QCOMPARE(found ? found->name.toString() : QString(), kind);
    }

    // A format is one row of the table: each of its extensions, in either case, reads with its
    // reader, and no extension names two formats.
    void eachKindReadsWithItsOwnReader()
    {
        // Catches an extension listed under two kinds, which would make the lookup ambiguous.
        QSet<QString> seen;
        for (const quiltora::PictureKind &kind : quiltora::pictureKinds()) {
            QVERIFY(!kind.extensions.empty());
            for (const QStringView extension : kind.extensions) {
                // The table keeps extensions lower case with the leading dot; the upper-case
                // spelling is checked through the loop below.
                QVERIFY2(extension.startsWith(u'.') && extension == extension.toString().toLower(),
                         qPrintable(extension.toString()));
                QVERIFY2(!seen.contains(extension.toString()), qPrintable(extension.toString()));
                seen.insert(extension.toString());
                for (const QString &named : {extension.toString(), extension.toString().toUpper()}) {
                    // An empty file of a known kind loads without throwing, but holds no picture.
                    const Picture picture = Picture::load(put(named, {}), Cover);
                    QCOMPARE(picture.kind(), &kind);
                    QVERIFY(picture.isEmpty());
                    // no format reads these two bytes; each reader refuses them in its own words
                    const QString junk = put(named, "xx");
                    // The reader is called directly and then through Picture::load; equal messages
                    // show that load dispatched to this kind's reader.
                    const QString own =
                        failureOf([&] { kind.read(quiltora::pictureio::ReadOnlyFile(junk), Cover); });
                    QVERIFY(!own.isEmpty());
                    QCOMPARE(failureOf([&] { Picture::load(junk, Cover); }), own);
                }
            }
        }
        // An extension that no kind lists is refused, with the path in the message.
        const QString other = put(".gif", {});
        QCOMPARE(failureOf([&] { Picture::load(other, Cover); }),
                 text(quiltora::texts::UnknownPictureExtension).arg(other));
    }

    // Every row is 3 x 2 and rows are padded to 4 bytes. In the 1-bit row, index 0 is red and
    // index 1 is blue; the bottom row 0x20 gives bits 001 (red, red, blue) and the top row 0xa0
    // gives 101 (blue, red, blue).
    void bitmapDecodes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QRgb>>("pixels");
        const QByteArray twoColours = hex("0000ff00 ff000000");
        QTest::newRow("1 bit") << bmp(40, 3, 2, 1, 0, twoColours, hex("20000000 a0000000"))
                               << QList<QRgb>{Blue, Red, Blue, Red, Red, Blue};
        // Four bits a pixel: the bottom row's nibbles 3, 4, 5 are white, black, yellow, and the
        // top row's 0, 1, 2 are red, green, blue.
        QTest::newRow("4 bit") << bmp(40, 3, 2, 4, 0, SixColours, hex("34500000 01200000")) << Upright;
        QTest::newRow("8 bit") << bmp(40, 3, 2, 8, 0, SixColours, hex("03040500 00010200")) << Upright;
        // Five bits a channel with no masks: 0x7fff is white, 0x7fe0 yellow, 0x7c00 red, 0x03e0
        // green and 0x001f blue.
        QTest::newRow("16 bit 555") << bmp(40, 3, 2, 16, 0, {}, hex("ff7f0000e07f0000 007ce0031f000000"))
                                    << Upright;
        // Compression 3 reads the pixels through the red, green and blue masks f800, 07e0, 001f,
        // here stored after a 40-byte header.
        QTest::newRow("16 bit 565 masks")
            << bmp(40, 3, 2, 16, 3, {}, hex("ffff0000e0ff0000 00f8e0071f000000"),
                   hex("00f80000 e0070000 1f000000"))
            << Upright;
        QTest::newRow("16 bit 565 masks in V4 header")
            << bmp(108, 3, 2, 16, 3, {}, hex("ffff0000e0ff0000 00f8e0071f000000"),
                   hex("00f80000 e0070000 1f000000"))
            << Upright;
        QTest::newRow("24 bit bottom-up") << bmp(40, 3, 2, 24, 0, {}, Rows24) << Upright;
        // A negative height stores the top row first, so the two 12-byte rows of Rows24 are
        // swapped.
        QTest::newRow("24 bit top-down")
            << bmp(40, 3, -2, 24, 0, {}, Rows24.mid(12) + Rows24.left(12)) << Upright;
        // The file may end without the last row's padding.
        QTest::newRow("24 bit, last row without padding")
            << bmp(40, 3, 2, 24, 0, {}, Rows24.chopped(3)) << Upright;
        QTest::newRow("24 bit core header") << bmp(12, 3, 2, 24, 0, {}, Rows24) << Upright;
        // The core header's palette has 3 bytes an entry instead of 4.
        QTest::newRow("8 bit core header, 3-byte palette")
            << bmp(12, 3, 2, 8, 0, hex("0000ff 00ff00 ff0000 ffffff 000000 00ffff"), hex("03040500 00010200"))
            << Upright;
        QTest::newRow("32 bit") << bmp(40, 3, 2, 32, 0, {},
                                       hex("ffffff00 00000000 00ffff00 0000ff00 00ff0000 ff000000"))
                                << Upright;
        QTest::newRow("32 bit V5 header")
            << bmp(124, 3, 2, 32, 0, {}, hex("ffffff00 00000000 00ffff00 0000ff00 00ff0000 ff000000"))
            << Upright;
        // The masks read little-endian give red 0x000000ff, green 0x0000ff00 and blue 0x00ff0000,
        // so the pixel ffff0000 (0x0000ffff) is yellow.
        QTest::newRow("32 bit masks")
            << bmp(40, 3, 2, 32, 3, {}, hex("ffffff00 00000000 ffff0000 ff000000 00ff0000 0000ff00"),
                   hex("ff000000 00ff0000 0000ff00"))
            << Upright;
        // every channel mask 32 bits wide: its top value is 255, not a wrapped product
        QTest::newRow("32 bit masks of all 32 bits")
            << bmp(40, 3, 2, 32, 3, {}, hex("ffffffff 00000000 00000080 ffffffff 00000000 00000080"),
                   hex("ffffffff ffffffff ffffffff"))
            << QList<QRgb>{White, Black, qRgb(127, 127, 127), White, Black, qRgb(127, 127, 127)};
        // RLE8 codes: 00 03 is a literal run of three indices padded to an even length, 00 00 ends
        // a line, 01 nn is one pixel of index nn, and 00 01 ends the bitmap.
        QTest::newRow("RLE8") << bmp(40, 3, 2, 8, 1, SixColours,
                                     hex("0003 030405 00 0000 0100 0101 0102 0001"))
                              << Upright;
        // RLE4: 02 12 is two pixels alternating between nibbles 1 and 2, green then blue.
        QTest::newRow("RLE4") << bmp(40, 3, 2, 4, 2, SixColours, hex("0003 3450 0000 0100 0212 0001"))
                              << Upright;
        // A run of five on a 3-wide row fills that row and drops the rest instead of wrapping onto
        // the next row.
        QTest::newRow("RLE8 run longer than the row")
            << bmp(40, 3, 2, 8, 1, SixColours, hex("0003 030405 00 0000 0500 0001"))
            << QList<QRgb>{Red, Red, Red, White, Black, Yellow};
        // 00 02 01 00 moves one pixel right; the pixel it skips stays black, not a palette colour.
        QTest::newRow("RLE8 delta leaves black")
            << bmp(40, 3, 2, 8, 1, SixColours, hex("0103 00020100 0105 0000 0300 0001"))
            << QList<QRgb>{Red, Red, Red, White, Black, Yellow};
    }
    // Drawing at the stored 3 x 2 size maps each pixel straight through, so the comparison is
    // exact.
    void bitmapDecodes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QRgb>, pixels);
        const Picture picture = Picture::load(put(".bmp", file), Cover);
        QCOMPARE(kindName(picture), u"bitmap");
        QCOMPARE(picture.size(), QSize(3, 2));
        QCOMPARE(pixelsOf(picture.rendered(QSize(3, 2))), pixels);
    }

    // Data cut short must give the stream read error; data present but wrong must give the
    // invalid-bitmap error.
    void bitmapFails_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QString cutShort = text(quiltora::texts::StreamReadError);
        const QString invalid = text(quiltora::texts::InvalidBitmap);
        const QByteArray good = bmp(40, 3, 2, 24, 0, {}, Rows24);
        // The first 54 bytes hold exactly the file header and a 40-byte info header, with no
        // pixels.
        QByteArray header = good.left(54);

        QTest::newRow("10 bytes") << good.left(10) << cutShort;
        QTest::newRow("not BM") << QByteArray("XX" + good.mid(2)) << invalid;
        QTest::newRow("JPEG data") << makeJpeg(quadrants(QSize(16, 16), Red, Green, Blue, Yellow)) << invalid;
        QTest::newRow("info header cut short") << good.left(30) << cutShort;
        QTest::newRow("pixel data cut short") << good.chopped(4) << cutShort;
        QTest::newRow("no pixel data at all") << header << cutShort;
        // 64 bytes stop 10 bytes into the 24-byte palette.
        QTest::newRow("palette cut short") << bmp(40, 3, 2, 8, 0, SixColours, {}).left(64) << cutShort;
        // 64 is not one of the header sizes the reader knows.
        QTest::newRow("unknown header size") << bmp(64, 3, 2, 24, 0, {}, Rows24) << invalid;
        QTest::newRow("7 bits a pixel") << bmp(40, 3, 2, 7, 0, {}, Rows24) << invalid;
        QTest::newRow("zero width") << bmp(40, 0, 2, 24, 0, {}, Rows24) << invalid;
        QTest::newRow("zero height") << bmp(40, 3, 0, 24, 0, {}, Rows24) << invalid;
        // Compression 5 is refused, as is RLE on a depth it does not fit or in a top-down bitmap.
        QTest::newRow("embedded PNG") << bmp(40, 3, 2, 24, 5, {}, Rows24) << invalid;
        QTest::newRow("RLE8 on 24 bits") << bmp(40, 3, 2, 24, 1, {}, Rows24) << invalid;
        QTest::newRow("RLE top-down")
            << bmp(40, 3, -2, 8, 1, SixColours, hex("0003 030405 00 0001")) << invalid;
        QByteArray insideHeader = good;
        // A pixel offset of 20 points inside the 54 bytes of headers.
        put32(insideHeader, 10, 20);
        QTest::newRow("pixel data inside the header") << insideHeader << invalid;
        // No pixel data follows, so the size has to be refused from the header alone, before any
        // rows are read.
        QTest::newRow("65500 x 65500, header only")
            << bmp(40, 65500, 65500, 24, 0, {}, {}) << text(quiltora::texts::PictureTooLarge).arg(250);
    }
    void bitmapFails()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString path = put(".bmp", file);
        QCOMPARE(failureOf([&] { Picture::load(path, Cover); }), message);
    }

    void zeroLengthIsEmpty_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::newRow("bmp") << false;
        QTest::newRow("jpg") << true;
    }
    // A zero-byte file is an empty picture, not a failure, and draws as a null image.
    void zeroLengthIsEmpty()
    {
        QFETCH(bool, jpeg);
        const QString path = put(jpeg ? ".jpg" : ".bmp", {});
        const Picture picture = Picture::load(path, Cover);
        QCOMPARE(kindName(picture), jpeg ? u"JPEG" : u"bitmap");
        QVERIFY(picture.isEmpty());
        QVERIFY(picture.rendered(QSize(320, 240)).isNull());
    }

    void notARegularFile_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<QString>("node");
        for (const bool jpeg : {false, true}) {
            const char *kind = jpeg ? "jpeg" : "bitmap";
            QTest::addRow("%s, folder", kind) << jpeg << "folder";
            QTest::addRow("%s, FIFO with no writer", kind) << jpeg << "fifo";
            QTest::addRow("%s, missing", kind) << jpeg << "missing";
        }
    }
    // Each node gets a fresh path; a FIFO with no writer would keep a blocking open waiting, so
    // this row passes only if the load returns with the stream read error instead. The "missing"
    // row creates nothing.
    void notARegularFile()
    {
        QFETCH(bool, jpeg);
        QFETCH(QString, node);
        const QString path = dir_.filePath(QString::number(++files_) + (jpeg ? ".jpg" : ".bmp"));
        if (node == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (node == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QString message = failureOf([&] { Picture::load(path, Cover); });
        QCOMPARE(message, text(quiltora::texts::StreamReadError));
    }

    // An 8-bit row of 2000 bytes is a multiple of 4, so the rows need no padding.
    void bitmapReducedAsRead()
    {
        // 2000 x 1000, 8 bits: left half red, right half blue, the bottom tenth green
        const int w = 2000, h = 1000;
        QByteArray rows;
        rows.reserve(w * h);
        for (int r = 0; r < h; ++r) {
            // Rows are stored bottom first, so the file's row r is picture row h - 1 - r, and rows
            // 900 to 999 are the green tenth.
            const int y = h - 1 - r;
            for (int x = 0; x < w; ++x)
                rows.append(char(y >= 900 ? 1 : x < w / 2 ? 0 : 2));
        }
        const Picture picture =
            Picture::load(put(".bmp", bmp(40, w, h, 8, 0, SixColours.left(12), rows)), Cover);
        QCOMPARE(picture.size(), QSize(w, h));
        // The kept size is smaller than the stored one but still at least the tile side, so
        // reduction happened while reading.
        const QSize kept = picture.decodedSize();
        QVERIFY2(kept.width() >= 320 && kept.height() >= 320, qPrintable(QTest::toString(kept)));
        QVERIFY2(kept.width() < w && kept.height() < h, qPrintable(QTest::toString(kept)));
        // In a 320 x 240 drawing, x 10 and 310 fall in the red and blue halves, and y 235 falls in
        // the bottom tenth, which starts at 216.
        const QImage drawn = picture.rendered(QSize(320, 240));
        QCOMPARE(drawn.pixel(10, 120), Red);
        QCOMPARE(drawn.pixel(310, 120), Blue);
        QCOMPARE(drawn.pixel(160, 235), Green);
    }

    void jpegFails_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray good = makeJpeg(quadrants(QSize(16, 16), Red, Green, Blue, Yellow));
        QTest::newRow("bitmap data") << bmp(40, 3, 2, 24, 0, {}, Rows24) << jpegError(52);
        QTest::newRow("one byte") << QByteArray("\xff", 1) << jpegError(52);
        QTest::newRow("start marker, then the end")
            << QByteArray("\xff\xd8\xff\xd9", 4) << jpegError(JERR_NO_IMAGE);
        // Cut just before the frame header, the data never reaches a picture.
        QTest::newRow("cut before the frame") << good.left(frameAt(good)) << jpegError(JERR_NO_IMAGE);
        QTest::newRow("lossless process")
            << withFrameBytes(good, 1, "\xc3") << jpegError(JERR_SOF_UNSUPPORTED);
        QTest::newRow("12-bit samples") << withFrameBytes(good, 4, "\x0c") << jpegError(JERR_BAD_PRECISION);
        QTest::newRow("zero width") << withFrameBytes(good, 7, QByteArray(2, '\0'))
                                    << jpegError(JERR_EMPTY_IMAGE);
        // Height and width both become 0xffdc, that is 65500.
        QTest::newRow("65500 x 65500")
            << withFrameBytes(good, 5, "\xff\xdc\xff\xdc") << text(quiltora::texts::PictureTooLarge).arg(250);
        const QByteArray progressive = encodeJpegReference(quadrants(QSize(16, 16), Red, Green, Blue, Yellow),
                                                           90, JpegDeviation::Progressive);
        // 0x3a98 is 15000 high and 0x3e80 16000 wide. A progressive picture meets a different size
        // limit than a baseline one, as the two messages show.
        QTest::newRow("progressive, 16000 x 15000") << withFrameBytes(progressive, 5, "\x3a\x98\x3e\x80")
                                                    << text(quiltora::texts::PictureTooLarge).arg(50);
    }
    void jpegFails()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        // Guards the rows built with withFrameBytes, which give an empty array when no frame
        // header was found.
        QVERIFY(!file.isEmpty());
        const QString path = put(".jpg", file);
        QCOMPARE(failureOf([&] { Picture::load(path, Cover); }), message);
    }

    void jpegTooLargeToRead()
    {
        const QString path = put(".jpg", QByteArray("\xff\xd8", 2));
        // qint64(3) << 30 is 3,221,225,472 bytes; the file size alone must be refused, before the
        // data is read.
        QVERIFY(QFile::resize(path, qint64(3) << 30)); // sparse: nothing is written
        QCOMPARE(failureOf([&] { Picture::load(path, Cover); }),
                 text(quiltora::texts::PictureFileTooLarge).arg(256));
    }

    void jpegDraws_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<bool>("damaged");
        const QImage picture = quadrants(QSize(64, 64), Red, Green, Blue, Yellow);
        const QByteArray good = makeJpeg(picture);
        QImage grey(64, 64, QImage::Format_Grayscale8);
        grey.fill(200);
        QTest::newRow("whole") << good << Red << false;
        QTest::newRow("progressive") << encodeJpegReference(picture, 90, JpegDeviation::Progressive) << Red
                                     << false;
        QTest::newRow("grey") << makeJpeg(grey) << qRgb(200, 200, 200) << false;
        QTest::newRow("Adobe CMYK") << makeCmykJpeg(QSize(64, 64), {255, 0, 0, 255}) << Red << false;
        // The start-of-scan marker; the entropy-coded data follows it.
        const qsizetype scan = good.indexOf(QByteArray("\xff\xda", 2));
        // 40 bytes into the scan the top rows are decoded, so the top left is still red but the
        // picture is marked damaged.
        QTest::newRow("cut inside the picture data") << good.left(scan + 40) << Red << true;
        QByteArray garbled = good;
        // Everything from 60 bytes into the scan up to the last two bytes, the end marker, is
        // overwritten.
        for (qsizetype i = scan + 60; i < garbled.size() - 2; ++i)
            garbled[i] = char(0xa5);
        QTest::newRow("garbled picture data") << garbled << Red << true;
    }
    // Grey, CMYK and RGB sources all come out as RGB32 at the requested size; the pixel at (2, 2)
    // lies in the top-left quarter.
    void jpegDraws()
    {
        QFETCH(QByteArray, file);
        QFETCH(QRgb, topLeft);
        QFETCH(bool, damaged);
        const Picture picture = Picture::load(put(".jpg", file), Cover);
        QCOMPARE(picture.size(), QSize(64, 64));
        const QImage drawn = picture.rendered(QSize(32, 32));
        QCOMPARE(drawn.size(), QSize(32, 32));
        QCOMPARE(drawn.format(), QImage::Format_RGB32);
        QVERIFY2(near(drawn.pixel(2, 2), topLeft), qPrintable(QString::number(drawn.pixel(2, 2), 16)));
        QCOMPARE(picture.damaged(), damaged);
    }

    // Each file is loaded twice: one copy is decoded by decodeTogether, the other later, on its
    // own, when drawn.
    void decodedTogetherAsOneByOne()
    {
        const QImage colours = quadrants(QSize(640, 480), Red, Green, Blue, Yellow);
        const QByteArray good = makeJpeg(colours);
        const qsizetype scan = good.indexOf(QByteArray("\xff\xda", 2));
        const QList<QByteArray> files{good, encodeJpegReference(colours, 90, JpegDeviation::Progressive),
                                      good.left(scan + 200),
                                      makeJpeg(quadrants(QSize(480, 640), Blue, Red, Yellow, Green))};
        QList<Picture> together, alone;
        for (const QByteArray &file : files) {
            const QString path = put(".jpg", file);
            together << Picture::load(path, Cover);
            alone << Picture::load(path, Cover);
        }
        const Picture bitmap =
            Picture::load(put(".bmp", bmp(40, 8, 8, 24, 0, {}, QByteArray(8 * 24, '\x40'))), Cover);
        // the same picture twice, and one with nothing to decode
        Picture::decodeTogether(together + QList<Picture>{together[0], bitmap});
        for (qsizetype i = 0; i < files.size(); ++i) {
            // The lone copies still need decoding, which shows that loading a JPEG reads only its
            // header.
            QVERIFY(!together[i].needsDecode());
            QVERIFY(alone[i].needsDecode());
            QCOMPARE(together[i].rendered({320, 240}), alone[i].rendered({320, 240}));
            QCOMPARE(together[i].damaged(), alone[i].damaged());
        }
        // The file cut 200 bytes into the scan must be damaged whichever way it is decoded.
        QVERIFY(together[2].damaged());
    }

    void manyEmptyScansAreCutShort()
    {
        // 1 MB announcing 7000 x 7000: read whole, each scan would go over 765,625 blocks
        const QByteArray file = makeManyScanJpeg({7000, 7000}, 100000);
        QVERIFY(file.size() > 1000000);
        const QString path = put(".jpg", file);
        const Picture picture = Picture::load(path, Cover);
        // The size comes from the header, read at load without going through the scans.
        QCOMPARE(picture.size(), QSize(7000, 7000));

        // not a measure of speed: without a bound this takes minutes
        const Watchdog watchdog(120);
        // decodeJpeg is called directly, at the scale the tile needs, so the number of scans it
        // got through can be checked.
        const quiltora::pictureio::JpegContent content = quiltora::pictureio::decodeJpeg(
            quiltora::pictureio::ReadOnlyFile(path),
            quiltora::pictureio::jpegScaleEighths({7000, 7000}, Cover), {7000, 7000});
        QVERIFY(content.damaged);
        // Fewer than 100 of the 100000 scans were read before decoding stopped.
        QVERIFY2(content.scans < 100, qPrintable(QString::number(content.scans)));
        // drawn as far as it got, like damaged data
        const QImage drawn = picture.rendered(QSize(320, 240));
        QVERIFY(!drawn.isNull());
        QVERIFY(picture.damaged());
    }

    void rewrittenBeforeTheFirstDraw_data()
    {
        QTest::addColumn<QByteArray>("rewritten");
        QByteArray baseline = makeJpeg(QImage(16, 16, QImage::Format_RGB32));
        const qsizetype sof = baseline.indexOf(QByteArray("\xff\xc0", 2));
        // 20000 x 13000 in the frame header: 260 megapixels
        baseline.replace(sof + 5, 4, QByteArray("\x32\xc8\x4e\x20", 4));
        QTest::newRow("past the limit of every JPEG") << baseline;
        QTest::newRow("progressive past its own limit") << makeManyScanJpeg({8000, 8000}, 0);
        // A JPEG that is valid and within the limits, but of another size than the one read at
        // load.
        QTest::newRow("another size within the limits") << makeJpeg(QImage(3000, 2000, QImage::Format_RGB32));
    }
    // The load reads the header only; the data is decoded at the first draw. After the rewrite,
    // every row, including the valid JPEG of another size, must give a null drawing, a damaged
    // picture and an empty decoded size.
    void rewrittenBeforeTheFirstDraw()
    {
        QFETCH(QByteArray, rewritten);
        const QString path = put(".jpg", makeJpeg(QImage(100, 100, QImage::Format_RGB32)));
        const Picture picture = Picture::load(path, Cover);
        QCOMPARE(picture.size(), QSize(100, 100));
        // rewritten in place by another program: the same file, other bytes
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(rewritten), rewritten.size());
        file.close();
        QVERIFY(picture.rendered(QSize(320, 240)).isNull());
        QVERIFY(picture.damaged());
        QCOMPARE(picture.decodedSize(), QSize());
    }

    void costlyArithmeticDecodeIsCutShort()
    {
        // 2.3 MB within the bounds on scans and visits; decoded whole it takes seconds
        const QByteArray file = makeCostlyArithmeticJpeg({7000, 7000});
        QVERIFY(file.size() > 2000000 && file.size() < 3000000);
        // Arithmetic coding is the costly part; the size is still read from the header without
        // decoding.
        const Picture picture = Picture::load(put(".jpg", file), Cover);
        QCOMPARE(picture.size(), QSize(7000, 7000));
        // drawn as far as it got, like damaged data
        QVERIFY(!picture.rendered(QSize(320, 240)).isNull());
        QVERIFY(picture.damaged());
    }

    void decodesAtOnceShareTheirMemory()
    {
        // six progressive pictures whose coefficients take about 150 MB each, decoded on six threads
        QList<Picture> pictures;
        for (int i = 0; i < 6; ++i)
            pictures << Picture::load(put(".jpg", makeManyScanJpeg({7000, 7000}, 0)), Cover);
        // in a child of its own, so that its peak is the decodes' alone
        const pid_t child = ::fork();
        if (child == 0) {
            // The second field of /proc/self/statm is resident pages; multiplied by the page size
            // in KB it gives KB.
            const auto residentKb = [] {
                std::FILE *status = std::fopen("/proc/self/statm", "r");
                long pages = 0, resident = 0;
                if (!status || std::fscanf(status, "%ld %ld", &pages, &resident) != 2)
                    ::_exit(2);
                std::fclose(status);
                return resident * (::sysconf(_SC_PAGESIZE) / 1024);
            };
            const long before = residentKb();
            std::vector<std::thread> threads;
            for (const Picture &picture : std::as_const(pictures))
                threads.emplace_back([picture] { picture.decodedSize(); });
            for (std::thread &thread : threads)
                thread.join();
            // On Linux ru_maxrss is the peak resident size in KB, so its growth over `before`,
            // divided by 1024, is in MB.
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            for (const Picture &picture : std::as_const(pictures))
                if (picture.decodedSize().isEmpty())
                    ::_exit(3);
            const long grownMb = (usage.ru_maxrss - before) / 1024;
            std::fprintf(stderr, "decodes at once grew the process by %ld MB\n", grownMb);
            // AddressSanitizer holds freed blocks back and pads every block, so its figure is its own
            ::_exit(AddressSanitizerOn || grownMb <= 320 + 40 ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        // The parent waits for the child and passes only on a normal exit with code 0.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void jpegDrawnUpright_data()
    {
        QTest::addColumn<int>("orientation"); // 0: no Exif marker
        QTest::addColumn<QSize>("stored");
        // the upright picture's corner colours as they lie in the file: top left, top right,
        // bottom left, bottom right
        QTest::addColumn<QList<QRgb>>("corners");
        const QSize wide(32, 16), tall(16, 32);
        // Each row stores the corners so that, after the orientation is applied, the picture reads
        // red, green, blue, yellow. Orientations 5 to 8 swap the axes, so those store a 16 x 32
        // picture.
        QTest::newRow("no orientation") << 0 << wide << QList<QRgb>{Red, Green, Blue, Yellow};
        QTest::newRow("1 normal") << 1 << wide << QList<QRgb>{Red, Green, Blue, Yellow};
        QTest::newRow("2 mirrored across") << 2 << wide << QList<QRgb>{Green, Red, Yellow, Blue};
        QTest::newRow("3 turned half") << 3 << wide << QList<QRgb>{Yellow, Blue, Green, Red};
        QTest::newRow("4 mirrored down") << 4 << wide << QList<QRgb>{Blue, Yellow, Red, Green};
        QTest::newRow("5 transposed") << 5 << tall << QList<QRgb>{Red, Blue, Green, Yellow};
        QTest::newRow("6 needs a quarter clockwise") << 6 << tall << QList<QRgb>{Green, Yellow, Red, Blue};
        QTest::newRow("7 transversed") << 7 << tall << QList<QRgb>{Yellow, Green, Blue, Red};
        QTest::newRow("8 needs a quarter anticlockwise")
            << 8 << tall << QList<QRgb>{Blue, Red, Yellow, Green};
    }
    void jpegDrawnUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        QFETCH(QList<QRgb>, corners);
        // odd values in little-endian, so both byte orders are read
        const ExifByteOrder order = orientation % 2 ? ExifByteOrder::LittleEndian : ExifByteOrder::BigEndian;
        const QByteArray file = makeJpeg(quadrants(stored, corners[0], corners[1], corners[2], corners[3]),
                                         95, orientation ? std::optional(orientation) : std::nullopt, order);
        const Picture picture = Picture::load(put(".jpg", file), Cover);
        // The size reported is the upright one, 32 x 16, even when the file stores 16 x 32.
        QCOMPARE(picture.size(), QSize(32, 16));
        const QImage drawn = picture.rendered(QSize(64, 32));
        // The centres of the four quarters of the 64 x 32 drawing.
        const QList<QPoint> centres{{16, 8}, {48, 8}, {16, 24}, {48, 24}};
        const QList<QRgb> upright{Red, Green, Blue, Yellow};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(drawn.pixel(centres[i]), upright[i]),
                     qPrintable(QStringLiteral("corner %1: %2").arg(i).arg(drawn.pixel(centres[i]), 0, 16)));
    }

    void largeJpegDecodedScaledDown()
    {
        QImage photo(4000, 3000, QImage::Format_RGB888);
        photo.fill(QColor(Blue));
        const Picture picture = Picture::load(put(".jpg", makeJpeg(photo, 75)), Cover);
        QCOMPARE(picture.size(), QSize(4000, 3000));
        // 4000 x 3000 is kept between the tile side and the stored size, as with the large bitmap.
        const QSize kept = picture.decodedSize();
        QVERIFY2(kept.width() >= 320 && kept.height() >= 320, qPrintable(QTest::toString(kept)));
        QVERIFY2(kept.width() < 4000 && kept.height() < 3000, qPrintable(QTest::toString(kept)));
        // Drawn at 240 x 320, a shape unlike the stored one, the centre is still blue.
        QVERIFY(near(picture.rendered(QSize(240, 320)).pixel(120, 160), Blue));
    }

    void repeatedDrawIsKept()
    {
        const Picture picture = Picture::load(put(".bmp", bmp(40, 3, 2, 24, 0, {}, Rows24)), Cover);
        const QImage first = picture.rendered(QSize(320, 240));
        // The same cache key shows the drawing at this size is kept and handed back, not drawn
        // again.
        QCOMPARE(picture.rendered(QSize(320, 240)).cacheKey(), first.cacheKey());
        const Picture copy = picture;
        // A copy can draw at another size, and the original still draws correctly afterwards.
        QCOMPARE(copy.rendered(QSize(240, 320)).size(), QSize(240, 320));
        QCOMPARE(pixelsOf(picture.rendered(QSize(3, 2))), Upright);
    }

    void exifOrientation_data()
    {
        QTest::addColumn<QByteArray>("app1");
        QTest::addColumn<int>("orientation");
        // In the payload, byte 0 holds "Exif", 6 the byte order, 8 the TIFF mark, 10 the directory
        // offset, 14 the entry count, 16 the tag, 18 the type and 24 the value.
        const QByteArray big = exifOrientationPayload(6, ExifByteOrder::BigEndian);
        const auto changed = [&](int at, const QByteArray &bytes) {
            return QByteArray(big).replace(at, bytes.size(), bytes);
        };
        QTest::newRow("big-endian") << big << 6;
        QTest::newRow("little-endian") << exifOrientationPayload(8, ExifByteOrder::LittleEndian) << 8;
        // Every malformed payload gives 1, the normal orientation.
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("not Exif") << changed(0, "Exit") << 1;
        QTest::newRow("unknown byte order") << changed(6, "MI") << 1;
        QTest::newRow("not TIFF") << changed(8, QByteArray("\0\x2b", 2)) << 1;
        QTest::newRow("directory past the end") << changed(10, "\x7f\xff\xff\xff") << 1;
        QTest::newRow("directory cut short") << big.left(16) << 1;
        QTest::newRow("entry cut short") << big.left(24) << 1;
        // A count larger than the data still reads the entries that are present.
        QTest::newRow("entry count beyond the data") << changed(14, "\xff\xff") << 6;
        QTest::newRow("other tag") << changed(16, "\x01\x10") << 1;
        QTest::newRow("LONG instead of SHORT") << changed(18, QByteArray("\0\x04", 2)) << 1;
        // Only values 1 to 8 are orientations; 0 and 9 fall back to 1.
        QTest::newRow("value 0") << changed(24, QByteArray("\0\0", 2)) << 1;
        QTest::newRow("value 9") << changed(24, QByteArray("\0\x09", 2)) << 1;
    }
    void exifOrientation()
    {
        QFETCH(QByteArray, app1);
        QFETCH(int, orientation);
        QCOMPARE(quiltora::exifOrientation(app1), orientation);
    }

    void smallestCovering_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("coverSide");
        QTest::addColumn<QSize>("covering");
        // Each side is the smaller of the stored side and the tile side, and never below 1: 8000 x
        // 200 gives 320 x 200, and a tile side of 0 gives 1 x 1.
        QTest::newRow("photo") << QSize(4000, 3000) << 320 << QSize(320, 320);
        QTest::newRow("narrow panorama") << QSize(8000, 200) << 320 << QSize(320, 200);
        QTest::newRow("smaller than a tile") << QSize(100, 50) << 320 << QSize(100, 50);
        QTest::newRow("tile-sized") << QSize(320, 240) << 320 << QSize(320, 240);
        QTest::newRow("another tile") << QSize(4000, 3000) << 1000 << QSize(1000, 1000);
        QTest::newRow("no tile at all") << QSize(4000, 3000) << 0 << QSize(1, 1);
    }
    void smallestCovering()
    {
        QFETCH(QSize, stored);
        QFETCH(int, coverSide);
        QFETCH(QSize, covering);
        QCOMPARE(quiltora::smallestCovering(stored, coverSide), covering);
    }

    // Each reader reduces as far as its own steps go towards what the caller's tile needs: a
    // bitmap by whole steps, a JPEG by libjpeg's eighths.
    void keptAsLargeAsTheTileNeeds_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("coverSide");
        QTest::addColumn<QSize>("kept");
        // A bitmap side is divided by the largest whole step that still leaves at least the tile
        // side, rounding up: 2000 / 6 is 333.3, which becomes 334, while 2000 / 7 is 285.7, too
        // small. 1000 / 3 gives 334 the same way.
        QTest::newRow("bitmap, steps of 6 and 3") << ".bmp" << QSize(2000, 1000) << 320 << QSize(334, 334);
        QTest::newRow("bitmap, a smaller tile") << ".bmp" << QSize(2000, 1000) << 160 << QSize(167, 167);
        // 639 / 2 is 319.5, under 320, so the width stays whole, while 700 / 2 gives 350.
        QTest::newRow("bitmap, no whole step fits") << ".bmp" << QSize(639, 700) << 320 << QSize(639, 350);
        QTest::newRow("bitmap, smaller than a tile") << ".bmp" << QSize(300, 200) << 320 << QSize(300, 200);
        // A JPEG is reduced to the fewest eighths that keep both sides at least the tile side:
        // 4000 x 3000 at 1/8 is 500 x 375.
        QTest::newRow("JPEG, an eighth") << ".jpg" << QSize(4000, 3000) << 320 << QSize(500, 375);
        // At 2/8 the height would be 750, under 1000, so 3/8 gives 1500 x 1125.
        QTest::newRow("JPEG, a larger tile") << ".jpg" << QSize(4000, 3000) << 1000 << QSize(1500, 1125);
        // 5/8 would be 400 x 300, under 320 high, so 6/8 gives 480 x 360.
        QTest::newRow("JPEG, six eighths") << ".jpg" << QSize(640, 480) << 320 << QSize(480, 360);
        QTest::newRow("JPEG, tile-sized") << ".jpg" << QSize(320, 240) << 320 << QSize(320, 240);
    }
    void keptAsLargeAsTheTileNeeds()
    {
        QFETCH(QString, extension);
        QFETCH(QSize, stored);
        QFETCH(int, coverSide);
        QFETCH(QSize, kept);
        QByteArray file;
        if (extension == ".bmp") {
            // 8-bit rows are padded to 4 bytes: 639 wide needs 640.
            const qint64 stride = (stored.width() + 3) / 4 * 4;
            file = bmp(40, stored.width(), stored.height(), 8, 0, SixColours,
                       QByteArray(stride * stored.height(), '\1'));
        } else {
            QImage photo(stored, QImage::Format_RGB888);
            photo.fill(QColor(Green));
            file = makeJpeg(photo, 75);
        }
        // readPictureHere takes the tile side directly, where Picture::load elsewhere always uses
        // Cover.
        const quiltora::PictureRead read =
            quiltora::readPictureHere({.path = put(extension, file), .coverSide = coverSide});
        const Picture picture = read.takePicture();
        QCOMPARE(picture.size(), stored);
        QCOMPARE(picture.decodedSize(), kept);
        QVERIFY(near(picture.rendered(QSize(32, 24)).pixel(16, 12), Green));
    }

    void jpegScale_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("coverSide");
        QTest::addColumn<int>("eighths");
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << 320 << 1;
        QTest::newRow("3000 x 4000") << QSize(3000, 4000) << 320 << 1;
        // 1/8 of 2560 x 1920 is 320 x 240, under 320 high, so 2/8 is needed.
        QTest::newRow("2560 x 1920") << QSize(2560, 1920) << 320 << 2;
        QTest::newRow("640 x 480") << QSize(640, 480) << 320 << 6;
        // 2553 / 8 is 319.125, rounded up to 320, so one eighth covers; 2552 / 8 is exactly 319,
        // so two eighths are needed.
        QTest::newRow("a side rounded up to 320") << QSize(2553, 2553) << 320 << 1;
        QTest::newRow("a side rounded up to 319") << QSize(2552, 2552) << 320 << 2;
        QTest::newRow("tile-sized") << QSize(320, 240) << 320 << 8;
        // The 200-pixel side is already under the tile side, so nothing can be dropped and the
        // scale stays at 8/8.
        QTest::newRow("narrow panorama") << QSize(8000, 200) << 320 << 8;
        // 2/8 gives 640 x 480, under 640 high, so 3/8 gives 960 x 720.
        QTest::newRow("2560 x 1920, a larger tile") << QSize(2560, 1920) << 640 << 3;
    }
    void jpegScale()
    {
        QFETCH(QSize, stored);
        QFETCH(int, coverSide);
        QFETCH(int, eighths);
        QCOMPARE(quiltora::pictureio::jpegScaleEighths(stored, coverSide), eighths);
    }

    void stretch_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<QList<QRgb>>("source");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QList<QRgb>>("expected");
        const QRgb a = Red, b = Green, c = Blue, d = White, e = Black, f = Yellow;
        // Nearest neighbour picks source column x * sourceWidth / targetWidth: for 2 to 5 that is
        // 0, 0, 0, 1, 1, and for 4 to 2 it is 0, 2.
        QTest::newRow("same size") << 3 << QList<QRgb>{a, b, c} << 1 << QSize(3, 1) << QList<QRgb>{a, b, c};
        QTest::newRow("columns repeated")
            << 2 << QList<QRgb>{a, b} << 1 << QSize(5, 1) << QList<QRgb>{a, a, a, b, b};
        QTest::newRow("columns dropped")
            << 4 << QList<QRgb>{a, b, c, d} << 1 << QSize(2, 1) << QList<QRgb>{a, c};
        // The axes are scaled on their own: the 2 x 2 source becomes 1 x 4 from column 0, with
        // rows 0, 0, 1, 1.
        QTest::newRow("each axis on its own")
            << 2 << QList<QRgb>{a, b, c, d} << 1 << QSize(1, 4) << QList<QRgb>{a, a, c, c};
        // Orientation 6 turns the 3 x 2 source a quarter clockwise into 2 x 3 (d a / e b / f c),
        // and each column is then doubled to give width 4.
        QTest::newRow("quarter turn, then stretched")
            << 3 << QList<QRgb>{a, b, c, d, e, f} << 6 << QSize(4, 3)
            << QList<QRgb>{d, d, a, a, e, e, b, b, f, f, c, c};
        // An orientation outside 1 to 8 is drawn as normal.
        QTest::newRow("unknown orientation is normal")
            << 2 << QList<QRgb>{a, b} << 9 << QSize(2, 1) << QList<QRgb>{a, b};
    }
    void stretch()
    {
        QFETCH(int, sourceWidth);
        QFETCH(QList<QRgb>, source);
        QFETCH(int, orientation);
        QFETCH(QSize, target);
        QFETCH(QList<QRgb>, expected);
        // The image is stretched and turned in one call, so the target size is the upright size.
        const QImage out = quiltora::stretchedNearest(imageOf(sourceWidth, source), target, orientation);
        QCOMPARE(out.size(), target);
        QCOMPARE(pixelsOf(out), expected);
    }
};

// QTEST_MAIN supplies main() with a QApplication, which QPainter needs.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
