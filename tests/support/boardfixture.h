#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <string_view>

class QWidget;

namespace quiltora {
class TMainForm1;
class TSpeedButton;
} // namespace quiltora

namespace quiltora::test {

/// A 24-bit bottom-up Windows bitmap of image.
QByteArray makeBmp(const QImage &image);

/// An image of size in four coloured quarters: red, green / blue, yellow.
QImage quarters(QSize size);

/// Sets a file's last-write time so that, read with the UTC offset in force now, it is this local time.
bool setLocalWriteTime(const QString &path, int year, int month, int day, int hour, int minute, int second);

/// Drags the files onto window and drops them at pos, through Qt's own drag and drop events; pos
/// is over the left bar unless given, where a drag moves over no slot. The drop's reads are waited
/// for (settle) when window is the main window.
/// Returns whether the window took the drag at entry.
bool dropFiles(QWidget *window, const QStringList &paths, QPoint pos = {16, 162});

/// Drags the files onto window along the points given (a drag entering at the first and moving to
/// each next), then drops them at the last, as a drag from another program does.
bool dragAlong(QWidget *window, const QStringList &paths, const QList<QPoint> &points);

/// dragAlong without waiting for the reads the drop starts.
bool dropWithoutWaiting(QWidget *window, const QStringList &paths, const QList<QPoint> &points = {{16, 162}});

/// Lets the window answer until no photo of the board is still being read, as a user waits for the
/// slots to be drawn; false when that took more than a minute.
bool settle(TMainForm1 &form);

/// The button of the arrangement with this layout code ("2x3y"); the test fails on a code the
/// program's table does not have.
TSpeedButton *arrangementButton(const TMainForm1 &form, std::string_view code);
/// The layout codes of the arrangements whose button is down.
QStringList arrangementsDown(const TMainForm1 &form);

/// Moves the pointer over slot k's picture, as the user does before a drop.
void pointAtSlot(TMainForm1 &form, int k);

} // namespace quiltora::test
