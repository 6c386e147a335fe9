#include "platform/controls/widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace quiltora {

namespace {

const QColor Silver(192, 192, 192);
const QColor Grey(128, 128, 128);

// The classic two-line bevel: light outer top-left, dark outer bottom-right, grey inside.
void drawButtonFace(QPainter &p, const QRect &r, bool sunken)
{
    const QColor outerLight = sunken ? Qt::black : Qt::white;
    const QColor outerDark = sunken ? Qt::white : Qt::black;
    const QColor innerDark = Grey;
    p.setPen(outerLight);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(outerDark);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.setPen(innerDark);
    if (sunken) {
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 2, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 2);
    } else {
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
}

} // namespace

QFont uiFont(int pixelSize, bool bold)
{
    QFont font(QString::fromUtf16(DefaultFontFace));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// ---------------------------------------------------------------------------------------------

TPanel::TPanel(QWidget *parent, QColor color, bool raisedEdge)
    : QWidget(parent), color_(color), raisedEdge_(raisedEdge)
{
}

void TPanel::resizeTo(QSize size)
{
    const QSize before = this->size();
    resize(size);
    // Reported at once, also while the window is not yet shown.
    if (this->size() != before)
        emit Resize();
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (!raisedEdge_)
        return;
    const QRect r = rect();
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Grey);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// ---------------------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &TSpeedButton::Click);
}

void TSpeedButton::SetGroupIndex(int index)
{
    groupIndex_ = index;
    // Qt's own exclusive buttons: a screen reader hears them as a set of which one is chosen
    setCheckable(index != 0);
    setAutoExclusive(index != 0);
}

void TSpeedButton::SetGlyph(const QImage &glyph)
{
    glyph_ = glyph;
    update();
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool sunken = isDown() || isChecked();
    if (isChecked() && !isDown()) {
        // A latched button shows the dithered face of the class library.
        QImage dither(2, 2, QImage::Format_RGB32);
        dither.setPixel(0, 0, qRgb(255, 255, 255));
        dither.setPixel(1, 1, qRgb(255, 255, 255));
        dither.setPixel(1, 0, Silver.rgb());
        dither.setPixel(0, 1, Silver.rgb());
        p.fillRect(rect(), QBrush(dither));
    } else {
        p.fillRect(rect(), Silver);
    }
    drawButtonFace(p, rect(), sunken);

    // Icon and text are centred together, 4 pixels apart; a pressed face shifts its content.
    const QFontMetrics fm(font());
    const QString caption = text();
    const int textWidth = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
    const int glyphWidth = glyph_.isNull() ? 0 : glyph_.width();
    const int gap = (glyphWidth > 0 && textWidth > 0) ? 4 : 0;
    const int total = glyphWidth + gap + textWidth;
    const int shift = sunken ? 1 : 0;
    int x = (width() - total + 1) / 2 + shift;
    if (glyphWidth > 0) {
        p.drawImage(x, (height() - glyph_.height()) / 2 + shift, glyph_);
        x += glyphWidth + gap;
    }
    if (textWidth > 0) {
        p.setPen(Qt::black);
        p.setFont(font());
        const int baseline = (height() - fm.height()) / 2 + fm.ascent() + shift;
        p.drawText(x, baseline, caption);
    }
}

// ---------------------------------------------------------------------------------------------

TGradBox::TGradBox(QWidget *parent) : QWidget(parent) {}

void TGradBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (TopColor == LastColor) {
        p.fillRect(r, TopColor);
    } else {
        QLinearGradient gradient(0, 0, GradStyle == gsLeftRight ? r.width() : 0,
                                 GradStyle == gsTopBottom ? r.height() : 0);
        gradient.setColorAt(0, TopColor);
        gradient.setColorAt(1, LastColor);
        p.fillRect(r, gradient);
    }
    if (DrawOutLine) {
        p.setPen(OutLineColor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (Caption.isEmpty())
        return;
    p.setFont(font());
    const QFontMetrics fm(font());
    const int baseline = CaptionTop + fm.ascent();
    if (Font3D) {
        const int d = Style3D == fsRaise3D ? FontDepth : -FontDepth;
        p.setPen(BackFont);
        p.drawText(CaptionLeft + d, baseline + d, Caption);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(CaptionLeft, baseline, Caption);
}

// ---------------------------------------------------------------------------------------------

TdxfLabel::TdxfLabel(QWidget *parent) : QWidget(parent) {}

void TdxfLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const bool turned = Angle == 90;
    const int along = turned ? height() : width();
    const int across = turned ? width() : height();
    const int textLength = fm.horizontalAdvance(Caption);
    // The text sits in the middle of its box along both directions.
    const int start = std::max(0, (along - textLength) / 2);
    const int baseline = (across - fm.height()) / 2 + fm.ascent();

    auto drawAt = [&](int dx, int dy, const QColor &color) {
        p.save();
        p.translate(dx, dy);
        if (turned) {
            // Reads from bottom to top.
            p.translate(0, height());
            p.rotate(-90);
        }
        p.setPen(QPen(color, PenWidth));
        p.drawText(start, baseline, Caption);
        p.restore();
    };
    if (Effect3D.Style == dxfFun) {
        const int d = Effect3D.Orientation == dxfRightBottom ? Effect3D.Depth : -Effect3D.Depth;
        drawAt(d, d, Effect3D.ShadowedColor);
    }
    drawAt(0, 0, FontColor);
}

// ---------------------------------------------------------------------------------------------

TShadowLabel::TShadowLabel(QWidget *parent) : QWidget(parent) {}

QSize TShadowLabel::textSize() const
{
    const QFontMetrics fm(font());
    // One pixel more each way for the shadow.
    return {fm.horizontalAdvance(caption_) + 1, fm.height() + 1};
}

void TShadowLabel::SetCaption(const QString &text)
{
    const int right = x() + width();
    caption_ = text;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    const QSize s = textSize();
    setGeometry(right - s.width(), y(), s.width(), s.height());
    update();
}

void TShadowLabel::changeEvent(QEvent *event)
{
    // the label sizes itself to its text, in whatever font it is given
    if (event->type() == QEvent::FontChange)
        resize(textSize());
    QWidget::changeEvent(event);
}

void TShadowLabel::setShown(bool shown)
{
    shown_ = shown;
    updateDrawn();
}

void TShadowLabel::followPicture(TImage *picture)
{
    picture_ = picture;
    picture->installEventFilter(this);
    updateDrawn();
}

void TShadowLabel::mousePressEvent(QMouseEvent *event)
{
    // The caption is part of its slot: a press on it is a press on the picture beneath.
    if (picture_)
        picture_->pressedAt(picture_->mapFrom(parentWidget(), mapToParent(event->position().toPoint())),
                            event->button(), event->modifiers());
    QWidget::mousePressEvent(event);
}

bool TShadowLabel::eventFilter(QObject *watched, QEvent *event)
{
    // sent on every show() and hide() of the picture, whether its window is on screen or not
    if (watched == picture_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        updateDrawn();
    return false;
}

void TShadowLabel::updateDrawn()
{
    setVisible(shown_ && (!picture_ || !picture_->isHidden()));
}

void TShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int textX = width() - 1 - fm.horizontalAdvance(caption_);
    p.setPen(ShadowColor);
    p.drawText(textX + 1, fm.ascent() + 1, caption_);
    p.setPen(FontColor);
    p.drawText(textX, fm.ascent(), caption_);
}

// ---------------------------------------------------------------------------------------------

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::DragMoveCursor);
}

void TImage::SetPicture(Picture picture)
{
    picture_ = std::move(picture);
    update();
}

void TImage::SetBusy(bool busy)
{
    busy_ = busy;
    setCursor(busy ? Qt::BusyCursor : Qt::DragMoveCursor);
}

void TImage::SetHint(const QString &hint)
{
    hint_ = hint;
    // plain text: a screen reader reads it as it stands
    setAccessibleDescription(hint.isEmpty() ? EmptyDescription : hint);
    // Escaped, so a path that looks like markup is shown as it is.
    setToolTip(hint.isEmpty()
                   ? QString()
                   : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(hint.toHtmlEscaped()));
}

void TImage::paintEvent(QPaintEvent *)
{
    if (picture_.isEmpty())
        return;
    if (picture_.needsDecode()) {
        // The shown pictures beside this one that are new to the screen are decoded now too, at
        // the same time, so that a board of new photos appears at once and in a fraction of the time.
        QList<Picture> shown;
        for (auto *sibling : parentWidget()->findChildren<TImage *>(Qt::FindDirectChildrenOnly))
            if (!sibling->isHidden())
                shown << sibling->picture_;
        Picture::decodeTogether(shown);
    }
    const QImage image = picture_.rendered(size());
    if (image.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    pointerMoved(event->position().toPoint(), event->buttons(), event->modifiers());
}

void TImage::pointerMoved(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    emit MouseMove(buttons, modifiers, pos.x(), pos.y());
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    pressedAt(event->position().toPoint(), event->button(), event->modifiers());
    // left unaccepted, as before the press was reported: it goes on to the board as it did
    QWidget::mousePressEvent(event);
}

void TImage::pressedAt(QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    emit MouseDown(button, modifiers, pos.x(), pos.y());
}

// ---------------------------------------------------------------------------------------------

TShape::TShape(QWidget *parent, QColor brush) : QWidget(parent), Brush(brush) {}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Brush);
}

} // namespace quiltora
