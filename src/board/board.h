#pragma once

#include "board/arrangement.h"
#include "board/slots.h"
#include "platform/controls/widgets.h"
#include "platform/pictures/picture.h"

#include <functional>
#include <optional>
#include <vector>

namespace quiltora {

/// The board's slots, numbered from 1, and what the commands do to them: every change of a slot's
/// contents or visibility goes through here.
class Board {
public:
    struct SlotControls {
        TImage *picture = nullptr;
        TShadowLabel *caption = nullptr;
        TShape *placeholder = nullptr; // none for a slot that is never yellow
    };

    Board() = default;
    explicit Board(std::vector<SlotControls> controls) : slots_(std::move(controls)) {}

    int size() const { return int(slots_.size()); }
    Slot slot(int k) const { return Slot(controls(k).picture, controls(k).caption); }
    /// The slot whose picture this is.
    std::optional<int> slotOf(const QObject *picture) const;

    /// A dropped photo takes slot k: its picture, its path and its date caption, shown.
    void fill(int k, Picture picture, const QString &path, const QString &caption);
    /// A layout's values take slot k: the path, then the picture (asked for only when the path names
    /// a file, and able to throw, which ends the step there), then the caption, shown when it has text.
    void restore(int k, const QString &path, const std::function<Picture()> &picture, const QString &caption);
    /// Slot k shows nothing: no picture, no path, no caption (its text stays for the next fill).
    void empty(int k);
    /// Slot k (with its placeholder, when it lies on yellow) appears, or disappears keeping its
    /// contents and bounds.
    void show(int k, bool yellow);
    void hide(int k);
    /// The slots laid out for a: its slots in their tiles and shown, every other one hidden.
    void arrange(const Arrangement &a);

private:
    const SlotControls &controls(int k) const { return slots_[std::size_t(k - 1)]; }
    std::vector<SlotControls> slots_;
};

} // namespace quiltora
