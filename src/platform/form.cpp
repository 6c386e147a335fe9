#include "platform/form.h"

#include "platform/application.h"

#include <QDropEvent>
#include <QMimeData>

namespace quiltora {

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    // A fixed window with a close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
// A drag that offers no copy is refused.
bool takeAsCopy(QDropEvent *event)
{
    if (!carriesLocalFiles(event->mimeData()) || !(event->possibleActions() & Qt::CopyAction)) {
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
    takeAsCopy(event);
}

void TForm::dragMoveEvent(QDragMoveEvent *event)
{
    // Where the pointer is does not matter: the whole window takes the files.
    takeAsCopy(event);
}

void TForm::dropEvent(QDropEvent *event)
{
    if (!takeAsCopy(event))
        return;
    HDROP drop = makeDropList(event->mimeData());
    Application::invokeHandler([&] { WMDropFiles(drop); });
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
