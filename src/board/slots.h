#pragma once

#include "platform/controls/widgets.h"
#include "platform/pictures/picture.h"

namespace quiltora {

/// One slot of the board: its state lives in its picture and caption controls.
class Slot {
public:
    Slot(TImage *picture, TShadowLabel *caption) : picture_(picture), caption_(caption) {}

    QString path() const { return picture_->Hint(); }
    void setPath(const QString &path) { picture_->SetHint(path); }
    /// A picture read in full (away from the window's thread) replaces the shown one.
    void setPicture(Picture picture) { picture_->SetPicture(std::move(picture)); }
    void emptyPicture() { picture_->SetPicture({}); }
    QString captionText() const { return caption_->Caption(); }
    void setCaptionText(const QString &text) { caption_->SetCaption(text); }
    bool captionShown() const { return caption_->isShown(); }
    void showCaption(bool shown) { caption_->setShown(shown); }

private:
    TImage *picture_;
    TShadowLabel *caption_;
};

} // namespace quiltora
