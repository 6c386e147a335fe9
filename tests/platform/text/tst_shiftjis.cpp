/*
 * Checks the Shift-JIS helpers through data-driven QtTest rows: encoding to bytes and decoding
 * back, rejecting text that has no Shift-JIS form, decoding bad bytes, cutting byte strings at a
 * character boundary, classifying lead bytes, and choosing on-disk forms when decoding paths. Each
 * _data function fills a table, and QtTest runs the partner slot once per row. The pathForm rows
 * create real files in a temporary folder, because the path decoder consults the disk.
 */
#include "platform/text/shiftjis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quiltora;
using namespace Qt::StringLiterals;

class TestShiftJis : public QObject {
    Q_OBJECT
private slots:
    // Each row holds the input text, the bytes toShiftJis must give, and the text fromShiftJis
    // gives back. Where several code points share one byte pair, the decoded column holds the
    // single form the decoder returns, so those rows do not come back as typed.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("empty") << "" << QByteArray() << "";
        QTest::newRow("ascii") << "C:/photo_01.JPG" << QByteArray("C:/photo_01.JPG") << "C:/photo_01.JPG";
        QTest::newRow("hiragana") << "あ" << QByteArray("\x82\xa0") << "あ";
        QTest::newRow("kanji") << "写真" << QByteArray("\x8e\xca\x90\x5e") << "写真";
        // The second byte equals the ASCII backslash, so code that scans the bytes one at a time
        // would take it for a path separator.
        QTest::newRow("kanji with a backslash trail byte") << "表" << QByteArray("\x95\x5c") << "表";
        QTest::newRow("half-width katakana") << "ｱｲ" << QByteArray("\xb1\xb2") << "ｱｲ";
        // Pairs such as wave dash and fullwidth tilde encode to the same two bytes, and decoding
        // gives only the fullwidth form.
        QTest::newRow("wave dash") << u"\u301C"_s << QByteArray("\x81\x60") << u"\uFF5E"_s;
        QTest::newRow("fullwidth tilde") << u"\uFF5E"_s << QByteArray("\x81\x60") << u"\uFF5E"_s;
        QTest::newRow("double vertical line") << u"\u2016"_s << QByteArray("\x81\x61") << u"\u2225"_s;
        QTest::newRow("parallel to") << u"\u2225"_s << QByteArray("\x81\x61") << u"\u2225"_s;
        QTest::newRow("minus sign") << u"\u2212"_s << QByteArray("\x81\x7c") << u"\uFF0D"_s;
        QTest::newRow("fullwidth hyphen-minus") << u"\uFF0D"_s << QByteArray("\x81\x7c") << u"\uFF0D"_s;
        QTest::newRow("em dash") << u"\u2014"_s << QByteArray("\x81\x5c") << u"\u2015"_s;
        QTest::newRow("horizontal bar") << u"\u2015"_s << QByteArray("\x81\x5c") << u"\u2015"_s;
        QTest::newRow("cent sign") << u"\u00A2"_s << QByteArray("\x81\x91") << u"\uFFE0"_s;
        QTest::newRow("fullwidth cent sign") << u"\uFFE0"_s << QByteArray("\x81\x91") << u"\uFFE0"_s;
        QTest::newRow("pound sign") << u"\u00A3"_s << QByteArray("\x81\x92") << u"\uFFE1"_s;
        QTest::newRow("fullwidth pound sign") << u"\uFFE1"_s << QByteArray("\x81\x92") << u"\uFFE1"_s;
        QTest::newRow("not sign") << u"\u00AC"_s << QByteArray("\x81\xca") << u"\uFFE2"_s;
        QTest::newRow("fullwidth not sign") << u"\uFFE2"_s << QByteArray("\x81\xca") << u"\uFFE2"_s;
        // Yen sign and overline encode to single ASCII bytes, which decode as backslash and tilde,
        // so they never come back as typed.
        QTest::newRow("yen sign") << u"\u00A5"_s << QByteArray("\x5c") << "\\";
        QTest::newRow("overline") << u"\u203E"_s << QByteArray("\x7e") << "~";
        // The literal is split so that the hex escape ends before "2024"; joined, the following
        // digits would be read as part of the escape.
        QTest::newRow("path with a wave dash") << u"/旅行\u301C2024.jpg"_s
                                               << QByteArray("/\x97\xb7\x8d\x73\x81\x60"
                                                             "2024.jpg")
                                               << u"/旅行\uFF5E2024.jpg"_s;
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        // A nullopt would mean the text was judged unrepresentable, and every row here needs bytes
        // before they can be compared.
        const std::optional<QByteArray> encoded = toShiftJis(text);
        QVERIFY(encoded);
        QCOMPARE(*encoded, bytes);
        QCOMPARE(fromShiftJis(bytes), decoded);
    }

    // Each row must make toShiftJis return nullopt, never a lossy or partial encoding.
    void unrepresentable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << "😀.jpg";
        QTest::newRow("hangul") << "한.jpg";
        QTest::newRow("euro sign") << "€";
        QTest::newRow("latin small u with diaeresis") << "ü.jpg";
        // The row's name says a converter drops this character without error, yet the call must
        // still fail so that no text is lost unnoticed.
        QTest::newRow("language tag dropped by the converter") << u"a\U000E0041.jpg"_s;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
        // The valid prefix gives no partial result: one unrepresentable character fails the whole
        // call.
        QTest::newRow("representable text then an emoji") << "写真😀";
    }
    void unrepresentable()
    {
        QFETCH(QString, text);
        QVERIFY(!toShiftJis(text));
    }

    // Each bad byte becomes one U+FFFD and decoding goes on. Both decoders must agree on these
    // rows.
    void invalidBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("lone lead byte at the end") << QByteArray("a\x81") << u"a\uFFFD"_s;
        QTest::newRow("0x80") << QByteArray("\x80") << u"\uFFFD"_s;
        QTest::newRow("0xA0") << QByteArray("\xa0") << u"\uFFFD"_s;
        QTest::newRow("0xFD to 0xFF") << QByteArray("\xfd\xfe\xff") << u"\uFFFD\uFFFD\uFFFD"_s;
        // A lead byte followed by a byte that cannot be its trail stands alone, so the blank after
        // it is kept and not swallowed as its second half.
        QTest::newRow("lead byte before a blank keeps the blank") << QByteArray("\x81 a") << u"\uFFFD a"_s;
        QTest::newRow("valid text after an invalid byte") << QByteArray("\x80\x82\xa0") << u"\uFFFDあ"_s;
        // The length argument is needed because the char-pointer constructor stops at the zero
        // byte; the zero passes through as U+0000.
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << u"a\0b"_s;
    }
    void invalidBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, decoded);
        QCOMPARE(fromShiftJis(bytes), decoded);
        QCOMPARE(fromShiftJisAsPath(bytes), decoded);
    }

    // cutShiftJis keeps at most maxBytes bytes and never splits a double-byte character. When the
    // limit falls between its two bytes, the lead byte is dropped as well.
    void cut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("cut");
        QTest::newRow("shorter than the limit") << QByteArray("abc") << 5 << QByteArray("abc");
        QTest::newRow("single bytes") << QByteArray("abc") << 2 << QByteArray("ab");
        QTest::newRow("limit inside a double-byte character")
            << QByteArray("a\x82\xa0") << 2 << QByteArray("a");
        QTest::newRow("limit after a double-byte character")
            << QByteArray("a\x82\xa0") << 3 << QByteArray("a\x82\xa0");
        // Walking from the start, bytes 0–1 form one character and bytes 2–3 another. A limit of 3
        // falls inside the second, so two bytes remain; judging byte 2 alone would wrongly take it
        // as a lead.
        QTest::newRow("trail bytes that look like lead bytes")
            << QByteArray("\x81\x81\x81\x81") << 3 << QByteArray("\x81\x81");
        QTest::newRow("half-width katakana are single bytes")
            << QByteArray("\xb1\xb2\xb3") << 2 << QByteArray("\xb1\xb2");
        // Input no longer than the limit comes back whole, even when it ends with an unpaired lead
        // byte.
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\x81") << 3 << QByteArray("ab\x81");
        QTest::newRow("zero") << QByteArray("ab") << 0 << QByteArray();
    }
    void cut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, cut);
        QCOMPARE(cutShiftJis(bytes, maxBytes), cut);
    }

    // The rows sit on each edge of the two lead-byte ranges the tests expect, 0x81–0x9F and
    // 0xE0–0xFC, together with the bytes just outside each range.
    void leadByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("lead");
        QTest::newRow("0x5C") << 0x5c << false;
        QTest::newRow("0x80") << 0x80 << false;
        QTest::newRow("0x81") << 0x81 << true;
        QTest::newRow("0x9F") << 0x9f << true;
        QTest::newRow("0xA0") << 0xa0 << false;
        QTest::newRow("0xDF") << 0xdf << false;
        QTest::newRow("0xE0") << 0xe0 << true;
        QTest::newRow("0xFC") << 0xfc << true;
        QTest::newRow("0xFD") << 0xfd << false;
    }
    void leadByte()
    {
        QFETCH(int, byte);
        QFETCH(bool, lead);
        QCOMPARE(isShiftJisLeadByte(static_cast<unsigned char>(byte)), lead);
    }

    // A name typed on Linux keeps the form it has on disk after going through Shift-JIS and back.
    void pathForm_data()
    {
        // made in a temporary folder; a trailing "/" makes a folder
        QTest::addColumn<QStringList>("existing");
        // stored is the name as typed and is encoded together with the folder; expected is what
        // fromShiftJisAsPath must return for it, given the files that exist.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wave dash exists")
            << QStringList{u"旅行\u301C2024.jpg"_s} << u"旅行\u301C2024.jpg"_s << u"旅行\u301C2024.jpg"_s;
        // Only the fullwidth-tilde file exists, so the decoder picks that form even though the
        // typed name used the wave dash.
        QTest::newRow("fullwidth tilde exists")
            << QStringList{u"旅行\uFF5E2024.jpg"_s} << u"旅行\u301C2024.jpg"_s << u"旅行\uFF5E2024.jpg"_s;
        QTest::newRow("neither exists: plain decoding")
            << QStringList{} << u"旅行\u301C2024.jpg"_s << u"旅行\uFF5E2024.jpg"_s;
        // With both forms on disk the choice is ambiguous, and the decoder falls back to plain
        // decoding.
        QTest::newRow("both exist: plain decoding")
            << QStringList{u"x\u301C.jpg"_s, u"x\uFF5E.jpg"_s} << u"x\u301C.jpg"_s << u"x\uFF5E.jpg"_s;
        // The path is resolved one level at a time: the folder matches in its wave-dash form, then
        // the file matches in its minus-sign form inside it.
        QTest::newRow("folder and file each in their own form")
            << QStringList{u"写真\u301C/"_s, u"写真\u301C/a\u2212b.jpg"_s} << u"写真\u301C/a\u2212b.jpg"_s
            << u"写真\u301C/a\u2212b.jpg"_s;
        // Finding this name means forms must be tried per character, not one form for the whole
        // name.
        QTest::newRow("both forms mixed in one name")
            << QStringList{u"\u301C\uFF5E\u301C.jpg"_s} << u"\u301C\uFF5E\u301C.jpg"_s
            << u"\u301C\uFF5E\u301C.jpg"_s;
        // The yen sign encodes to the backslash byte, yet the existing file lets the path decoder
        // restore the yen sign instead of the backslash that plain decoding gives.
        QTest::newRow("yen sign") << QStringList{u"100\u00A5.jpg"_s} << u"100\u00A5.jpg"_s
                                  << u"100\u00A5.jpg"_s;
        // Once a folder is missing nothing below it can be checked, so the folder and the rest of
        // the path are decoded plainly.
        QTest::newRow("missing folder: the rest plain")
            << QStringList{} << u"無\u301C/a\u2016.jpg"_s << u"無\uFF5E/a\u2225.jpg"_s;
    }
    void pathForm()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The temporary folder's path is encoded along with the name, so it must itself have a
        // Shift-JIS form; otherwise the QVERIFY below fails before anything is compared.
        const QString root = dir.path() + u'/';
        for (const QString &name : existing) {
            if (name.endsWith(u'/')) {
                // mkdir makes no parents, so a folder must be listed before the files inside it.
                QVERIFY(QDir().mkdir(root + name));
            } else {
                QFile file(root + name);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        const std::optional<QByteArray> bytes = toShiftJis(root + stored);
        QVERIFY(bytes);
        // root is part of the comparison, so the decoder must return the folder part unchanged.
        QCOMPARE(fromShiftJisAsPath(*bytes), root + expected);
    }
};

// No application object is made; these tests need only text handling and the file system.
QTEST_APPLESS_MAIN(TestShiftJis)
#include "tst_shiftjis.moc"
