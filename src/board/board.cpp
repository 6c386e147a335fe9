/*
 * Board's operations on slot k (from 1 to size()) build a Slot over that slot's picture and
 * caption controls, so every change lands in those controls. fill and restore differ in order and
 * caption visibility, empty clears what fill sets, and arrange places, shows and hides every slot
 * for one arrangement.
 */
#include "board/board.h"

namespace quiltora {

std::optional<int> Board::slotOf(const QObject *picture) const
{
    // A linear search; nullopt when no slot owns this picture.
    for (int k = 1; k <= size(); ++k)
        if (controls(k).picture == picture)
            return k;
    return std::nullopt;
}

void Board::fill(int k, Picture picture, const QString &path, const QString &caption)
{
    Slot s = slot(k);
    s.setPicture(std::move(picture));
    s.setPath(path);
    s.setCaptionText(caption);
    s.showCaption(true);
}

void Board::restore(int k, const QString &path, const std::function<Picture()> &picture,
                    const QString &caption)
{
    Slot s = slot(k);
    // The path is set before the picture, so when picture() throws the new path stays and the
    // caption is left untouched.
    s.setPath(path);
    // an empty path leaves the picture as it was
    if (!path.isEmpty())
        s.setPicture(picture());
    s.setCaptionText(caption);
    s.showCaption(!caption.isEmpty());
}

void Board::empty(int k)
{
    Slot s = slot(k);
    s.emptyPicture();
    s.setPath({});
    s.showCaption(false);
}

void Board::show(int k, bool yellow)
{
    const SlotControls &c = controls(k);
    c.picture->show();
    if (c.placeholder)
        c.placeholder->setVisible(yellow);
}

void Board::hide(int k)
{
    const SlotControls &c = controls(k);
    c.picture->hide();
    if (c.placeholder)
        c.placeholder->hide();
}

void Board::arrange(const Arrangement &a)
{
    // holds is true only for 1 to slotCount(), so the loop stops at the first slot a lacks and
    // later slots keep their bounds.
    for (int k = 1; k <= size() && a.holds(k); ++k)
        controls(k).picture->setGeometry(QRect(a.place(k), a.tile()));
    for (int k = 1; k <= size(); ++k) {
        if (a.holds(k))
            show(k, a.yellow(k));
        else
            hide(k);
    }
    // a placeholder follows its picture also while both are hidden
    for (const SlotControls &c : slots_) {
        if (c.placeholder)
            c.placeholder->setGeometry(c.picture->geometry());
        // Uses a's tile height even for hidden slots, so each caption sits right when its slot
        // appears later.
        c.caption->move(captionPlace(c.picture->geometry(), a.tile().height()));
    }
}

} // namespace quiltora
