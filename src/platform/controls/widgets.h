#pragma once

// The controls the forms are made of. Each keeps the settings of the class library it stands in
// for, under the same names, so the forms read like their description.

#include "platform/pictures/picture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QWidget>

namespace quiltora {

/// The face every control of the forms uses; a Japanese Gothic face stands in where it is missing.
inline constexpr char16_t DefaultFontFace[] = u"ＭＳ Ｐゴシック";
QFont uiFont(int pixelSize, bool bold = false);

/// A panel: a child window with an optional one-pixel raised edge. It reports Resize at once
/// whenever its size changes, as the forms rely on that to follow the board.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent, QColor color, bool raisedEdge);
    /// The way to size a panel: Resize is reported at once, also while its window is not shown
    /// yet (Qt's own resize would hold the event back until then).
    void SetWidth(int width) { resizeTo({width, height()}); }
    void SetHeight(int height) { resizeTo({width(), height}); }

    /// What the panel is to a screen reader: a plain pane unless its form says otherwise.
    QAccessible::Role AccessibleRole = QAccessible::Pane;

signals:
    /// The panel's size changed.
    void Resize();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void resizeTo(QSize size);
    QColor color_;
    bool raisedEdge_;
};

/// Push button with a raised face that springs back, or latches when it belongs to a group:
/// exactly one button of a group is down, which is the button's checked state. The latching
/// buttons of one parent form one group. Putting one down by program (setChecked(true)) releases the others
/// of its group and reports nothing; pressing the one that is down leaves it down and reports Click again.
class TSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent);

    int GroupIndex() const { return groupIndex_; }
    /// Joins the latching group of the button's siblings; 0 is none.
    void SetGroupIndex(int index);
    void SetGlyph(const QImage &glyph);
    const QImage &Glyph() const { return glyph_; }

    QSize sizeHint() const override { return size(); }

signals:
    /// The button was pressed and released over it.
    void Click();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int groupIndex_ = 0;
    QImage glyph_;
};

/// A box filled with a two-colour gradient, optionally outlined, with a caption raised in 3D.
class TGradBox : public QWidget {
    Q_OBJECT
public:
    enum TGradStyle { gsLeftRight, gsTopBottom };
    enum TStyle3D { fsRaise3D, fsLower3D };

    explicit TGradBox(QWidget *parent);

    QColor TopColor = Qt::white;
    QColor LastColor = Qt::white;
    TGradStyle GradStyle = gsTopBottom;
    bool DrawOutLine = false;
    QColor OutLineColor = Qt::black;
    QString Caption;
    int CaptionLeft = 0;
    int CaptionTop = 0;
    bool Font3D = false;
    TStyle3D Style3D = fsRaise3D;
    int FontDepth = 1;
    QColor BackFont = QColor(128, 128, 128);

protected:
    void paintEvent(QPaintEvent *) override;
};

/// A label that can be turned by 90 degrees (reading bottom to top) and drawn with a 3D shadow.
class TdxfLabel : public QWidget {
    Q_OBJECT
public:
    enum TEffect3DStyle { dxfNone, dxfFun };
    enum TOrientation { dxfRightBottom, dxfLeftTop };
    struct TEffect3D {
        TEffect3DStyle Style = dxfNone;
        TOrientation Orientation = dxfRightBottom;
        int Depth = 1;
        QColor ShadowedColor = QColor(128, 128, 128);
    };

    explicit TdxfLabel(QWidget *parent);

    QString Caption;
    int Angle = 0; // 0 or 90
    QColor FontColor = Qt::black;
    int PenWidth = 1;
    TEffect3D Effect3D;

protected:
    void paintEvent(QPaintEvent *) override;
};

class TImage;

/// A right-justified label with a drop shadow; it sizes itself to its text and keeps its right
/// edge when the text changes, growing or shrinking towards the left.
class TShadowLabel : public QWidget {
    Q_OBJECT
public:
    explicit TShadowLabel(QWidget *parent);

    const QString &Caption() const { return caption_; }
    /// Keeps the right edge: the label grows or shrinks to the left. A new font keeps the left edge.
    void SetCaption(const QString &text);

    /// Whether the caption is to be shown. It is drawn only while its picture is shown too, so a
    /// hidden slot's caption never lies over another slot; it keeps its shown state meanwhile.
    bool isShown() const { return shown_; }
    void setShown(bool shown);
    /// The picture whose visibility the caption's drawing follows. The caption takes the pointer's
    /// motion over its own box, but a mouse press on it is the picture's: the picture reports it.
    void followPicture(TImage *picture);

    QColor FontColor = Qt::white;
    QColor ShadowColor = QColor(128, 128, 128);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSize textSize() const;
    void updateDrawn();
    QString caption_;
    bool shown_ = false;
    TImage *picture_ = nullptr;
};

/// Draws its picture stretched to its bounds without smoothing; shows its hint as tooltip and
/// reports pointer motion, with or without a mouse button held, and mouse presses.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);

    const Picture &GetPicture() const { return picture_; }
    void SetPicture(Picture picture);
    /// While its next picture is on its way, the picture shows a busy pointer.
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }
    const QString &Hint() const { return hint_; }
    /// The hint is the tooltip and, for a screen reader, the description; with no hint the
    /// description is EmptyDescription.
    void SetHint(const QString &hint);
    QString EmptyDescription;

    /// The pointer moved over the picture to pos, whatever buttons or keys are held: by itself, or
    /// dragging something (the window reports the motion of a drag).
    void pointerMoved(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    /// A mouse button went down over the picture at pos, or over its caption.
    void pressedAt(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

signals:
    /// The pointer moved over the picture to (x, y), with the buttons and keys held.
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    /// A mouse button went down over the picture (or over its caption) at (x, y).
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    Picture picture_;
    QString hint_;
    bool busy_ = false;
};

/// A filled rectangle without outline.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(QWidget *parent, QColor brush);
    QColor Brush;

protected:
    void paintEvent(QPaintEvent *) override;
};

/// The class library's colour values are 0x00BBGGRR.
constexpr QRgb colorFromValue(unsigned value)
{
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace quiltora
