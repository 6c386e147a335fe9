#include "platform/controls/dialogs.h"

#include "platform/controls/form.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/pictureloader.h"
#include "platform/text/texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace quiltora {

namespace {

QString applicationTitle()
{
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QString::fromUtf16(texts::ApplicationTitle) : name;
}

// Every box and dialog belongs to the main window: a Wayland compositor places a window only by
// its parent, and a desktop groups it with the program by it.
QWidget *boxOwner()
{
    TForm *main = TForm::mainForm();
    return main && main->isVisible() ? main : nullptr;
}

// Where the program may place its own windows (X11), a box stands in the middle of the screen.
void centreOnScreen(QWidget *window)
{
    window->adjustSize();
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

// Shows the picture file selected in the dialog, as small as a slot. The file is read and decoded
// away from the window's thread: a photo on a stalled share leaves the dialog and the window
// answering, and shows no preview until it has been read.
class PreviewPane : public QLabel {
public:
    PreviewPane()
    {
        setObjectName(QStringLiteral("preview"));
        setFixedSize(200, 150);
        setFrameShape(QFrame::StyledPanel);
        setAlignment(Qt::AlignCenter);
    }
    void showFile(const QString &path)
    {
        clear();
        // a newer selection wins over a read still on its way
        ++shown_;
        if (!pictureKindOf(path))
            return;
        auto *watcher = new QFutureWatcher<PictureRead>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, shown = shown_] {
            watcher->deleteLater();
            if (shown == shown_)
                showPicture(watcher->result());
        });
        PictureReadRequest request{path};
        request.coverSide = std::max(previewSize().width(), previewSize().height());
        request.regularFilesOnly = true;
        watcher->setFuture(readPictureAway(request));
    }

private:
    void showPicture(const PictureRead &read)
    {
        // A file that cannot be read shows no preview.
        if (read.failure || read.picture.isEmpty())
            return;
        const QSize size = read.picture.size().scaled(previewSize(), Qt::KeepAspectRatio);
        const QImage image = read.picture.rendered(size);
        if (!image.isNull())
            setPixmap(QPixmap::fromImage(image));
    }

    // the largest picture the pane draws, inside its frame
    QSize previewSize() const { return size() - QSize(4, 4); }

    quint64 shown_ = 0;
};

// Whether a path answers a status call within a moment. Qt's file dialog looks at the file it starts
// with and its folder on the window's thread, so one on a share that does not answer would freeze
// the whole program. A probe that never returns is left to the system.
bool answersSoon(const QString &path)
{
    auto answer = std::make_shared<std::promise<void>>();
    std::future<void> answered = answer->get_future();
    std::thread([answer, path] {
        QFileInfo(path).exists();
        answer->set_value();
    }).detach();
    return answered.wait_for(std::chrono::milliseconds(250)) == std::future_status::ready;
}

class QtDialogs final : public Dialogs {
public:
    std::optional<QString> askFile(const FileDialogRequest &request) override
    {
        QFileDialog dialog(boxOwner(), request.title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(request.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen
                                                                  : QFileDialog::AcceptSave);
        // The open dialog also takes the name of a file that does not exist.
        dialog.setFileMode(QFileDialog::AnyFile);
        // The shown text stays exactly as given; the hidden trailing group is what Qt matches.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(request.filterText + QStringLiteral(" (") + request.patterns.join(u' ') + u')');
        dialog.setDefaultSuffix(request.defaultExt);
        if (!request.initialFile.isEmpty()) {
            if (answersSoon(request.initialFile))
                dialog.selectFile(request.initialFile);
            else
                dialog.setDirectory(QDir::homePath());
        }
        if (request.kind == FileDialogKind::SavePicture) {
            auto *preview = new PreviewPane;
            if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
                grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
            QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PreviewPane::showFile);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    int showBox(const BoxRequest &request) override
    {
        QMessageBox box(boxOwner());
        box.setWindowTitle(request.caption);
        // Paths and captions come from files and other programs: markup in them is text, and no
        // resource is ever loaded because of it.
        box.setTextFormat(Qt::PlainText);
        box.setText(shownLiterally(request.text));
        box.setIcon(request.kind == BoxKind::Failure   ? QMessageBox::Critical
                    : request.kind == BoxKind::Confirm ? QMessageBox::Question
                                                       : QMessageBox::NoIcon);
        QList<QPushButton *> buttons;
        for (const QString &text : request.buttons)
            buttons << box.addButton(text,
                                     buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        box.setDefaultButton(buttons.value(request.defaultButton));
        box.setEscapeButton(buttons.value(request.escapeButton));
        centreOnScreen(&box);
        box.exec();
        const auto chosen = int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
        return chosen < 0 ? request.escapeButton : chosen;
    }

    void beep() override { QApplication::beep(); }
};

Dialogs *installed = nullptr;

} // namespace

Dialogs &dialogs()
{
    static QtDialogs real;
    return installed ? *installed : real;
}

void installDialogs(Dialogs *replacement)
{
    installed = replacement;
}

void ShowMessage(const QString &text)
{
    dialogs().showBox({BoxKind::Plain, applicationTitle(), text, {QString::fromUtf16(texts::Ok)}, 0, 0});
}

void showFailureBox(const QString &text)
{
    dialogs().showBox({BoxKind::Failure, applicationTitle(), text, {QString::fromUtf16(texts::Ok)}, 0, 0});
}

void MessageBeep()
{
    dialogs().beep();
}

bool confirmReplace(const QString &text)
{
    const BoxRequest request{BoxKind::Confirm,
                             QString::fromUtf16(texts::ConfirmCaption),
                             text,
                             {QString::fromUtf16(texts::Yes), QString::fromUtf16(texts::No)},
                             0,
                             1};
    return dialogs().showBox(request) == 0;
}

QString shownLiterally(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        // A zero would end the text where it stands, and other control characters show as nothing.
        if ((u < 0x20 && u != u'\n' && u != u'\t') || u == 0x7F)
            c = QChar(u == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + u));
    }
    return shown;
}

QString withDefaultExtension(const QString &path, const QString &defaultExt)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (defaultExt.isEmpty() || name.isEmpty() || name.contains(u'.'))
        return path;
    return path + u'.' + defaultExt;
}

bool TFileDialog::Execute()
{
    const auto chosen = dialogs().askFile({Kind, Title, Filter, Patterns, DefaultExt, FileName});
    if (!chosen)
        return false;
    FileName = withDefaultExtension(*chosen, DefaultExt);
    return true;
}

} // namespace quiltora
