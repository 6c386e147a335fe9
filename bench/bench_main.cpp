// Prints the figures the program's speed and memory goals are checked by.
//   quiltora-bench            all rows
//   quiltora-bench --decodes  only the rows of the costliest decode against a photo
//   quiltora-bench --memory FILE...       (internal) peak memory of a board filled with FILEs
//   quiltora-bench --layout LAYOUT        (internal) loads LAYOUT into a window; prints ms and peak
//   quiltora-bench --slow-layout LAYOUT   (internal) the same from a slow share; prints the longest
//                                          time the window did not answer and the whole load
//   quiltora-bench --startup NANOSECONDS  (internal) starts as the program does; prints the time from
//                                          the given monotonic clock reading to the first paint
#include "platform/controls/application.h"
#include "platform/pictures/jpegerrortrap.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/picturereaders.h"
#include "platform/text/texts.h"
#include "support/boardfixture.h"
#include "support/jpegfixture.h"
#include "support/jpegstructure.h"
#include "support/scripteddialogs.h"
#include "support/slowmount.h"
#include "ui/CaptureWindow1.h"
#include "ui/MainWindow1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <ctime>
#include <jpeglib.h>
#include <sys/resource.h>
#include <thread>
#include <tuple>

using namespace quiltora;
using namespace quiltora::test;

namespace {

constexpr int Runs = 7;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QImage photoLike(QSize size, bool noisy)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int r = 40 + 180 * x / size.width(), g = 60 + 150 * y / size.height(),
                b = 200 - 120 * x / size.width();
            if (noisy) {
                const int n = int(random.bounded(64)) - 32;
                r = std::clamp(r + n, 0, 255), g = std::clamp(g + n, 0, 255), b = std::clamp(b - n, 0, 255);
            }
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// The bare decode the program's own is measured against: libjpeg at the same scale, row by row.
// The steps that call libjpeg hold only plain data in their frames, as libjpeg may jump out of them.
struct BareDecode {
    jpeg_decompress_struct cinfo{};
    JpegErrorTrap trap{};
    BareDecode() { cinfo.err = trap.install(); }
    ~BareDecode() { jpeg_destroy_decompress(&cinfo); }
};

bool startBare(BareDecode &d, const QByteArray &bytes, int scaleEighths)
{
    if (setjmp(d.trap.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 (unsigned long)bytes.size());
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.scale_num = unsigned(scaleEighths);
    d.cinfo.scale_denom = 8;
    d.cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&d.cinfo);
    return true;
}

bool readBare(BareDecode &d, uchar *bits, qsizetype bytesPerLine)
{
    if (setjmp(d.trap.jump))
        return false;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = bits + qsizetype(d.cinfo.output_scanline) * bytesPerLine;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

double bareDecodeMs(const QByteArray &bytes, int scaleEighths)
{
    QElapsedTimer timer;
    timer.start();
    BareDecode d;
    if (!startBare(d, bytes, scaleEighths))
        return -1;
    QImage out(int(d.cinfo.output_width), int(d.cinfo.output_height), QImage::Format_RGB32);
    if (!readBare(d, out.bits(), out.bytesPerLine()))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// The high-water mark of this process image alone (getrusage would count the parent's pages
// that a forked child starts with).
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Shows the window in 2x3 across and drops each file into its own slot, painted at once.
void fillBoard(TMainForm1 &form, const QStringList &files)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window did not appear");
    QTest::mouseClick(arrangementButton(form, "2x3y"), Qt::LeftButton);
    for (int k = 1; k <= files.size() && k <= arrangementCoded("2x3y")->slotCount(); ++k) {
        pointAtSlot(form, k);
        dropFiles(&form, {files[k - 1]});
        form.Images[k - 1]->repaint();
    }
}

// Fills a board with the files, then prints the peak memory and the number of boxes shown.
int measureMemory(const QStringList &files)
{
    ScriptedDialogs dialogs;
    TMainForm1 form;
    fillBoard(form, files);
    QTest::mouseClick(arrangementButton(form, "3x2t"), Qt::LeftButton);
    std::printf("%ld %lld\n", peakKilobytes(), static_cast<long long>(dialogs.boxes.size()));
    return 0;
}

QString childPeak(const QStringList &files, qsizetype *boxes = nullptr)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--memory")} + files);
    child.waitForFinished(-1);
    const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    if (boxes)
        *boxes = out.value(1).trimmed().toLongLong();
    return QString::number(out.value(0).toLong() / 1024.0, 'f', 1);
}

void dropToPainted(const QTemporaryDir &dir, const QString &name, QSize size, bool noisy)
{
    const QString path = dir.filePath(name);
    const QByteArray bytes = makeJpeg(photoLike(size, noisy), 90);
    writeFile(path, bytes);
    setLocalWriteTime(path, 2020, 1, 1, 12, 0, 0);

    ScriptedDialogs dialogs;
    TMainForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window did not appear");
    pointAtSlot(form, 1);
    std::vector<double> drop, bare;
    int scale = 8;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        dropFiles(&form, {path});
        form.Images[0]->repaint();
        drop.push_back(timer.nsecsElapsed() / 1e6);
        if (form.Images[0]->GetPicture().decodedSize().isEmpty() || dialogs.boxes.size() > 0)
            qFatal("the photo was not drawn");
        scale = pictureio::jpegScaleEighths(size, largestTileSide());
        bare.push_back(bareDecodeMs(bytes, scale));
    }
    std::printf("%-34s %8.1f ms  bare decode at %d/8 %6.1f ms  ratio %.2f  (%.1f MB file)\n",
                qPrintable(name), median(drop), scale, median(bare), median(drop) / median(bare),
                bytes.size() / 1048576.0);
}

