/*
 * Asks the Wayland compositor, through Qt's private window interface, for an xdg activation token
 * tied to the user's last input. A build without QUILTORA_WAYLAND_ACTIVATION has no such request:
 * it reports that no token can be had and always returns an empty one.
 */
#include "platform/controls/activation.h"

#include <QWidget>

#ifdef QUILTORA_WAYLAND_ACTIVATION
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qpa/qplatformwindow_p.h>

#include <chrono>
#endif

namespace quiltora {

#ifdef QUILTORA_WAYLAND_ACTIVATION

bool canAskForActivationTokens()
{
    return true;
}

QByteArray activationToken(const QWidget *window)
{
    // A compositor answers within one round trip; one that does not may still start the program.
    constexpr std::chrono::milliseconds AnswerWait{500};
    const QWindow *handle = window ? window->window()->windowHandle() : nullptr;
    const auto *application =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>() : nullptr;
    auto *surface = handle ? handle->nativeInterface<QNativeInterface::Private::QWaylandWindow>() : nullptr;
    // Either is null off Wayland or when the window has no native handle, and the token is then
    // empty.
    if (!application || !surface)
        return {};
    QString token;
    bool answered = false;
    QEventLoop loop;
    const auto issued = [&](const QString &given) {
        token = given;
        answered = true;
        loop.quit();
    };
    // The loop is the connection's context, so the connection ends when the loop is destroyed and
    // a late answer cannot reach these locals.
    QObject::connect(surface, &QNativeInterface::Private::QWaylandWindow::xdgActivationTokenCreated, &loop,
                     issued);
    surface->requestXdgActivationToken(application->lastInputSerial());
    // The answer may already have come during the request. Otherwise the loop runs until the
    // answer comes or the timer quits it, and a timeout leaves the token empty.
    if (!answered) {
        QTimer::singleShot(AnswerWait, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return token.toUtf8();
}

#else

bool canAskForActivationTokens()
{
    return false;
}

QByteArray activationToken(const QWidget *)
{
    return {};
}

#endif

} // namespace quiltora
