#pragma once

#include "platform/files/dropfiles.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace quiltora {

/// A fixed-size top-level window whose client size is set by program, with the class library's
/// docking (bottom first, then left) and right/bottom anchoring of its direct controls.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    /// The main window: the first form made that is still alive, or nullptr.
    static TForm *mainForm();

    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    void setVisible(bool visible) override;

protected:
    /// Files dropped on the window: their full paths, in the order given.
    virtual void WMDropFiles(const QStringList &) {}
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

    void DockBottom(QWidget *control);
    void DockLeft(QWidget *control);
    /// Keeps the control's present distances to the client's right and bottom edges.
    void AnchorRightBottom(QWidget *control);

private:
    void dragMovedTo(QDropEvent *event);
    void realign();

    struct Anchor {
        QWidget *control;
        int right;
        int bottom;
    };
    // The files of the drag under way, read once as it enters: a long list is not fetched from
    // the source again at every move, and a drop whose own list fails to arrive still has it.
    std::optional<QStringList> dragged_;
    std::vector<QWidget *> bottomDocked_;
    std::vector<QWidget *> leftDocked_;
    std::vector<Anchor> anchored_;
};

} // namespace quiltora
