#include "platform/controls/form.h"

#include <utility>

#include "platform/controls/accessibility.h"
#include "platform/controls/application.h"
#include "platform/controls/widgets.h"
#include "platform/controls/windowframe.h"

#include <QDropEvent>
#include <QMimeData>

namespace quiltora {

namespace {
// Every form alive, in the order made.
std::vector<TForm *> &formsAlive()
{
    static std::vector<TForm *> forms;
    return forms;
}
} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    formsAlive().push_back(this);
    installAccessibility();
    // A fixed window: minimise and close, never maximise, for frames that follow Qt's flags (Qt's own
    // on a Wayland compositor that draws none, as GNOME's); X11 window managers read the Motif hints.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

TForm::~TForm()
{
    std::erase(formsAlive(), this);
}

TForm *TForm::mainForm()
{
    return formsAlive().empty() ? nullptr : formsAlive().front();
}

void TForm::setVisible(bool visible)
{
    // before the window is mapped, so that the window manager frames it so from the start
    if (visible && isWindow())
        askForFixedFrame(this);
    QWidget::setVisible(visible);
}

void TForm::changeEvent(QEvent *event)
{
    // A fixed window is never maximised nor full screen, whatever the window manager decides.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    QWidget::changeEvent(event);
}

void TForm::SetClientWidth(int width)
{
    setFixedSize(width, height());
    realign();
}

void TForm::SetClientHeight(int height)
{
    setFixedSize(width(), height);
    realign();
}

namespace {

// A drop here is always a copy: a source told the files were moved may delete the user's photos.
// A drag that offers no copy, or carries no local files, is refused.
bool takeAsCopy(QDropEvent *event, bool carriesFiles)
{
    if (!carriesFiles || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

void TForm::dragEnterEvent(QDragEnterEvent *event)
{
    dragged_ = localFilesOf(draggedUrls(event->mimeData()));
    if (takeAsCopy(event, dragged_.has_value()))
        dragMovedTo(event);
}

void TForm::dragMoveEvent(QDragMoveEvent *event)
{
    // The whole window takes the files, wherever the pointer is.
    if (!dragged_)
        dragged_ = localFilesOf(draggedUrls(event->mimeData()));
    if (takeAsCopy(event, dragged_.has_value()))
        dragMovedTo(event);
}

void TForm::dragLeaveEvent(QDragLeaveEvent *event)
{
    dragged_.reset();
    QWidget::dragLeaveEvent(event);
}

void TForm::dragMovedTo(QDropEvent *event)
{
    // During a drag the window gets no ordinary motion, only these: a picture under the pointer
    // hears of it as of any motion. A control lying over the picture takes the motion, as it would.
    const QPoint at = event->position().toPoint();
    if (auto *picture = qobject_cast<TImage *>(childAt(at)))
        picture->pointerMoved(picture->mapFrom(this, at), event->buttons(), event->modifiers());
}

void TForm::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = draggedUrls(event->mimeData());
    // A list too long for the transfer arrives empty: the one read as the drag entered stands for it.
    const std::optional<QStringList> drop =
        urls.isEmpty() ? std::exchange(dragged_, std::nullopt) : localFilesOf(urls);
    dragged_.reset();
    if (!takeAsCopy(event, drop.has_value()))
        return;
    Application::invokeHandler([&] { WMDropFiles(*drop); });
}

void TForm::DockBottom(QWidget *control)
{
    bottomDocked_.push_back(control);
    realign();
}

void TForm::DockLeft(QWidget *control)
{
    leftDocked_.push_back(control);
    realign();
}

void TForm::AnchorRightBottom(QWidget *control)
{
    anchored_.push_back(
        {control, width() - control->geometry().right() - 1, height() - control->geometry().bottom() - 1});
}

void TForm::realign()
{
    int bottom = height();
    for (QWidget *c : bottomDocked_) {
        c->setGeometry(0, bottom - c->height(), width(), c->height());
        bottom -= c->height();
    }
    int left = 0;
    for (QWidget *c : leftDocked_) {
        c->setGeometry(left, 0, c->width(), bottom);
        left += c->width();
    }
    for (const Anchor &a : anchored_)
        a.control->move(width() - a.right - a.control->width(), height() - a.bottom - a.control->height());
}

} // namespace quiltora
