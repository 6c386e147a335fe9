#pragma once

#include "platform/form.h"
#include "platform/widgets.h"

namespace quiltora {

/// The hidden window that holds the capture surface of the board.
class TCaptureForm1 : public TForm {
    Q_OBJECT
public:
    TCaptureForm1();
    ~TCaptureForm1() override;

    TImage *Image0 = nullptr;
};

extern TCaptureForm1 *CaptureForm1;

} // namespace quiltora
