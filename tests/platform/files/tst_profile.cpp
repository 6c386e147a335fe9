/*
 * Tests the layout file support: profileRead and profileWrite, which find or set a key in a
 * section of raw profile bytes, and TIniFile, which keeps WriteString calls in memory and puts
 * them on disk only at UpdateFile. The read and write tables pin down the text rules: names
 * matched without regard to case, trimmed blanks, first match wins, a 2047-byte value cap that
 * never splits a double-byte character, and where a new entry goes. The file tests build the
 * layout file as a regular file, FIFO, folder, oversize, binary or read-only file. They then check
 * the bytes written, the defaults read back, the message of a refused write, and that no stray
 * file remains.
 */
#include "platform/files/profile.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace quiltora;
using quiltora::test::readFile;
using quiltora::test::writeFile;
using namespace Qt::StringLiterals;

namespace {

using Writes = QList<std::pair<QString, QString>>;

// The thirteen writes of a layout save, in their order.
Writes layoutWrites(const QString &layout, const QString &path1, const QString &caption1,
                    const QString &path2, const QString &caption2)
{
    Writes writes{{"Layout", layout},
                  {"Image1_FilePath", path1},
                  {"Image1_Caption", caption1},
                  {"Image2_FilePath", path2},
                  {"Image2_Caption", caption2}};
    for (int slot = 3; slot <= 6; ++slot) {
        writes.append({u"Image%1_FilePath"_s.arg(slot), QString()});
        writes.append({u"Image%1_Caption"_s.arg(slot), u"0000/00/00 00:00:00"_s});
    }
    return writes;
}

// Forms of the layout file that makeFile can create: plain content, nothing, a FIFO, a folder, a
// file over the size cap, one with binary bytes, and one without write permission.
enum class Setup { Content, Missing, Fifo, Folder, Oversize, Binary, ReadOnly };

// Makes the layout file at path as setup says; content is used by the settings that hold content.
bool makeFile(Setup setup, const QString &path, const QByteArray &content)
{
    // Encoded once for the POSIX calls below.
    const QByteArray name = QFile::encodeName(path);
    switch (setup) {
    case Setup::Content:
        return writeFile(path, content);
    case Setup::Missing:
        return true;
    case Setup::Fifo:
        // A FIFO with no writer: a reader that opened it in blocking mode would wait.
        return ::mkfifo(name.constData(), 0644) == 0;
    case Setup::Folder:
        return QDir().mkdir(path);
    case Setup::Oversize:
        // Content plus MaxFileBytes spaces always exceeds the cap, whatever the content's size.
        return writeFile(path, content + QByteArray(TIniFile::MaxFileBytes, ' '));
    case Setup::Binary:
        // Adds four bytes, two of them zero, so the file is not plain text.
        return writeFile(path, content + QByteArray("\xff\xd8\0\0", 4));
    case Setup::ReadOnly:
        return writeFile(path, content) && ::chmod(name.constData(), 0444) == 0;
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("value");
        // 2100 bytes exceed the 2047-byte value cap; 2046 leaves one byte of room, too little for
        // a two-byte character.
        const QByteArray a2100(2100, 'a');
        const QByteArray a2046(2046, 'a');

        // Section and key names match without regard to case.
        QTest::newRow("section and key in other letter case")
            << QByteArray("[set]\r\nLAYOUT=2x3y\r\n") << QByteArray("SET") << QByteArray("Layout") << true
            << QByteArray("2x3y");
        QTest::newRow("blanks around key and value")
            << QByteArray("[SET]\r\n \tLayout \t= \t2x2y \t\r\n") << QByteArray("SET") << QByteArray("Layout")
            << true << QByteArray("2x2y");
        QTest::newRow("blanks inside a value stay")
            << QByteArray("[SET]\r\nImage1_Caption=2024/05/01 10:00:00\r\n") << QByteArray("SET")
            << QByteArray("Image1_Caption") << true << QByteArray("2024/05/01 10:00:00");
        QTest::newRow("equals sign inside a value") << QByteArray("[SET]\r\nK=a=b\r\n") << QByteArray("SET")
                                                    << QByteArray("K") << true << QByteArray("a=b");
        // An empty value and an absent key differ: present with an empty value versus nullopt.
        QTest::newRow("empty value is present")
            << QByteArray("[SET]\r\nImage1_FilePath=\r\n") << QByteArray("SET")
            << QByteArray("Image1_FilePath") << true << QByteArray();
        QTest::newRow("blank value is present and empty")
            << QByteArray("[SET]\r\nImage1_FilePath=  \r\n") << QByteArray("SET")
            << QByteArray("Image1_FilePath") << true << QByteArray();
        QTest::newRow("missing key") << QByteArray("[SET]\r\nLayout=2x2y\r\n") << QByteArray("SET")
                                     << QByteArray("Image1_FilePath") << false << QByteArray();
        QTest::newRow("missing section") << QByteArray("[Other]\r\nLayout=2x2y\r\n") << QByteArray("SET")
                                         << QByteArray("Layout") << false << QByteArray();
        QTest::newRow("empty file") << QByteArray() << QByteArray("SET") << QByteArray("Layout") << false
                                    << QByteArray();
        // A key counts only in its own section; a key under a later header does not count.
        QTest::newRow("key only in a later section")
            << QByteArray("[SET]\r\nA=1\r\n[Other]\r\nLayout=2x2y\r\n") << QByteArray("SET")
            << QByteArray("Layout") << false << QByteArray();
        // Lines before the first header belong to no section.
        QTest::newRow("entry before any section")
            << QByteArray("Layout=2x2y\r\n[SET]\r\n") << QByteArray("SET") << QByteArray("Layout") << false
            << QByteArray();
        // 2100 bytes of 'a' come back as their first 2047.
        QTest::newRow("value over 2047 bytes is cut")
            << QByteArray("[SET]\r\nK=" + a2100 + "\r\n") << QByteArray("SET") << QByteArray("K") << true
            << a2100.left(2047);
        // A zero byte ends the value, and the blanks left before it are trimmed too, leaving '.'.
        QTest::newRow("blanks before the zero are no part of the value")
            << QByteArray("[SET]\r\nK=. ") + '\0' + "r\r\n"
            << QByteArray("SET") << QByteArray("K") << true << QByteArray(".");
        QTest::newRow("value ends at its first zero")
            << QByteArray("[SET]\r\nK=ab") + '\0' + "cd\r\n"
            << QByteArray("SET") << QByteArray("K") << true << QByteArray("ab");
        // A cut at 2047 would keep only the first byte of the two-byte character, so the whole
        // character is dropped and 2046 bytes remain.
        QTest::newRow("cut inside a double-byte character")
            << QByteArray("[SET]\r\nK=" + a2046 + "\x82\xa0" + "b\r\n") << QByteArray("SET")
            << QByteArray("K") << true << a2046;
        // LF alone ends a line as well as CRLF, and a last line without a line end still counts.
        QTest::newRow("LF-only lines") << QByteArray("[SET]\nA=1\nLayout=2x2y\nB=2\n") << QByteArray("SET")
                                       << QByteArray("Layout") << true << QByteArray("2x2y");
        QTest::newRow("last line without line end") << QByteArray("[SET]\r\nLayout=2x2y") << QByteArray("SET")
                                                    << QByteArray("Layout") << true << QByteArray("2x2y");
        // A line starting with ';' is a comment, and a line with no '=' is no entry.
        QTest::newRow("comment is no entry") << QByteArray("[SET]\r\n;Layout=2x2y\r\n") << QByteArray("SET")
                                             << QByteArray("Layout") << false << QByteArray();
        QTest::newRow("line without equals sign is no entry")
            << QByteArray("[SET]\r\nLayout\r\n") << QByteArray("SET") << QByteArray("Layout") << false
            << QByteArray();
        // Of two keys that match regardless of case, the first wins.
        QTest::newRow("first of two equal keys")
            << QByteArray("[SET]\r\nLayout=2x2y\r\nlayout=3x2t\r\n") << QByteArray("SET")
            << QByteArray("Layout") << true << QByteArray("2x2y");
        // Only the first section with the name is searched, even when a later one of the same name
        // holds the key.
        QTest::newRow("first of two equal sections")
            << QByteArray("[SET]\r\nA=1\r\n[set]\r\nLayout=3x2t\r\n") << QByteArray("SET")
            << QByteArray("Layout") << false << QByteArray();
        // Quotes are part of the value, not stripped.
        QTest::newRow("quotes are kept") << QByteArray("[SET]\r\nK=\"a b\"\r\n") << QByteArray("SET")
                                         << QByteArray("K") << true << QByteArray("\"a b\"");
        // The second byte of a two-byte character may equal ']'; it must not end the section name
        // early, so the header is read by characters, not bytes.
        QTest::newRow("section name ending in a \"]\" trail byte")
            << QByteArray("[\x83\x5d]\r\nK=1\r\n") << QByteArray("\x83\x5d") << QByteArray("K") << true
            << QByteArray("1");
        // Case folding applies only to single-byte letters: a trail byte equal to 'A' is not
        // matched by one equal to 'a'.
        QTest::newRow("trail bytes are not letters")
            << QByteArray("[SET]\r\n\x83\x41=1\r\n") << QByteArray("SET") << QByteArray("\x83\x61") << false
            << QByteArray();
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(bool, present);
        QFETCH(QByteArray, value);
        // nullopt means absent; a present value is compared byte for byte.
        const std::optional<QByteArray> read = profileRead(content, section, key);
        QCOMPARE(read.has_value(), present);
        if (present)
            QCOMPARE(*read, value);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("written");
        // Into an empty file the section header and entry are written with CRLF endings.
        QTest::newRow("new file") << QByteArray() << QByteArray("Layout") << QByteArray("2x2y")
                                  << QByteArray("[SET]\r\nLayout=2x2y\r\n");
        // An existing entry is rewritten in place and keeps its own line ending.
        QTest::newRow("replaced in its line, keeping its LF")
            << QByteArray("[SET]\nLayout=2x2y\nA=1\n") << QByteArray("Layout") << QByteArray("3x2t")
            << QByteArray("[SET]\nLayout=3x2t\nA=1\n");
        // Only the value changes; the case of key and header and the blanks around '=' and after
        // the value are kept.
        QTest::newRow("replaced, keeping the key's spelling and blanks")
            << QByteArray("[set]\r\n layout = 2x2y \r\n") << QByteArray("Layout") << QByteArray("3x2t")
            << QByteArray("[set]\r\n layout = 3x2t \r\n");
        QTest::newRow("empty value keeps the key")
            << QByteArray("[SET]\r\nImage1_Caption=c1\r\n") << QByteArray("Image1_Caption") << QByteArray()
            << QByteArray("[SET]\r\nImage1_Caption=\r\n");
        // A new key goes right after the section's last entry, ahead of any comment or blank line
        // that follows it.
        QTest::newRow("added after the last entry, not after comment and blank line")
            << QByteArray("[SET]\r\nA=1\r\n;note\r\n\r\n[Other]\r\nB=2\r\n") << QByteArray("K")
            << QByteArray("v") << QByteArray("[SET]\r\nA=1\r\nK=v\r\n;note\r\n\r\n[Other]\r\nB=2\r\n");
        QTest::newRow("section without entries: right after its header")
            << QByteArray("[SET]\r\n;note\r\n\r\n[Other]\r\n") << QByteArray("K") << QByteArray("v")
            << QByteArray("[SET]\r\nK=v\r\n;note\r\n\r\n[Other]\r\n");
        // A new line copies the line ending of the entry before it.
        QTest::newRow("added with the LF of the entry before")
            << QByteArray("[SET]\nA=1\n") << QByteArray("K") << QByteArray("v")
            << QByteArray("[SET]\nA=1\nK=v\n");
        // A last line without a line end gets CRLF, and so does the new line.
        QTest::newRow("added after a last entry without line end")
            << QByteArray("[SET]\r\nA=1") << QByteArray("K") << QByteArray("v")
            << QByteArray("[SET]\r\nA=1\r\nK=v\r\n");
        QTest::newRow("added after a header without line end")
            << QByteArray("[SET]") << QByteArray("K") << QByteArray("v") << QByteArray("[SET]\r\nK=v\r\n");
        // A missing section goes at the end, header and entry with CRLF.
        QTest::newRow("missing section added at the end")
            << QByteArray("[Other]\r\nB=2\r\n") << QByteArray("K") << QByteArray("v")
            << QByteArray("[Other]\r\nB=2\r\n[SET]\r\nK=v\r\n");
        QTest::newRow("missing section after a last line without line end")
            << QByteArray("[Other]\r\nB=2") << QByteArray("K") << QByteArray("v")
            << QByteArray("[Other]\r\nB=2\r\n[SET]\r\nK=v\r\n");
        QTest::newRow("same key in another section untouched")
            << QByteArray("[Other]\r\nK=1\r\n[SET]\r\nA=1\r\n") << QByteArray("K") << QByteArray("v")
            << QByteArray("[Other]\r\nK=1\r\n[SET]\r\nA=1\r\nK=v\r\n");
        QTest::newRow("first of two equal keys") << QByteArray("[SET]\r\nK=1\r\nK=2\r\n") << QByteArray("K")
                                                 << QByteArray("v") << QByteArray("[SET]\r\nK=v\r\nK=2\r\n");
        // Only the first section with the name is changed, the same rule profileRead follows.
        QTest::newRow("first of two equal sections")
            << QByteArray("[SET]\r\nA=1\r\n[SET]\r\nK=2\r\n") << QByteArray("K") << QByteArray("v")
            << QByteArray("[SET]\r\nA=1\r\nK=v\r\n[SET]\r\nK=2\r\n");
        // A commented-out key does not count, so the new entry goes above the comment, right after
        // the header.
        QTest::newRow("commented key stays") << QByteArray("[SET]\r\n;K=1\r\n") << QByteArray("K")
                                             << QByteArray("v") << QByteArray("[SET]\r\nK=v\r\n;K=1\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, written);
        QCOMPARE(profileWrite(content, "SET", key, value), written);
        // Reading back what was written must give the value, so writer and reader agree.
        QCOMPARE(profileRead(written, "SET", key), std::optional<QByteArray>(value));
    }

    void saveToNewFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("layout.plo");
        TIniFile ini(path);
        // The thirteen writes of a save; the first path holds characters that must go to disk as
        // Shift-JIS bytes.
        for (const auto &[key, value] :
             layoutWrites("2x2y", u"/home/u/写真/旅行\u301C1.jpg"_s, "2024/05/01 10:00:00", "/home/u/b.JPG",
                          "2024/05/02 11:00:00"))
            ini.WriteString("SET", key, value);
        // All writes are still pending in memory at this point.
        QVERIFY(!QFile::exists(path)); // nothing on disk before the flush
        // ReadString already sees the pending value before anything is on disk.
        QCOMPARE(ini.ReadString("SET", "Image2_FilePath", "default"), "/home/u/b.JPG");
        ini.UpdateFile();
        // A new file gets the section header and every key in write order, each line ending in
        // CRLF, the path in its Shift-JIS form.
        QCOMPARE(readFile(path),
                 QByteArray("[SET]\r\n"
                            "Layout=2x2y\r\n"
                            "Image1_FilePath=/home/u/\x8e\xca\x90\x5e/\x97\xb7\x8d\x73\x81\x60"
                            "1.jpg\r\n"
                            "Image1_Caption=2024/05/01 10:00:00\r\n"
                            "Image2_FilePath=/home/u/b.JPG\r\n"
                            "Image2_Caption=2024/05/02 11:00:00\r\n"
                            "Image3_FilePath=\r\n"
                            "Image3_Caption=0000/00/00 00:00:00\r\n"
                            "Image4_FilePath=\r\n"
                            "Image4_Caption=0000/00/00 00:00:00\r\n"
                            "Image5_FilePath=\r\n"
                            "Image5_Caption=0000/00/00 00:00:00\r\n"
                            "Image6_FilePath=\r\n"
                            "Image6_Caption=0000/00/00 00:00:00\r\n"));
    }

    void saveOverKeepsEverythingElse()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("layout.plo");
        // Lines before the section, including another section with a Layout key, must come through
        // byte for byte.
        const QByteArray head = "; Quiltora layout\r\n"
                                "[Other]\r\n"
                                "Layout=keep\r\n"
                                "\r\n"
                                "[set]\r\n";
        // A trailing section with LF and no final line end, holding a key that is also written,
        // must stay as it is.
        const QByteArray tail = "\r\n"
                                "[Tail]\n"
                                "Image1_FilePath=stay";
        // The section name is lower case and the keys come in mixed case, mixed order and mixed
        // line endings, with a comment and an extra key in between.
        QVERIFY(writeFile(path, head +
                                    "image2_caption = old2 \r\n"
                                    "LAYOUT=2x3y\r\n"
                                    "; kept comment\r\n"
                                    "Extra=stay\r\n"
                                    "Image1_FilePath=/old/1.jpg\r\n"
                                    "Image1_Caption=c1\n"
                                    "Image2_FilePath=/old/2.jpg\r\n"
                                    "Image3_FilePath=\r\n"
                                    "Image3_Caption=c3\r\n"
                                    "Image4_Caption=c4\r\n"
                                    "Image4_FilePath=/old/4.jpg\r\n"
                                    "IMAGE5_FILEPATH=\r\n"
                                    "Image5_Caption=c5\r\n"
                                    "Image6_FilePath=/old/6.jpg\r\n"
                                    "Image6_Caption=c6\r\n" +
                                    tail));
        TIniFile ini(path);
        for (const auto &[key, value] : layoutWrites("2x2y", "/home/u/a.jpg", "2024/05/01 10:00:00",
                                                     "/home/u/b.jpg", "2024/05/02 11:00:00"))
            ini.WriteString("SET", key, value);
        ini.UpdateFile();
        // Every key is updated on its own line; nothing is added, moved or reordered, empty values
        // replace old paths, and image2_caption keeps its blanks.
        QCOMPARE(readFile(path), head +
                                     "image2_caption = 2024/05/02 11:00:00 \r\n"
                                     "LAYOUT=2x2y\r\n"
                                     "; kept comment\r\n"
                                     "Extra=stay\r\n"
                                     "Image1_FilePath=/home/u/a.jpg\r\n"
                                     "Image1_Caption=2024/05/01 10:00:00\n"
                                     "Image2_FilePath=/home/u/b.jpg\r\n"
                                     "Image3_FilePath=\r\n"
                                     "Image3_Caption=0000/00/00 00:00:00\r\n"
                                     "Image4_Caption=0000/00/00 00:00:00\r\n"
                                     "Image4_FilePath=\r\n"
                                     "IMAGE5_FILEPATH=\r\n"
                                     "Image5_Caption=0000/00/00 00:00:00\r\n"
                                     "Image6_FilePath=\r\n"
                                     "Image6_Caption=0000/00/00 00:00:00\r\n" +
                                     tail);
    }

