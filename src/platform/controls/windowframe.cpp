/*
 * Asks an X11 window manager, through the Motif hints property, for a frame that can be moved and
 * closed and shows a border, title and window menu. The X connection comes from Qt's native
 * interface. The hints atom is interned, the five-field MotifHints record is written as that
 * property, and the request is flushed.
 */
#include "platform/controls/windowframe.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace quiltora {

namespace {

// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS.
struct MotifHints {
    uint32_t flags;
    uint32_t functions;
    uint32_t decorations;
    int32_t inputMode;
    uint32_t status;
};
constexpr uint32_t HintsFunctions = 1, HintsDecorations = 2;
constexpr uint32_t FunctionMove = 4, FunctionClose = 32;
constexpr uint32_t DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;

} // namespace

void askForFixedFrame(QWidget *window)
{
    // On any other platform, such as Wayland, there is no X11 application interface, so the call
    // returns without effect.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    static constexpr char Name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    if (!atom)
        return;
    const MotifHints hints{HintsFunctions | HintsDecorations, FunctionMove | FunctionClose,
                           DecorBorder | DecorTitle | DecorMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom->atom,
                        atom->atom, 32, 5, &hints);
    std::free(atom);
    // The xcb reply was allocated by xcb, so it is freed here, and the flush sends the buffered
    // request at once rather than leaving it queued.
    xcb_flush(connection);
}

} // namespace quiltora