// The processor time of one picture's load and decode on this thread, as the first draw of a slot.
double decodeCpuMs(const QString &path)
{
    timespec start{}, end{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    const QSize kept = Picture::load(path, largestTileSide()).decodedSize();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    if (kept.isEmpty())
        qFatal("nothing was decoded");
    return (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

// The bare decodes the six-photo layout is measured against: the six one after another, and the six
// spread over the machine's cores as the program spreads them.
double bareDecodesMs(const QList<QByteArray> &files, int scaleEighths, bool spread)
{
    QElapsedTimer timer;
    timer.start();
    if (!spread) {
        for (const QByteArray &bytes : files)
            bareDecodeMs(bytes, scaleEighths);
        return timer.nsecsElapsed() / 1e6;
    }
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++)
            bareDecodeMs(files[i], scaleEighths);
    };
    std::vector<std::thread> workers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (qsizetype i = 1; i < std::min<qsizetype>(cores, files.size()); ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    return timer.nsecsElapsed() / 1e6;
}

// In a child: a window just shown loads the layout, as chosen in the dialog, and paints it.
int measureLayout(const QString &layout)
{
    ScriptedDialogs dialogs;
    TMainForm1 form;
    TCaptureForm1 capture;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 2;
    dialogs.answerFile(layout);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
    settle(form);
    form.repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    for (TImage *picture : form.Images)
        if (picture->GetPicture().needsDecode() || !dialogs.boxes.isEmpty())
            return 3;
    std::printf("%.1f %ld\n", ms, peakKilobytes());
    return 0;
}

// In a child: a window loads the layout of photos on a slow share and paints them, while a timer
// every 5 ms notes how long the window went without answering. Prints that longest gap and the time
// from the click to the last slot drawn.
int measureSlowLayout(const QString &layout)
{
    ScriptedDialogs dialogs;
    TMainForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 2;
    dialogs.answerFile(layout);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0, clicked = 0, settled = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QObject::connect(&form, &TMainForm1::BoardSettled, &loop, [&] {
        settled = clock.nsecsElapsed();
        // the slots' paints too
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(20, &form, [&] {
        clicked = clock.nsecsElapsed();
        QTest::mouseClick(form.SpeedButton0, Qt::LeftButton);
    });
    last = clock.nsecsElapsed();
    tick.start();
    loop.exec();
    for (TImage *picture : form.Images)
        if (picture->GetPicture().needsDecode() || picture->GetPicture().isEmpty() ||
            !dialogs.boxes.isEmpty())
            return 3;
    std::printf("%.1f %.1f\n", longest / 1e6, (settled - clicked) / 1e6);
    return 0;
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// In a child started at startedNs on the monotonic clock: starts as the program does and reports
// when the main window has painted for the first time.
int measureStartUp(int argc, char **argv, qint64 startedNs)
{
    Application application(argc, argv);
    application.SetTitle(QString::fromUtf16(texts::ApplicationTitle));
    application.CreateForm(MainForm1);
    application.CreateForm(CaptureForm1);
    struct FirstPaint : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    MainForm1->installEventFilter(&watch);
    MainForm1->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    std::printf("%.1f %ld\n", (monotonicNs() - startedNs) / 1e6, peakKilobytes());
    return 0;
}

QStringList runChild(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
}

} // namespace

// The costliest decode known for its bytes against a photo of about the same file size: each
// alone, then six of each on one board.
void costlyDecodeRows(const QTemporaryDir &dir)
{
    const QString costly = dir.filePath(QStringLiteral("costly.jpg"));
    const QByteArray costlyBytes = makeCostlyArithmeticJpeg({7000, 7000});
    writeFile(costly, costlyBytes);
    QByteArray photoBytes;
    for (int side = 400; photoBytes.size() < costlyBytes.size(); side += side / 8)
        photoBytes = makeJpeg(photoLike({side * 4 / 3, side}, true), 90);
    const QString photo = dir.filePath(QStringLiteral("photo-same-size.jpg"));
    writeFile(photo, photoBytes);
    for (const auto &[name, path, bytes] : {std::tuple{"costly arithmetic 7000x7000", costly, costlyBytes},
                                            std::tuple{"photo of about the same size", photo, photoBytes}}) {
        std::vector<double> cpu;
        for (int i = 0; i < Runs; ++i)
            cpu.push_back(decodeCpuMs(path));
        std::printf("Decode of a %-30s (%.1f MB): %7.1f ms CPU, peak %s MB alone, %s MB six on a board\n",
                    name, bytes.size() / 1048576.0, median(cpu), qPrintable(childPeak({path})),
                    qPrintable(childPeak(QStringList(6, path))));
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--startup")
        return measureStartUp(argc, argv, QByteArray(argv[2]).toLongLong());
    if (qEnvironmentVariableIsEmpty("QUILTORA_BENCH_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's remarks on fixed window sizes are noise here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--memory")
        return measureMemory(args.mid(2));
    if (args.value(1) == u"--layout")
        return measureLayout(args.value(2));
    if (args.value(1) == u"--slow-layout")
        return measureSlowLayout(args.value(2));

    QTemporaryDir dir;
    if (args.value(1) == u"--decodes") {
        costlyDecodeRows(dir);
        return 0;
    }
    std::printf(
        "Drop to painted slot (median of %d), against libjpeg alone at the scale the program chose:\n", Runs);
    dropToPainted(dir, QStringLiteral("4000x3000-smooth.jpg"), {4000, 3000}, false);
    dropToPainted(dir, QStringLiteral("4000x3000-noisy.jpg"), {4000, 3000}, true);
    dropToPainted(dir, QStringLiteral("6000x4000-smooth.jpg"), {6000, 4000}, false);
    dropToPainted(dir, QStringLiteral("6000x4000-noisy.jpg"), {6000, 4000}, true);

    QStringList six;
    for (int k = 1; k <= 6; ++k)
        six << dir.filePath(k % 2 ? QStringLiteral("6000x4000-noisy.jpg")
                                  : QStringLiteral("6000x4000-smooth.jpg"));
    {
        ScriptedDialogs dialogs;
        TMainForm1 form;
        fillBoard(form, six);
        std::vector<double> change;
        TSpeedButton *order[] = {arrangementButton(form, "3x2t"), arrangementButton(form, "2x3y"),
                                 arrangementButton(form, "2x2t"), arrangementButton(form, "2x2y")};
        for (int i = 0; i < Runs * 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(order[std::size_t(i) % std::size(order)], Qt::LeftButton);
            change.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("\nArrangement change with six 6000x4000 photos (median of %d): %.1f ms\n", Runs * 2,
                    median(change));
    }

    std::printf("\nPeak memory of a board with six 6000x4000 photos: %s MB\n", qPrintable(childPeak(six)));

    // Headers that announce an absurd size; the files themselves are small.
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    QByteArray hugeJpeg = makeJpeg(tiny);
    const qsizetype sof = hugeJpeg.indexOf("\xFF\xC0");
    hugeJpeg[sof + 5] = char(0xFF), hugeJpeg[sof + 6] = char(0xDC), hugeJpeg[sof + 7] = char(0xFF),
                   hugeJpeg[sof + 8] = char(0xDC);
    writeFile(dir.filePath(QStringLiteral("huge.jpg")), hugeJpeg);
    QByteArray hugeBmp = makeBmp(tiny);
    hugeBmp[18] = char(0xDC), hugeBmp[19] = char(0xFF), hugeBmp[22] = char(0xDC), hugeBmp[23] = char(0xFF);
    writeFile(dir.filePath(QStringLiteral("huge.bmp")), hugeBmp);
    // Within the pixel limit but far larger than a slot: 15000 x 12000, all of it read.
    QByteArray bigBmp = makeBmp(QImage(1, 1, QImage::Format_RGB32));
    const int bw = 15000, bh = 12000;
    bigBmp.resize(54);
    for (int i = 0; i < 4; ++i) {
        bigBmp[18 + i] = char((bw >> (8 * i)) & 0xFF);
        bigBmp[22 + i] = char((bh >> (8 * i)) & 0xFF);
    }
    bigBmp.append(QByteArray(qsizetype(((bw * 3 + 3) & ~3)) * bh, char(0x80)));
    writeFile(dir.filePath(QStringLiteral("big.bmp")), bigBmp);
    bigBmp.clear();
    // A progressive JPEG keeps all of its coefficients while it decodes: 240 megapixels announced.
    QByteArray progressive = encodeJpegReference(photoLike({64, 64}, true), 90, JpegDeviation::Progressive);
    const qsizetype sof2 = progressive.indexOf("\xFF\xC2");
    const int pw = 16000, ph = 15000;
    progressive[sof2 + 5] = char(ph >> 8), progressive[sof2 + 6] = char(ph & 0xFF);
    progressive[sof2 + 7] = char(pw >> 8), progressive[sof2 + 8] = char(pw & 0xFF);
    writeFile(dir.filePath(QStringLiteral("progressive.jpg")), progressive);
    std::printf("Peak memory dropping a progressive JPEG announcing 16000x15000: %s MB\n",
                qPrintable(childPeak({dir.filePath(QStringLiteral("progressive.jpg"))})));
    costlyDecodeRows(dir);
    qsizetype boxes = 0;
    const QString peak =
        childPeak({dir.filePath(QStringLiteral("huge.jpg")), dir.filePath(QStringLiteral("huge.bmp")),
                   dir.filePath(QStringLiteral("big.bmp"))},
                  &boxes);
    std::printf(
        "Peak memory dropping 65500x65500 JPEG and BMP headers and a 15000x12000 BMP: %s MB (%lld refused)\n",
        qPrintable(peak), static_cast<long long>(boxes));

    // A layout of six large photos, chosen in the dialog, to all six painted.
    {
        QList<QByteArray> files;
        QByteArray layout = "[SET]\r\nLayout=3x2t\r\n";
        for (int k = 1; k <= 6; ++k) {
            const QString path = dir.filePath(QStringLiteral("layout-%1.jpg").arg(k));
            QImage picture = photoLike({6000, 4000}, true);
            picture.setPixel(k, k, qRgb(255, 255, 255)); // six files, six pictures
            files << makeJpeg(picture, 90);
            writeFile(path, files.back());
            layout += "Image" + QByteArray::number(k) + "_FilePath=" + QFile::encodeName(path) + "\r\n";
        }
        const QString layoutFile = dir.filePath(QStringLiteral("six.plo"));
        writeFile(layoutFile, layout);
        std::vector<double> painted, sequential, spread;
        long peak = 0;
        for (int i = 0; i < Runs; ++i) {
            const QStringList out = runChild({QStringLiteral("--layout"), layoutFile});
            painted.push_back(out.value(0).toDouble());
            peak = std::max(peak, out.value(1).toLong());
            sequential.push_back(
                bareDecodesMs(files, pictureio::jpegScaleEighths({6000, 4000}, largestTileSide()), false));
            spread.push_back(
                bareDecodesMs(files, pictureio::jpegScaleEighths({6000, 4000}, largestTileSide()), true));
        }
        std::printf(
            "\nLayout of six 6000x4000 photos (%.1f MB each), chosen to painted (median of %d): %.1f ms\n"
            "  bare decodes at %d/8: %.1f ms one after another, %.1f ms over %u cores; ratio %.2f\n"
            "  peak memory %.1f MB\n",
            files[0].size() / 1048576.0, Runs, median(painted),
            pictureio::jpegScaleEighths({6000, 4000}, largestTileSide()), median(sequential), median(spread),
            std::max(1u, std::thread::hardware_concurrency()), median(painted) / median(spread),
            peak / 1024.0);
    }

    // The same load from a share whose every read and status call takes 500 ms: how long at most
    // the window does not answer meanwhile. Smaller photos, or one load would take many minutes.
    {
        const QString folder = dir.filePath(QStringLiteral("share"));
        QDir().mkpath(folder);
        for (int k = 1; k <= 6; ++k) {
            QImage picture = photoLike({6000, 4000}, false);
            picture.setPixel(k, k, qRgb(255, 255, 255));
            writeFile(folder + QStringLiteral("/slow-%1.jpg").arg(k), makeJpeg(picture, 90));
        }
        const SlowMount share(folder, SlowMount::Mode::Delay, 500);
        if (!share.unavailable().isEmpty()) {
            std::printf("\nLayout of six photos from a 500 ms file system: not measured, %s\n",
                        qPrintable(share.unavailable()));
        } else {
            QByteArray layout = "[SET]\r\nLayout=3x2t\r\n";
            for (int k = 1; k <= 6; ++k)
                layout += "Image" + QByteArray::number(k) +
                          "_FilePath=" + QFile::encodeName(share.path(QStringLiteral("slow-%1.jpg").arg(k))) +
                          "\r\n";
            const QString layoutFile = dir.filePath(QStringLiteral("slow.plo"));
            writeFile(layoutFile, layout);
            const QStringList out = runChild({QStringLiteral("--slow-layout"), layoutFile});
            std::printf("\nLayout of six 6000x4000 photos (%.1f MB each) from a file system whose every read "
                        "takes 500 ms:\n  longest time the window did not answer %s ms (goal: under 50), "
                        "click to last slot read %s ms\n",
                        QFileInfo(folder + QStringLiteral("/slow-1.jpg")).size() / 1048576.0,
                        qPrintable(out.value(0)), qPrintable(out.value(1)));
        }
    }

    // The process started to its main window painted, as the program starts.
    {
        std::vector<double> startUp;
        long peak = 0;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        for (int i = 0; i < Runs; ++i) {
            const QStringList out =
                runChild({QStringLiteral("--startup"), QString::number(monotonicNs())}, environment);
            startUp.push_back(out.value(0).toDouble());
            peak = std::max(peak, out.value(1).toLong());
        }
        std::printf("\nStart to first painted window (median of %d, %s): %.1f ms, peak memory %.1f MB\n",
                    Runs, qPrintable(QGuiApplication::platformName()), median(startUp), peak / 1024.0);
    }
    return 0;
}
