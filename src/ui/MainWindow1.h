#pragma once

#include "board/arrangement.h"
#include "board/board.h"
#include "board/slots.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/form.h"
#include "platform/controls/widgets.h"
#include "platform/desktop/mail.h"
#include "platform/pictures/pictureloader.h"

#include <QFuture>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quiltora {

/// The main window: the board with its slots, the two bars and the two tool strips.
class TMainForm1 : public TForm {
    Q_OBJECT
public:
    TMainForm1();
    ~TMainForm1() override;

    // Drawn on the window itself, below the panels.
    TGradBox *GradBox2 = nullptr;
    TGradBox *GradBox1 = nullptr;
    TdxfLabel *dxfLabel2 = nullptr;
    // The bottom strip.
    TPanel *Panel2 = nullptr;
    TSpeedButton *SpeedButton5 = nullptr;
    TSpeedButton *SpeedButton0 = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    TSpeedButton *SpeedButton4 = nullptr;
    TSpeedButton *SpeedButton99 = nullptr;
    // The left strip: under each caption the buttons of the arrangements with its tile shape, named
    // in the arrangements table.
    TPanel *Panel1 = nullptr;
    TGradBox *GradBox3 = nullptr; // "よこ", over the landscape arrangements
    TGradBox *GradBox4 = nullptr; // "たて", over the portrait ones
    // The board; its slots' controls are named Image<k>, Label<k> and, where yellow, Shape<k>.
    TPanel *Panel0 = nullptr;

    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
    TFileDialog SavePictureDialog1;
    /// The desktop's mail system, found out at the first mail and kept for the run.
    SimpleMapi Mapi;

    /// The number of the slot whose picture the pointer last moved over; empty until then.
    QString TargetSlot;

    /// Slot k (from 1) is Images[k - 1] with Labels[k - 1].
    std::vector<TImage *> Images;
    std::vector<TShadowLabel *> Labels;
    /// Every arrangement's button, top to bottom in the strip.
    std::vector<TSpeedButton *> ArrangementButtons;

    /// The button that chooses this arrangement.
    TSpeedButton *ButtonOf(const Arrangement &arrangement) const;
    /// The arrangement whose button is down; none only while the window is being built.
    const Arrangement *CurrentArrangement() const;
    /// Slot k, from 1 to the board's size.
    Slot slotAt(int k) const { return board_.slot(k); }
    const Board &board() const { return board_; }

    void SpeedButton10Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void SpeedButton0Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton99Click(QObject *sender);
    void Panel0Resize(QObject *sender);
    /// Image1MouseMove, Image2MouseMove, ... in one: the pointer moved over a slot's picture, with
    /// whatever buttons or keys held; that slot takes the next drop.
    void ImageMouseMove(QObject *sender, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y);

    /// Whether a slot's photo is still being read (a read whose slot changed since does not count).
    bool ReadsPending() const;
    /// Waits for the pending reads, the window answering meanwhile with a busy pointer and taking
    /// no command; false when the program is quitting instead.
    bool WaitForReads();

signals:
    /// The last pending read has ended and its slot is drawn: the board is as the commands left it.
    void BoardSettled();

protected:
    void WMDropFiles(const QStringList &files) override;

private:
    void buildFromDescription();
    void buildArrangementStrip();
    void buildSlots();
    void wireEvents();

    // A read for slot k (0: for no slot) and what is done with its result on this thread.
    struct PendingRead {
        int k = 0;
        quint64 command = 0; // the number of the command that started it
        std::optional<QFuture<PictureRead>> future;
        std::function<void(const PictureRead &)> apply;
    };
    // One command's reads, whose results are applied in their order.
    struct ReadGroup {
        std::deque<PendingRead> reads;
        bool applying = false;
    };
    /// The number of a new command: commands are numbered in the order they are given.
    quint64 NextCommand();
    /// Slot k was changed by the given command: a result still on its way for it from an older
    /// command is dropped, as that command's effect would have been overwritten.
    void SlotChanged(int k, quint64 command);
    /// Whether the read's result still counts: no newer command has changed its slot.
    bool Current(const PendingRead &read) const;
    /// The busy pointer over every slot that still waits for a read that counts.
    void ShowBusySlots();
    void StartReads(std::vector<PendingRead> reads);
    void ApplyReady(const std::shared_ptr<ReadGroup> &group);
    void ApplyAllReady();

    Board board_;
    quint64 commands_ = 0;
    std::vector<quint64> slotChangedBy_;
    std::vector<std::shared_ptr<ReadGroup>> readGroups_;
};

extern TMainForm1 *MainForm1;

} // namespace quiltora