    void readString_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "default" is the default handed in
        const QByteArray layout = "[SET]\r\nLayout=2x3y\r\nImage1_FilePath=\r\n";
        QTest::newRow("value") << Setup::Content << layout << "Layout"
                               << "2x3y";
        // An empty value is returned as it is, not replaced by the default.
        QTest::newRow("empty value, not the default") << Setup::Content << layout << "Image1_FilePath"
                                                      << "";
        QTest::newRow("missing key") << Setup::Content << layout << "Image1_Caption"
                                     << "default";
        QTest::newRow("missing file") << Setup::Missing << layout << "Layout"
                                      << "default";
        // ReadString must return the default at once instead of waiting for a writer.
        QTest::newRow("FIFO, read without waiting for a writer") << Setup::Fifo << layout << "Layout"
                                                                 << "default";
        QTest::newRow("folder") << Setup::Folder << layout << "Layout"
                                << "default";
        // A file larger than the cap is not read at all, so even its Layout line is ignored.
        QTest::newRow("file over the size cap") << Setup::Oversize << layout << "Layout"
                                                << "default";
        // Shift-JIS bytes in the file come back as Unicode text.
        QTest::newRow("caption in Shift-JIS")
            << Setup::Content << QByteArray("[SET]\r\nImage1_Caption=\x8e\xca\x90\x5e\r\n")
            << "Image1_Caption"
            << "写真";
    }
    void readString()
    {
        QFETCH(Setup, setup);
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("layout.plo");
        QVERIFY(makeFile(setup, path, content));
        QCOMPARE(TIniFile(path).ReadString("SET", key, "default"), expected);
    }

    void readPathInItsFormOnDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString photo = dir.filePath(u"旅行\u301C.jpg"_s);
        QVERIFY(writeFile(photo, "photo"));
        const QString path = dir.filePath("layout.plo");
        // The layout holds the folder in its on-disk encoding, followed by the name as Shift-JIS
        // bytes.
        QVERIFY(writeFile(path, "[SET]\r\nImage1_FilePath=" + QFile::encodeName(dir.path()) +
                                    "/\x97\xb7\x8d\x73\x81\x60.jpg\r\n"));
        // The string returned must name the photo that exists in the folder.
        QCOMPARE(TIniFile(path).ReadString("SET", "Image1_FilePath", QString()), photo);
    }

    void refusedWrite_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valueRefused"); // else the file is
        // Characters with no Shift-JIS form are refused.
        QTest::newRow("emoji") << Setup::Content << "😀.jpg" << true;
        QTest::newRow("hangul") << Setup::Content << "/home/u/한.jpg" << true;
        // A line break in a value is refused, since it would add a line of its own to the file.
        QTest::newRow("line break") << Setup::Content << "/home/u/a\nLayout=3x2t.jpg" << true;
        QTest::newRow("FIFO") << Setup::Fifo << "2x2y" << false;
        QTest::newRow("folder") << Setup::Folder << "2x2y" << false;
        QTest::newRow("file over the size cap") << Setup::Oversize << "2x2y" << false;
        // An existing file holding zero bytes is refused rather than rewritten.
        QTest::newRow("file with a zero byte") << Setup::Binary << "2x2y" << false;
        QTest::newRow("read-only file") << Setup::ReadOnly << "2x2y" << false;
    }
    void refusedWrite()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, value);
        QFETCH(bool, valueRefused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("layout.plo");
        // Every form that has a file starts from the same content.
        QVERIFY(makeFile(setup, path, "[SET]\r\nLayout=3x2t\r\n"));
        const QFileInfo before(path);
        // Content is read only from a regular file; reading the FIFO would block.
        const QByteArray content = before.isFile() ? readFile(path) : QByteArray();

        QString message;
        // WriteString and UpdateFile are both inside the try, since the refusal may come from
        // either.
        try {
            TIniFile ini(path);
            ini.WriteString("SET", "Layout", value);
            ini.UpdateFile();
        } catch (const Exception &e) {
            message = e.message();
        }
        // A refused value names the value, a refused file names the path; either way the message
        // must be the one from texts.
        QCOMPARE(message, valueRefused ? QString::fromUtf16(texts::ValueNotShiftJis).arg(value)
                                       : QString::fromUtf16(texts::CannotWriteTo).arg(path));
        // Whatever is at the path keeps its kind and its content.
        const QFileInfo after(path);
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.isDir(), before.isDir());
        if (after.isFile())
            QCOMPARE(readFile(path), content);
        // The folder must hold only the layout name, so nothing was left beside it.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"layout.plo"});
    }

    void flushWithoutWritesTouchesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("layout.plo");
        TIniFile ini(path);
        // Reading a missing file gives the default and creates nothing.
        QCOMPARE(ini.ReadString("SET", "Layout", "default"), "default");
        // UpdateFile with no pending writes must not create the file.
        ini.UpdateFile();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(ini.FileName(), path);
    }
};

QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
