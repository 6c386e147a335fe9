// The whole layout load, from the file's bytes to the board: each input is a layout file, loaded
// through the load button onto one main window that is put back to its start state first.
// Relative picture paths resolve in the fixture folder beside the layout file, which holds small
// bitmaps and JPEGs (one turned by EXIF, one with a name in the second form of a two-form
// character), empty and cut pictures, a text file and a folder named like a photo.
//
// Invariants, with the file's values read independently of the form:
// - exactly one arrangement button is down: the one the file's code names, else the first; the
//   board has that arrangement's size and the window's client area follows it;
// - a slot that kept a path shows a picture of the kind its extension names and shows its caption
//   exactly when the caption text is not empty; a slot without a path shows no picture;
// - no caption is shown without text;
// - every box is a plain "not found" message, one for each slot that had a stored path but lost it.

#include "board/droprules.h"
#include "check.h"
#include "layout/layoutfile.h"
#include "platform/files/profile.h"
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/scripteddialogs.h"
#include "ui/MainWindow1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quiltora;
using namespace quiltora::test;

namespace {

struct Fixture {
    QTemporaryDir folder;
    QString layoutPath;
    ScriptedDialogs dialogs;
    TMainForm1 form;
};

Fixture *fixture = nullptr;

const QString NotFound = QStringLiteral(" が見つかりませんでした.");
const QString StartCaption = QStringLiteral("0000/00/00 00:00:00");

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void makePictures(const QDir &dir)
{
    const QByteArray jpeg = makeJpeg(quarters({16, 12}));
    put(dir.filePath(QStringLiteral("tiny.bmp")), makeBmp(quarters({4, 3})));
    put(dir.filePath(QStringLiteral("tiny.jpg")), jpeg);
    put(dir.filePath(QStringLiteral("turned.JPEG")),
        makeJpeg(quarters({16, 12}), 90, 6, ExifByteOrder::LittleEndian));
    put(dir.filePath(QStringLiteral("cut.jpg")), jpeg.first(jpeg.size() / 2));
    put(dir.filePath(QStringLiteral("empty.bmp")), {});
    put(dir.filePath(QStringLiteral("empty.jpg")), {});
    put(dir.filePath(QStringLiteral("short.bmp")), QByteArray("BM\0\0\0\0\0\0\0\0", 10));
    put(dir.filePath(QStringLiteral("text.txt")), "not a picture\n");
    // U+301C is the form a Linux input method types; the layout file's code decodes to U+FF5E
    put(dir.filePath(QStringLiteral("旅行〜.jpg")), jpeg);
    dir.mkdir(QStringLiteral("folder.jpg"));
    dir.mkdir(QStringLiteral("sub"));
    put(dir.filePath(QStringLiteral("sub/deep.bmp")), makeBmp(quarters({2, 2})));
}

void resetBoard(TMainForm1 &form)
{
    form.SpeedButton5Click(nullptr);
    for (int k = 1; k <= form.board().size(); ++k)
        form.slotAt(k).setCaptionText(StartCaption);
    form.ButtonOf(arrangements().front())->setChecked(true);
    form.SpeedButton10Click(nullptr);
}

const Arrangement *downArrangement(const TMainForm1 &form)
{
    const Arrangement *down = nullptr;
    for (const Arrangement &a : arrangements()) {
        if (form.ButtonOf(a)->isChecked()) {
            FUZZ_CHECK(!down);
            down = &a;
        }
    }
    FUZZ_CHECK(down);
    return down;
}

// The stored arrangement, or the one the board was reset to.
const Arrangement *expectedArrangement(const QByteArray &file)
{
    const std::optional<QByteArray> code = profileRead(file, "SET", "Layout");
    if (const Arrangement *stored = code ? arrangementCoded(code->toStdString()) : nullptr)
        return stored;
    return &arrangements().front();
}

const PictureKind *kindByExtension(const QString &path)
{
    return pictureKindOf(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_layout";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process, like the form below
    fixture = new Fixture;
    if (!fixture->folder.isValid())
        qFatal("no temporary folder");
    const QDir dir(fixture->folder.path());
    makePictures(dir);
    fixture->layoutPath = dir.filePath(QStringLiteral("layout.plo"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    TMainForm1 &form = fixture->form;
    ScriptedDialogs &dialogs = fixture->dialogs;
    resetBoard(form);
    dialogs.boxes.clear();
    dialogs.files.clear();
    put(fixture->layoutPath, file);

    dialogs.answerFile(fixture->layoutPath);
    form.SpeedButton0->click();
    // the photos and their messages come once read, away from the window's thread
    FUZZ_CHECK(settle(form));

    const Arrangement *down = downArrangement(form);
    FUZZ_CHECK(down == expectedArrangement(file));
    const QSize board = down->board();
    FUZZ_CHECK(form.Panel0->size() == board);
    FUZZ_CHECK(form.size() == clientSizeForBoard(board));

    int lost = 0;
    for (int k = 1; k <= form.board().size(); ++k) {
        const Slot slot = form.slotAt(k);
        const Picture &picture = form.Images[std::size_t(k - 1)]->GetPicture();
        FUZZ_CHECK(!slot.captionShown() || !slot.captionText().isEmpty());
        if (slot.path().isEmpty()) {
            FUZZ_CHECK(!picture.kind());
            const std::optional<QByteArray> stored = profileRead(file, "SET", pathKey(k).toLatin1());
            lost += stored && !stored->isEmpty();
        } else {
            FUZZ_CHECK(kindByExtension(slot.path()) == picture.kind());
            FUZZ_CHECK(slot.captionShown() == !slot.captionText().isEmpty());
        }
    }
    FUZZ_CHECK(dialogs.boxes.size() == lost);
    for (const BoxRequest &box : std::as_const(dialogs.boxes)) {
        FUZZ_CHECK(box.kind == BoxKind::Plain);
        FUZZ_CHECK(box.text.endsWith(NotFound));
    }
    return 0;
}
