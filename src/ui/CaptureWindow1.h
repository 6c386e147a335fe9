#pragma once

#include "platform/controls/form.h"
#include "platform/controls/widgets.h"

namespace quiltora {

/// The hidden window that holds the capture surface of the board.
class TCaptureForm1 : public TForm {
    Q_OBJECT
public:
    TCaptureForm1();
    ~TCaptureForm1() override;

    TImage *Image0 = nullptr;

    /// Makes a new capture surface of target size from the board and keeps it in Image0.
    QImage Capture(QWidget *board, QSize target);
};

extern TCaptureForm1 *CaptureForm1;

} // namespace quiltora
