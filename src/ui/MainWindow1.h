#pragma once

#include "board/arrangement.h"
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

/// The main window: the board with its six slots, the two bars and the two tool strips.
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
    // The left strip.
    TPanel *Panel1 = nullptr;
    TGradBox *GradBox3 = nullptr;
    TSpeedButton *SpeedButton10 = nullptr;
    TSpeedButton *SpeedButton11 = nullptr;
    TGradBox *GradBox4 = nullptr;
    TSpeedButton *SpeedButton20 = nullptr;
    TSpeedButton *SpeedButton21 = nullptr;
    // The board and its slots, in drawing order.
    TPanel *Panel0 = nullptr;
    TShape *Shape2 = nullptr;
    TShape *Shape3 = nullptr;
    TImage *Image1 = nullptr;
    TShadowLabel *Label1 = nullptr;
    TImage *Image2 = nullptr;
    TShadowLabel *Label2 = nullptr;
    TImage *Image3 = nullptr;
    TImage *Image4 = nullptr;
    TShadowLabel *Label3 = nullptr;
    TShadowLabel *Label4 = nullptr;
    TImage *Image5 = nullptr;
    TShadowLabel *Label5 = nullptr;
    TShape *Shape6 = nullptr;
    TImage *Image6 = nullptr;
    TShadowLabel *Label6 = nullptr;

    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
    TFileDialog SavePictureDialog1;
    /// The desktop's mail system, found out at the first mail and kept for the run.
    SimpleMapi Mapi;

    /// "1" to "6": the slot whose picture the pointer last moved over; empty until then.
    QString TargetSlot;

    /// Slot k (1..6) is Images[k - 1] with Labels[k - 1].
    std::array<TImage *, SlotCount> Images{};
    std::array<TShadowLabel *, SlotCount> Labels{};
    /// The arrangement buttons in the order of the arrangements table.
    std::array<TSpeedButton *, 4> ArrangementButtons{};

    /// The arrangement whose button is down.
    std::optional<Arrangement> CurrentArrangement() const;
    /// Slot k, 1 to 6.
    Slot slotAt(int k) const { return Slot(Images[std::size_t(k - 1)], Labels[std::size_t(k - 1)]); }

    void SpeedButton10Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton2Click(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void SpeedButton0Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton99Click(QObject *sender);
    void Panel0Resize(QObject *sender);
    /// Image1MouseMove ... Image6MouseMove in one: the pointer moved over a slot's picture, with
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

    quint64 commands_ = 0;
    std::array<quint64, SlotCount> slotChangedBy_{};
    std::vector<std::shared_ptr<ReadGroup>> readGroups_;
};

extern TMainForm1 *MainForm1;

} // namespace quiltora
