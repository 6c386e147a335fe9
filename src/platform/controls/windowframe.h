#pragma once

class QWidget;

namespace quiltora {

/// Asks the window manager for a frame with a caption and a close box only: the window can be
/// moved and closed, not resized, maximised or minimised. Through the Motif hints that X11 window
/// managers read; the window type stays normal, so the window stays in task bars and window lists.
/// Does nothing where the window system is not X11.
void askForFixedFrame(QWidget *window);

} // namespace quiltora
