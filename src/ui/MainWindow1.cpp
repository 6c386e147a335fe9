/*
 * Builds the main window from a fixed description: bars, the arrangement and command strips, and
 * the board panel with a picture, a caption and maybe a placeholder per slot, whose controls go to
 * a Board. Clicks and the board's resize run member handlers; drops and layout loads start picture
 * reads that run as futures. Reads are kept in groups and applied in each group's order as they
 * finish, and each slot change carries a rising command number, so a result older than the slot's
 * last change is dropped. Saving and mailing first wait, with input paused, until no current read
 * is left.
 */
#include "ui/MainWindow1.h"

#include "board/droprules.h"
#include "layout/layoutfile.h"
#include "output/capture.h"
#include "output/infolink.h"
#include "output/mailboard.h"
#include "platform/controls/activation.h"
#include "platform/controls/application.h"
#include "platform/desktop/mail.h"
#include "platform/desktop/shell.h"
#include "platform/files/files.h"
#include "platform/files/filetime.h"
#include "platform/text/failure.h"
#include "platform/text/regional.h"
#include "ui/CaptureWindow1.h"
#include "ui/resources.h"
#include "ui/texts.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>

#include <functional>

namespace quiltora {

// Set by the constructor and cleared by the destructor; Panel0Resize sizes the window through it.
TMainForm1 *MainForm1 = nullptr;

namespace {

const QColor Silver(192, 192, 192);
const QColor Grey(128, 128, 128);
const QColor LightYellow = QColor::fromRgb(colorFromValue(8454143));

// Creates a control with parent as its first constructor argument and any further arguments after
// it, then names and places it.
template <class Control, class... Args>
Control *make(QWidget *parent, const char *name, QRect bounds, Args &&...args)
{
    auto *control = new Control(parent, std::forward<Args>(args)...);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(bounds);
    return control;
}

TGradBox *makeBar(QWidget *parent, const char *name, QRect bounds)
{
    auto *bar = make<TGradBox>(parent, name, bounds);
    bar->TopColor = bar->LastColor = Silver;
    bar->DrawOutLine = true;
    return bar;
}

TGradBox *makeStripCaption(QWidget *parent, const char *name, QRect bounds, const QString &caption,
                           QColor from, TGradBox::TGradStyle style)
{
    auto *box = make<TGradBox>(parent, name, bounds);
    box->TopColor = from;
    box->LastColor = Qt::white;
    box->GradStyle = style;
    box->Caption = caption;
    box->CaptionLeft = 2;
    box->CaptionTop = 4;
    box->Font3D = true;
    box->Style3D = TGradBox::fsRaise3D;
    box->FontDepth = 1;
    box->BackFont = Grey;
    box->setFont(uiFont(12, true));
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    box->setPalette(palette);
    return box;
}

// A nonzero group makes the text bold and joins the button to that group; an empty accessibleName
// falls back to the text, so icon-only buttons pass an empty text and an explicit name.
TSpeedButton *makeButton(QWidget *parent, const char *name, QRect bounds, const QString &text,
                         const char16_t *icon, const QString &accessibleName, int group = 0)
{
    auto *button = make<TSpeedButton>(parent, name, bounds);
    button->setText(text);
    button->setFont(uiFont(12, group != 0));
    button->SetGroupIndex(group);
    if (icon)
        button->SetGlyph(QImage(QString::fromUtf16(icon)));
    button->setAccessibleName(accessibleName.isEmpty() ? text : accessibleName);
    return button;
}

// What a strip caption looks like over the buttons of each tile shape.
struct StripCaption {
    TileShape shape;
    const char *name;
    const char16_t *caption;
    const char16_t *buttonName; // a button's accessible name; %1 is its text
    QColor from;
    TGradBox::TGradStyle style;
};
// The strip shows these groups top to bottom in this order, so Across comes first.
const StripCaption StripCaptions[] = {
    {TileShape::Across, "GradBox3", texts::Across, texts::AcrossName, Qt::red, TGradBox::gsLeftRight},
    {TileShape::Upright, "GradBox4", texts::Upright, texts::UprightName, Qt::blue, TGradBox::gsTopBottom},
};

enum class SlotPart { Placeholder, Picture, Caption };
struct SlotControl {
    SlotPart part;
    int k;
};
// The order the first six slots' controls have always been drawn in, later over earlier; the
// controls of any further slot follow, each slot's placeholder, picture and caption in turn.
constexpr SlotControl FirstDrawn[] = {
    {SlotPart::Placeholder, 2}, {SlotPart::Placeholder, 3}, {SlotPart::Picture, 1}, {SlotPart::Caption, 1},
    {SlotPart::Picture, 2},     {SlotPart::Caption, 2},     {SlotPart::Picture, 3}, {SlotPart::Picture, 4},
    {SlotPart::Caption, 3},     {SlotPart::Caption, 4},     {SlotPart::Picture, 5}, {SlotPart::Caption, 5},
    {SlotPart::Placeholder, 6}, {SlotPart::Picture, 6},     {SlotPart::Caption, 6},
};

// Keeps FirstDrawn's entries whose slot exists and, for placeholders, whose slot has one, then
// appends in slot order whatever is still missing. With slotTotal 4, the entries of slots 5 and 6
// drop out; with slotTotal 7, slot 7's parts come last. Picture and caption exist for every k up
// to slotTotal, so each of those appears exactly once.
std::vector<SlotControl> drawingOrder(int slotTotal)
{
    auto exists = [slotTotal](SlotControl c) {
        return c.k <= slotTotal && (c.part != SlotPart::Placeholder || hasPlaceholder(c.k));
    };
    std::vector<SlotControl> order;
    for (SlotControl c : FirstDrawn)
        if (exists(c))
            order.push_back(c);
    for (int k = 1; k <= slotTotal; ++k)
        for (SlotPart part : {SlotPart::Placeholder, SlotPart::Picture, SlotPart::Caption}) {
            const SlotControl c{part, k};
            if (exists(c) &&
                std::ranges::none_of(order, [c](SlotControl o) { return o.part == c.part && o.k == c.k; }))
                order.push_back(c);
        }
    return order;
}

// Takes the user's input away from a window while it waits; painting and the close box still work.
class InputPause : public QObject {
public:
    explicit InputPause(QWidget *window) : window_(window)
    {
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~InputPause() override { QGuiApplication::restoreOverrideCursor(); }

protected:
    // Swallows the listed input events only when their target is a widget of window_; painting,
    // closing, every other event and input to other windows pass through.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *widget = qobject_cast<QWidget *>(watched);
            return widget && widget->window() == window_;
        }
        default:
            return false;
        }
    }

private:
    QWidget *window_;
};

} // namespace

