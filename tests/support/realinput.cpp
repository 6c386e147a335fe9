/*
 * Drives the real pointer by running xdotool as a child process while the calling thread keeps
 * handling its events, so its own windows can answer the server; a pause follows each step, so
 * clicks and drags reach the window in the order a hand gives them.
 */
#include "support/realinput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

namespace quiltora::test {

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    if (!run.waitForStarted(10000))
        return false;
    // the pointer may be over a window of this very process, which answers the server meanwhile
    for (QDeadlineTimer end(10000); run.state() != QProcess::NotRunning && !end.hasExpired();) {
        run.waitForFinished(10);
        QCoreApplication::processEvents();
    }
    const bool done = run.state() == QProcess::NotRunning && run.exitStatus() == QProcess::NormalExit &&
                      run.exitCode() == 0;
    pause(30); // both programs answer each other's messages in between
    return done;
}

bool moveTo(QPoint at)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

} // namespace

void pause(int milliseconds)
{
    // Each wait lasts at most the time left, and at least 1 ms; a pause of 0 returns at once.
    for (QDeadlineTimer end(milliseconds); !end.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, end.remainingTime())));
}

bool realClick(QPoint screenPoint)
{
    if (!moveTo(screenPoint) || !xdotool({QStringLiteral("click"), QStringLiteral("1")}))
        return false;
    pause(300); // the click's command starts before the next look
    return true;
}

bool realDrag(const QList<QPoint> &points, int stepsBetween)
{
    if (points.isEmpty() || !moveTo(points.first()))
        return false;
    pause(300);
    if (!xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    pause(300);
    QPoint at = points.first();
    for (const QPoint &to : points.mid(1)) {
        // Intermediate points are linear fractions of the segment, e.g. from (0,0) to (24,48) in
        // 24 steps each step moves by (1,2) and the last lands on the target.
        for (int i = 1; i <= stepsBetween; ++i)
            if (!moveTo(at + (to - at) * i / stepsBetween))
                return false;
        at = to;
        pause(150);
    }
    return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

} // namespace quiltora::test
