#pragma once

#include <QByteArray>

class QWidget;

namespace quiltora {

/// Whether this build can ask a Wayland compositor for activation tokens: only through the window
/// interface of a Qt that offers it (6.8 does, 6.4 does not).
bool canAskForActivationTokens();

/// The token, issued by the Wayland compositor for the user's last click or key press in window, with
/// which a program started now may bring its window to the front where the compositor keeps others
/// from taking the focus. Empty off Wayland, where the compositor has no activation, when the build
/// cannot ask (canAskForActivationTokens), or when no answer came within a moment, during which
/// windows keep painting but take no input.
QByteArray activationToken(const QWidget *window);

} // namespace quiltora
