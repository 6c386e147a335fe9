/*
 * Builds test inputs and drives the main window the way a user would. makeBmp and quarters make
 * pictures, setLocalWriteTime sets a file's times through utimensat, and the drop helpers send Qt
 * drag-enter, drag-move and drop events straight to a window. dragAlong and dropFiles then call
 * settle, which waits on the form's BoardSettled signal until ReadsPending() is false.
 */
#include "support/boardfixture.h"

#include "board/arrangement.h"
#include "platform/files/filetime.h"
#include "ui/MainWindow1.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

namespace quiltora::test {

QByteArray makeBmp(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16, so
    // one zero byte ends every row.
    const int stride = (rgb.width() * 3 + 3) & ~3;
    const quint32 dataSize = stride * rgb.height();
    QByteArray out;
    auto put16 = [&](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.append("BM");
    // The 14-byte file header and the 40-byte info header put the pixels at offset 54, and the
    // file size counts both.
    put32(54 + dataSize);
    put32(0);
    put32(54);
    put32(40);
    put32(rgb.width());
    put32(rgb.height());
    put16(1);
    put16(24);
    put32(0);
    put32(dataSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // A positive height means rows are stored bottom to top, and each pixel is written blue,
    // green, red from the RGB888 bytes.
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar *line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            out.append(char(line[3 * x + 2])).append(char(line[3 * x + 1])).append(char(line[3 * x]));
        out.append(QByteArray(stride - rgb.width() * 3, '\0'));
    }
    return out;
}

QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int hw = size.width() / 2, hh = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           y < hh ? (x < hw ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                  : (x < hw ? qRgb(0, 0, 255) : qRgb(255, 255, 0)));
    return image;
}

bool setLocalWriteTime(const QString &path, int year, int month, int day, int hour, int minute, int second)
{
    // The fields are converted by unixFromCivil and shifted by utcOffsetNow(); access and
    // modification times are both set, and false means utimensat failed.
    const qint64 utc = unixFromCivil({year, month, day, hour, minute, second}) - utcOffsetNow();
    const timespec times[2] = {{utc, 0}, {utc, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool dropFiles(QWidget *window, const QStringList &paths, QPoint pos)
{
    return dragAlong(window, paths, {pos});
}

bool dragAlong(QWidget *window, const QStringList &paths, const QList<QPoint> &points)
{
    if (!dropWithoutWaiting(window, paths, points))
        return false;
    if (auto *form = qobject_cast<TMainForm1 *>(window))
        settle(*form);
    return true;
}

bool dropWithoutWaiting(QWidget *window, const QStringList &paths, const QList<QPoint> &points)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // points must hold at least one entry; a refused enter sends no move or drop and returns
    // false, while a refused drop still returns true.
    QDragEnterEvent enter(points.front(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted())
        return false;
    for (const QPoint &at : points.mid(1)) {
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
    }
    QDropEvent drop(QPointF(points.back()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return true;
}

// ReadsPending is checked before entering the loop, since a BoardSettled that already came would
// never end it; the 60 s timer ends it otherwise, and the recheck turns that timeout into false.
bool settle(TMainForm1 &form)
{
    // on the signal, not by polling: the benchmark measures through here
    if (form.ReadsPending()) {
        QEventLoop loop;
        QObject::connect(&form, &TMainForm1::BoardSettled, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !form.ReadsPending();
}

TSpeedButton *arrangementButton(const TMainForm1 &form, std::string_view code)
{
    // %.*s prints the string_view, which need not end in a null character.
    const Arrangement *arrangement = arrangementCoded(code);
    if (!arrangement)
        qFatal("No arrangement has the code %.*s", int(code.size()), code.data());
    return form.ButtonOf(*arrangement);
}

QStringList arrangementsDown(const TMainForm1 &form)
{
    QStringList down;
    for (const Arrangement &a : arrangements())
        if (form.ButtonOf(a)->isChecked())
            down << QString::fromLatin1(a.code.data(), qsizetype(a.code.size()));
    return down;
}

void pointAtSlot(TMainForm1 &form, int k)
{
    TImage *picture = form.Images[k - 1];
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), picture->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &move);
}

} // namespace quiltora::test