TMainForm1::TMainForm1()
{
    // The arrangement step inside this constructor reaches the window through the global, and so
    // does every later size change: with two main windows alive, one would resize the other.
    if (MainForm1)
        qFatal("A second main window while the first is alive: the global MainForm1 would name only one");
    MainForm1 = this;
    buildFromDescription();
    wireEvents();
    TargetSlot.clear();
    setAcceptDrops(true);
    // Checking the first arrangement's button is what lets SpeedButton10Click find a current
    // arrangement; with none checked it would return without sizing the board.
    ButtonOf(arrangements().front())->setChecked(true);
    SpeedButton10Click(this);
}

TMainForm1::~TMainForm1()
{
    if (MainForm1 == this)
        MainForm1 = nullptr;
}

// The window as the user sees it at start, with the board at 640 x 480. Drawing order is creation
// order: the bars and the drop hint first, the three panels above them.
void TMainForm1::buildFromDescription()
{
    initResources();
    setObjectName(QStringLiteral("MainForm1"));
    // The 16 px drawing beside the 32 px one, so a title bar gets it instead of a blurred 32.
    QIcon programIcon(QString::fromUtf16(icons::Program));
    programIcon.addFile(QString::fromUtf16(icons::ProgramSmall));
    setWindowIcon(programIcon);
    setWindowTitle(QString::fromUtf16(texts::ApplicationTitle));
    setFont(uiFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(672, 512);
    move(22, 22);

    GradBox2 = makeBar(this, "GradBox2", {0, 480, 672, 32});
    GradBox2->setAccessibleName(QString::fromUtf16(texts::BottomBarName));
    DockBottom(GradBox2);
    GradBox1 = makeBar(this, "GradBox1", {0, 0, 32, 480});
    GradBox1->setAccessibleName(QString::fromUtf16(texts::LeftBarName));
    DockLeft(GradBox1);

    dxfLabel2 = make<TdxfLabel>(this, "dxfLabel2", {2, 168, 26, 290});
    dxfLabel2->Caption = QString::fromUtf16(texts::DropHint);
    dxfLabel2->setFont(uiFont(16, true));
    dxfLabel2->FontColor = Qt::white;
    dxfLabel2->Angle = 90;
    dxfLabel2->PenWidth = 1;
    dxfLabel2->Effect3D = {TdxfLabel::dxfFun, TdxfLabel::dxfRightBottom, 1, Grey};

    Panel2 = make<TPanel>(this, "Panel2", {224, 481, 446, 30}, Silver, true);
    Panel2->AccessibleRole = QAccessible::ToolBar;
    Panel2->setAccessibleName(QString::fromUtf16(texts::CommandStripName));
    AnchorRightBottom(Panel2);
    // Icon-only buttons: an empty text, so the accessible name is given explicitly.
    SpeedButton5 = makeButton(Panel2, "SpeedButton5", {2, 2, 24, 26}, {}, icons::NewBoard,
                              QString::fromUtf16(texts::NewButtonName));
    SpeedButton0 = makeButton(Panel2, "SpeedButton0", {26, 2, 114, 26},
                              QString::fromUtf16(texts::LoadLayoutButton), icons::LoadLayout, {});
    SpeedButton0->setToolTip(QString::fromUtf16(texts::LoadLayoutTip));
    SpeedButton1 = makeButton(Panel2, "SpeedButton1", {140, 2, 114, 26},
                              QString::fromUtf16(texts::SaveLayoutButton), icons::SaveLayout, {});
    SpeedButton2 = makeButton(Panel2, "SpeedButton2", {254, 2, 82, 26},
                              QString::fromUtf16(texts::SavePhotoButton), icons::SavePhoto, {});
    SpeedButton4 = makeButton(Panel2, "SpeedButton4", {340, 2, 76, 26}, QString::fromUtf16(texts::MailButton),
                              icons::Mail, {});
    SpeedButton99 = makeButton(Panel2, "SpeedButton99", {420, 2, 24, 26}, {}, icons::Information,
                               QString::fromUtf16(texts::InformationButtonName));

    // Panel1's height is known only once the strip is built, so the drop hint is placed after it.
    buildArrangementStrip();
    // the drop hint stays 12 pixels below the strip
    dxfLabel2->move(2, Panel1->geometry().bottom() + 13);

    Panel0 = make<TPanel>(this, "Panel0", {32, 0, 640, 480}, Qt::white, false);
    Panel0->AccessibleRole = QAccessible::Grouping;
    Panel0->setAccessibleName(QString::fromUtf16(texts::BoardName));
    buildSlots();

    OpenDialog1.Kind = FileDialogKind::Open;
    OpenDialog1.Title = QString::fromUtf16(texts::LoadLayoutTitle);
    SaveDialog1.Kind = FileDialogKind::Save;
    SaveDialog1.Title = QString::fromUtf16(texts::SaveLayoutTitle);
    // Both layout dialogs share the same filter, pattern and default extension.
    for (TFileDialog *dialog : {&OpenDialog1, &SaveDialog1}) {
        dialog->Filter = QString::fromUtf16(texts::LayoutFilter);
        dialog->Patterns = {QStringLiteral("*.plo")};
        dialog->DefaultExt = QStringLiteral("plo");
    }
    SavePictureDialog1.Kind = FileDialogKind::SavePicture;
    SavePictureDialog1.Filter = QString::fromUtf16(texts::PictureFilter);
    SavePictureDialog1.Patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    SavePictureDialog1.DefaultExt = QStringLiteral("jpg");
}

// The left strip from the arrangements table: for each tile shape its caption, then its buttons.
void TMainForm1::buildArrangementStrip()
{
    // Height 0 for now: the strip is resized to fit its buttons at the end.
    Panel1 = make<TPanel>(this, "Panel1", {1, 2, 30, 0}, Silver, true);
    Panel1->AccessibleRole = QAccessible::ToolBar;
    Panel1->setAccessibleName(QString::fromUtf16(texts::ArrangementStripName));
    // Each group gets a 20 px caption and 26 px per button, with 6 px between groups. With two
    // Across buttons: caption 2 to 22, buttons 22 to 74, then the next caption at 80 to 100; the
    // strip ends 2 px below the last button.
    int top = 2;
    for (const StripCaption &group : StripCaptions) {
        if (top > 2)
            top += 6;
        TGradBox *box = makeStripCaption(Panel1, group.name, {2, top, 27, 20},
                                         QString::fromUtf16(group.caption), group.from, group.style);
        (group.shape == TileShape::Across ? GradBox3 : GradBox4) = box;
        top += 20;
        for (const Arrangement &a : arrangements()) {
            if (a.shape != group.shape)
                continue;
            // Built from data and size, so the label needs no terminating zero.
            const QString text = QString::fromUtf16(a.label.data(), qsizetype(a.label.size()));
            // Group 1 joins all arrangement buttons in one group; a label 2x2 under Across would
            // be named "よこ 2x2".
            ArrangementButtons.push_back(makeButton(Panel1, a.button, {2, top, 27, 26}, text, nullptr,
                                                    QString::fromUtf16(group.buttonName).arg(text), 1));
            top += 26;
        }
    }
    Panel1->resize(30, top + 2);
}

// Every slot the largest arrangement shows, in its first tile, with its caption hidden.
void TMainForm1::buildSlots()
{
    // Images and Labels are indexed by slot number minus one; placeholders stay null for a slot
    // without one.
    const auto total = std::size_t(slotCount());
    Images.assign(total, nullptr);
    Labels.assign(total, nullptr);
    std::vector<TShape *> placeholders(total, nullptr);
    const QFont captionFont = uiFont(16, true);
    // Creating controls in drawingOrder makes later ones draw over earlier ones.
    for (const SlotControl c : drawingOrder(int(total))) {
        const QRect bounds = initialBounds(c.k);
        const std::size_t i = std::size_t(c.k - 1);
        switch (c.part) {
        case SlotPart::Placeholder:
            placeholders[i] =
                make<TShape>(Panel0, qPrintable(QStringLiteral("Shape%1").arg(c.k)), bounds, LightYellow);
            break;
        case SlotPart::Picture:
            Images[i] = make<TImage>(Panel0, qPrintable(QStringLiteral("Image%1").arg(c.k)), bounds);
            Images[i]->setAccessibleName(QString::fromUtf16(texts::SlotName).arg(c.k));
            Images[i]->EmptyDescription = QString::fromUtf16(texts::EmptySlot);
            Images[i]->SetHint({});
            break;
        case SlotPart::Caption: {
            const QPoint place = captionPlace(bounds, bounds.height());
            Labels[i] = make<TShadowLabel>(Panel0, qPrintable(QStringLiteral("Label%1").arg(c.k)),
                                           {place, QSize(1, 1)});
            Labels[i]->setFont(captionFont);
            Labels[i]->SetCaption(QString::fromUtf16(texts::NoDateYet));
            Labels[i]->move(place);
            Labels[i]->setShown(false);
            break;
        }
        }
    }
    std::vector<Board::SlotControls> controls;
    // Every slot gets a picture and a caption from drawingOrder, so Images[i] and Labels[i] are
    // set here; only placeholders[i] may be null.
    for (std::size_t i = 0; i < total; ++i) {
        Labels[i]->followPicture(Images[i]);
        controls.push_back({Images[i], Labels[i], placeholders[i]});
    }
    board_ = Board(std::move(controls));
    // All zero: no command has changed a slot yet, so every read with a command above zero counts
    // as current.
    slotChangedBy_.assign(total, 0);
}

// Every control's event runs its handler the same way: a member of this form, through the one guard.
void TMainForm1::wireEvents()
{
    // All arrangement buttons share one handler, which looks at the checked button rather than the
    // sender.
    for (TSpeedButton *button : ArrangementButtons)
        connectHandler(button, &TSpeedButton::Click, this, &TMainForm1::SpeedButton10Click);
    connectHandler(SpeedButton5, &TSpeedButton::Click, this, &TMainForm1::SpeedButton5Click);
    connectHandler(SpeedButton2, &TSpeedButton::Click, this, &TMainForm1::SpeedButton2Click);
    connectHandler(SpeedButton1, &TSpeedButton::Click, this, &TMainForm1::SpeedButton1Click);
    connectHandler(SpeedButton0, &TSpeedButton::Click, this, &TMainForm1::SpeedButton0Click);
    connectHandler(SpeedButton4, &TSpeedButton::Click, this, &TMainForm1::SpeedButton4Click);
    connectHandler(SpeedButton99, &TSpeedButton::Click, this, &TMainForm1::SpeedButton99Click);
    connectHandler(Panel0, &TPanel::Resize, this, &TMainForm1::Panel0Resize);
    for (TImage *picture : Images)
        connectHandler(picture, &TImage::MouseMove, this, &TMainForm1::ImageMouseMove);
}

void TMainForm1::ImageMouseMove(QObject *sender, Qt::MouseButtons, Qt::KeyboardModifiers, int, int)
{
    // The last picture the pointer moved over stays the drop target; TargetSlot is cleared only in
    // the constructor.
    if (const auto k = board_.slotOf(sender))
        TargetSlot = QString::number(*k);
}

TSpeedButton *TMainForm1::ButtonOf(const Arrangement &arrangement) const
{
    // Looks the button up by the arrangement's object name among Panel1's direct children, giving
    // null when none matches; each arrangement's name must match one, as CurrentArrangement calls
    // isChecked on the result.
    return Panel1->findChild<TSpeedButton *>(QLatin1String(arrangement.button), Qt::FindDirectChildrenOnly);
}

const Arrangement *TMainForm1::CurrentArrangement() const
{
    // The first checked button in arrangements() order wins; null when none is checked.
    for (const Arrangement &a : arrangements())
        if (ButtonOf(a)->isChecked())
            return &a;
    return nullptr;
}

void TMainForm1::SpeedButton10Click(QObject *)
{
    const Arrangement *arrangement = CurrentArrangement();
    if (!arrangement)
        return;
    // The board panel takes the arrangement's board size first, then the slots are arranged on it,
    // and the window is repainted at once.
    Panel0->SetWidth(arrangement->board().width());
    Panel0->SetHeight(arrangement->board().height());
    board_.arrange(*arrangement);
    repaint();
}

void TMainForm1::Panel0Resize(QObject *)
{
    const QSize client = clientSizeForBoard(Panel0->size());
    // Each client side is set only when it differs from the current one.
    if (MainForm1->ClientWidth() != client.width())
        MainForm1->SetClientWidth(client.width());
    if (MainForm1->ClientHeight() != client.height())
        MainForm1->SetClientHeight(client.height());
}

void TMainForm1::WMDropFiles(const QStringList &files)
{
    // Only the first dropped file counts; an empty list gives an empty path.
    const QString dropped = files.value(0);
    // Layout files keep paths in Shift-JIS, so a name it cannot hold is refused here.
    const auto path = cutToShiftJisBytes(dropped, DroppedPathMaxBytes);
    if (!path)
        throw Exception(QString::fromUtf16(texts::NameNotShiftJis).arg(dropped));
    if (!pictureKindOf(*path))
        return;
    // The slot chosen when the photo is let go takes it, once its time and picture are read.
    const int k = slotNamed(TargetSlot).value_or(0);
    PendingRead read;
    read.k = k;
    // Taken now, so any change to slot k after the drop, such as New, makes this result stale.
    read.command = NextCommand();
    read.future =
        readPictureAway({.path = *path, .coverSide = largestTileSide(), .time = true, .picture = k != 0});
    read.apply = [this, k, command = read.command, path = *path](const PictureRead &result) {
        // A missing time fails the drop even when k is 0.
        if (!result.time)
            throw Exception(QString::fromUtf16(texts::DateConversionFailed));
        if (!k)
            return;
        Picture picture = result.takePicture();
        // Marking the slot with this command makes any older read still waiting for slot k stale.
        SlotChanged(k, command);
        board_.fill(k, std::move(picture), path, dateTimeText(currentRegionalSettings(), *result.time));
    };
    StartReads({std::move(read)});
}

void TMainForm1::SpeedButton5Click(QObject *)
{
    // One command for every slot: reads started before this click are all made stale.
    const quint64 command = NextCommand();
    for (int k = 1; k <= board_.size(); ++k) {
        SlotChanged(k, command);
        board_.empty(k);
    }
}

void TMainForm1::SpeedButton2Click(QObject *)
{
    // The path is taken before waiting, and nothing is saved when the wait ends with reads still
    // pending.
    repaint();
    if (!SavePictureDialog1.Execute())
        return;
    const QString path = SavePictureDialog1.FileName;
    if (!WaitForReads())
        return;
    // Captured at the board's own size once the reads are applied; the replace question comes
    // after the capture.
    const QImage surface = CaptureForm1->Capture(Panel0, Panel0->size());
    if (namesExistingFile(path) && !confirmReplace(QString::fromUtf16(texts::AlreadyExists).arg(path)))
        return;
    writeJpegFile(surface, 100, path);
}

void TMainForm1::SpeedButton1Click(QObject *)
{
    if (!SaveDialog1.Execute())
        return;
    LayoutFile(SaveDialog1.FileName).save(CurrentArrangement(), board_);
}

void TMainForm1::SpeedButton0Click(QObject *)
{
    if (!OpenDialog1.Execute())
        return;
    const LayoutFile layout(OpenDialog1.FileName);
    // A layout naming an arrangement checks its button; otherwise the checked one stays, and
    // either way the board is arranged before slots are restored.
    if (const Arrangement *stored = layout.arrangement())
        ButtonOf(*stored)->setChecked(true);
    SpeedButton10Click(this);
    std::vector<PendingRead> reads;
    // One command for the whole load, so a later change to any slot drops only that slot's result.
    const quint64 command = NextCommand();
    for (int k = 1; k <= board_.size(); ++k) {
        PendingRead read;
        read.k = k;
        const LayoutFile::RestoredSlot values = layout.restoredValues(k, slotAt(k));
        read.command = command;
        // A slot with no path gets no future; its apply runs as soon as its turn comes, with an
        // empty PictureRead.
        if (!values.path.isEmpty())
            read.future = readPictureAway({.path = values.path, .coverSide = largestTileSide()});
        read.apply = [this, k, command, values](const PictureRead &result) {
            SlotChanged(k, command);
            LayoutFile::restoreSlot(values, board_, k, result);
        };
        reads.push_back(std::move(read));
    }
    // One group keeps slot order: slot 2's finished read waits until slot 1's is applied.
    StartReads(std::move(reads));
}

void TMainForm1::SpeedButton4Click(QObject *)
{
    // Repainting and waiting first make the capture show every applied read.
    repaint();
    if (!WaitForReads())
        return;
    const MailPicture picture(minuteStamp(QDateTime::currentDateTime()));
    // Always captured at 640 x 480, whatever the board's size.
    const QImage surface = CaptureForm1->Capture(Panel0, {640, 480});
    picture.write(surface, 80);
    // asked for last, as a compositor lets a token expire; it is issued for the user's last input,
    // the click, as the window took no input while the photos were read
    const MailHandOff sent = Mapi.SendMail(boardMailMessage(picture.path()), activationToken(this));
    if (sent.outcome != MailHandOff::Outcome::HandedOver) {
        MessageBeep();
        ShowMessage(QString::fromUtf16(texts::SetDefaultMailer));
    } else if (!sent.notAttached.isEmpty()) {
        ShowMessage(attachByHandText(sent.notAttached));
    }
    picture.remove();
}

quint64 TMainForm1::NextCommand()
{
    return ++commands_;
}

void TMainForm1::SlotChanged(int k, quint64 command)
{
    // Example: a drop on slot 2 starts read 5, a second drop starts read 6. If read 6 applies
    // first, this sets slot 2 to 6 and read 5, not above 6, is dropped; if read 5 applies first,
    // slot 2 holds 5 and read 6 still counts.
    slotChangedBy_[std::size_t(k - 1)] = command;
    // Reads that just went stale stop showing busy at once.
    ShowBusySlots();
    // a group waiting on a result that no longer counts goes on with its next one
    QMetaObject::invokeMethod(this, &TMainForm1::ApplyAllReady, Qt::QueuedConnection);
}

bool TMainForm1::Current(const PendingRead &read) const
{
    // A read for no slot, k 0, always counts; otherwise its command must be newer than the slot's
    // last change.
    return read.k == 0 || read.command > slotChangedBy_[std::size_t(read.k - 1)];
}

void TMainForm1::ShowBusySlots()
{
    // Only current reads with a future make a slot busy; a finished one still waiting for its turn
    // stays busy until applied.
    std::vector<bool> busy(Images.size());
    for (const auto &group : readGroups_)
        for (const PendingRead &read : group->reads)
            if (read.k && read.future && Current(read))
                busy[std::size_t(read.k - 1)] = true;
    for (std::size_t i = 0; i < busy.size(); ++i)
        Images[i]->SetBusy(busy[i]);
}

bool TMainForm1::ReadsPending() const
{
    // Any current read counts, finished or not, with or without a future, as long as it is still
    // in a group.
    for (const auto &group : readGroups_)
        for (const PendingRead &read : group->reads)
            if (Current(read))
                return true;
    return false;
}

void TMainForm1::StartReads(std::vector<PendingRead> reads)
{
    auto group = std::make_shared<ReadGroup>();
    for (PendingRead &read : reads) {
        if (read.future) {
            // One watcher per future, owned by the window and deleted once it has reported.
            auto *watcher = new QFutureWatcher<PictureRead>(this);
            // The lambda holds the group's shared_ptr, so the group lives on after leaving
            // readGroups_ until its last watcher reports.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, group, watcher] {
                watcher->deleteLater();
                ApplyReady(group);
            });
            // Connected before setFuture, so a future that has already finished still reports.
            watcher->setFuture(*read.future);
        }
        group->reads.push_back(std::move(read));
    }
    readGroups_.push_back(group);
    ShowBusySlots();
    // Applies at once any reads that need no future or have already finished.
    ApplyReady(group);
}

