/*
 * Makes the never-shown capture window, records it in the global CaptureForm1, and turns a board
 * into an image that is kept in Image0 and also returned.
 */
#include "ui/CaptureWindow1.h"

#include "output/capture.h"

namespace quiltora {

TCaptureForm1 *CaptureForm1 = nullptr;

TCaptureForm1::TCaptureForm1()
{
    CaptureForm1 = this;
    setObjectName(QStringLiteral("CaptureForm1"));
    // Never shown; its stored place and size are kept for completeness.
    setGeometry(760, 45, 656, 518);
    Image0 = new TImage(this);
    Image0->setObjectName(QStringLiteral("Image0"));
    Image0->setGeometry(0, 0, 640, 480);
    Image0->hide();
}

TCaptureForm1::~TCaptureForm1()
{
    // Cleared only if the global still names this window.
    if (CaptureForm1 == this)
        CaptureForm1 = nullptr;
}

QImage TCaptureForm1::Capture(QWidget *board, QSize target)
{
    const QImage surface = captureBoard(board, target);
    Image0->SetPicture(Picture::fromImage(surface));
    return surface;
}

} // namespace quiltora
