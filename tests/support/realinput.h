#pragma once

#include <QList>
#include <QPoint>

namespace quiltora::test {

/// Real pointer input on the X server, through xdotool, as a user's hand gives it: what the window
/// receives is what the server makes of it. The calling thread keeps handling its own events
/// meanwhile, so a test can point at its own windows.
bool realClick(QPoint screenPoint);

/// Presses the first button at the first point, moves through the others in small steps, and
/// lets go at the last one.
bool realDrag(const QList<QPoint> &points, int stepsBetween = 24);

/// Waits while handling the calling thread's events.
void pause(int milliseconds);

} // namespace quiltora::test