void TMainForm1::ApplyReady(const std::shared_ptr<ReadGroup> &group)
{
    // A box shown by one result lets the next results arrive: they wait for it, in order.
    if (group->applying)
        return;
    // The flag makes nested calls for this group return, such as the ApplyAllReady that
    // SlotChanged queues while a box is open.
    group->applying = true;
    while (!group->reads.empty()) {
        PendingRead &front = group->reads.front();
        const bool current = Current(front);
        // An unfinished current read at the front holds back everything behind it; a stale read is
        // dropped whether finished or not.
        if (current && front.future && !front.future->isFinished())
            break;
        // Taken out of the queue before its apply runs, so it is gone when other groups apply
        // during a box it shows.
        const PendingRead read = std::move(front);
        group->reads.pop_front();
        if (!current)
            continue;
        // A read without a future gets an empty PictureRead.
        Application::invokeHandler([&] { read.apply(read.future ? read.future->result() : PictureRead{}); });
    }
    group->applying = false;
    // A group still applying in an outer call stays until that call ends and erases it.
    std::erase_if(readGroups_, [](const auto &g) { return g->reads.empty() && !g->applying; });
    ShowBusySlots();
    // BoardSettled ends a WaitForReads loop once nothing current is left.
    if (!ReadsPending())
        emit BoardSettled();
}

void TMainForm1::ApplyAllReady()
{
    // Iterates a copy, since ApplyReady erases groups from readGroups_.
    for (const auto &group : std::vector(readGroups_))
        ApplyReady(group);
    if (!ReadsPending())
        emit BoardSettled();
}

bool TMainForm1::WaitForReads()
{
    // Returns true at once when nothing is pending, without pausing input.
    if (!ReadsPending())
        return true;
    QEventLoop loop;
    // Connected before input is paused and the loop runs, so a settle during exec ends it.
    connect(this, &TMainForm1::BoardSettled, &loop, &QEventLoop::quit);
    const InputPause pause(this);
    // ends early when the window is closed: the program quits and every event loop with it
    loop.exec();
    // False when the loop ended for another reason while reads were still pending.
    return !ReadsPending();
}

void TMainForm1::SpeedButton99Click(QObject *)
{
    ShellExecute(QStringLiteral("OPEN"), informationAddress(programBaseName(ExecutableFile())),
                 activationToken(this));
}

} // namespace quiltora
