/*
 * Runs a picture button as a small state machine: a press shows the new look and arms an action,
 * the release raises it, and a timer then brings the picture back to the settled state.
 * mToggleState holds that settled state, while mValue is what is drawn and may run ahead of it.
 * Mouse clicks and Push() share PressButton() and ReleaseButton(), in that order. An Action
 * handler may delete the button, so members must not be touched once raiseAction() has returned
 * false.
 */
#include "controls/ToolButtonCanvas.h"

#include "controls/Appearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

ToolButtonCanvas::ToolButtonCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    m_settle.setSingleShot(true);
    m_settle.setInterval(200);
    connect(&m_settle, &QTimer::timeout, this, &ToolButtonCanvas::mRelease);
}

PicturePtr ToolButtonCanvas::CreateIcon(const PicturePtr& mask, bool dark, bool pressed)
{
    // Released pictures are brightened before the glyph becomes opacity, so they are fainter.
    const int offset = pressed ? 0 : (dark ? 60 : 80);
    return IconMaker::tinted(mask, dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0), offset, false);
}

void ToolButtonCanvas::setValue(bool v)
{
    mValue = v;
    // The settled state is set too, so a settling timer still running does not undo the new value.
    mToggleState = v;
    repaint();
}

void ToolButtonCanvas::Initialize()
{
    // Opening starts from off and replaces a value set earlier, so setValue() belongs after the
    // first show.
    mToggleState = false;
    mValue = false;
    mReleased = CreateIcon(Mask, false, false);
    mReleasedDark = CreateIcon(Mask, true, false);
    mPressed = CreateIcon(Mask, false, true);
    mPressedDark = CreateIcon(Mask, true, true);
    mMouseOverReleased = CreateIcon(Mask, false, false);
    mMouseOverPressed = CreateIcon(Mask, false, true);
    mMouseOverReleasedDark = CreateIcon(Mask, true, false);
    mMouseOverPressedDark = CreateIcon(Mask, true, true);
    mReleasedDisabled = CreateIcon(Mask, false, false);
    mReleasedDisabledDark = CreateIcon(Mask, true, false);
    mPressedDisabled = CreateIcon(Mask, false, false);
    mPressedDisabledDark = CreateIcon(Mask, true, false);
    repaint();
}

void ToolButtonCanvas::Event_Open()
{
    Initialize();
    // Until this is set, currentPicture() picks from the disabled pictures; Open handlers already
    // find the button active.
    activated = true;
    emit Open();
}

void ToolButtonCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

PicturePtr ToolButtonCanvas::currentPicture() const
{
    const QWidget* parent = parentWidget();
    const bool disabled = !activated || !isEnabled() || (parent && !parent->isEnabled());
    const bool dark = Appearance::isDark(this);
    if (disabled) {
        if (mValue)
            return dark ? mPressedDisabledDark : mPressedDisabled;
        return dark ? mReleasedDisabledDark : mReleasedDisabled;
    }
    if (mValue) {
        if (mMouseIsOver)
            return dark ? mMouseOverPressedDark : mMouseOverPressed;
        return dark ? mPressedDark : mPressed;
    }
    if (mMouseIsOver)
        return dark ? mMouseOverReleasedDark : mMouseOverReleased;
    return dark ? mReleasedDark : mReleased;
}

void ToolButtonCanvas::paintEvent(QPaintEvent*)
{
    const PicturePtr pic = currentPicture();
    if (!pic)  // no Mask was given: there is nothing to draw
        return;
    QPainter painter(this);
    // Half the spare room goes on each side: a picture 16 wide in a button 24 wide starts at 4.
    pic->draw(painter, QPointF((width() - pic->width()) / 2.0, (height() - pic->height()) / 2.0));
}

void ToolButtonCanvas::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The click that closes the action's own menu, delivered while the action runs.
    m_pressIgnored = m_inAction;
    if (m_pressIgnored)
        return;
    const QPoint p = event->position().toPoint();
    // The answer is kept for the move and release events, which must leave a press taken by the
    // owner alone.
    mMouseDown = MouseDown ? MouseDown(p.x(), p.y()) : false;
    if (!mMouseDown)
        PressButton();
}

bool ToolButtonCanvas::PressButton()
{
    // A press ends the last click's settling: it starts from the settled state, whatever
    // picture is still up.
    m_settle.stop();
    mValue = mToggleState;
    switch (ButtonType) {
    case 0:
    case 2:  // latching: pressed like a push button while off; once on it stays on
        // A latching button that is already on skips this, so pressing it again arms no new
        // Action.
        if (!mToggleState) {
            mValue = true;
            mDoAction = true;
        }
        break;
    case 1:
        mValue = !mToggleState;
        mDoAction = true;
        break;
    default:
        break;
    }
    // Remembers the pressed look, so that dragging out of the button and back in can restore it.
    mDragValue = mValue;
    repaint();
    // Without ActionOnPress the action stays armed for ReleaseButton(); true tells the caller that
    // the button still exists.
    return !(ActionOnPress && mDoAction) || raiseAction();
}

// Raises a pending Action; false when the button went with it.
bool ToolButtonCanvas::raiseAction()
{
    // Turns null if a handler deletes the button, in which case even resetting m_inAction would
    // write to freed memory.
    const QPointer<ToolButtonCanvas> alive(this);
    mDoAction = false;
    m_inAction = true;
    emit Action();
    if (!alive)
        return false;
    m_inAction = false;
    return true;
}

void ToolButtonCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressIgnored || mMouseDown || ActionOnPress)
        return;
    const QPoint p = event->position().toPoint();
    const bool in = inside(p.x(), p.y());
    mMouseIsOver = in && mMouseOverReleased;
    // Outside the button the look is reversed: a toggle that was off shows on while pressed, off
    // when dragged out, and on again inside.
    const bool wanted = in ? mDragValue : !mDragValue;
    if (mValue != wanted) {
        mValue = wanted;
        repaint();
    }
}

void ToolButtonCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressIgnored) {
        m_pressIgnored = false;
        return;
    }
    const QPoint p = event->position().toPoint();
    if (mMouseDown) {
        emit MouseUp(p.x(), p.y());
        return;
    }
    // A release outside drops the click, except with ActionOnPress, where Action was raised at the
    // press and the state still has to settle.
    if (ActionOnPress || inside(p.x(), p.y()))
        ReleaseButton();
}

void ToolButtonCanvas::ReleaseButton()
{
    if (!ActionOnPress && mDoAction && !raiseAction())
        return;
    // The settled state changes only after Action has returned, although Value() already gives the
    // new state when Action is emitted.
    if (ButtonType == 1)
        mToggleState = !mToggleState;
    else if (ButtonType == 2)
        mToggleState = true;
    m_settle.start();
}

void ToolButtonCanvas::mRelease()
{
    mValue = mToggleState;
    repaint();
}

void ToolButtonCanvas::enterEvent(QEnterEvent*)
{
    if (!mMouseOverReleased)
        return;
    mMouseIsOver = true;
    repaint();
}

void ToolButtonCanvas::leaveEvent(QEvent*)
{
    if (!mMouseOverReleased)
        return;
    mMouseIsOver = false;
    repaint();
}

void ToolButtonCanvas::Push()
{
    // A click from code neither asks MouseDown nor emits MouseUp, and it is ignored while Action
    // runs, so a handler cannot raise Action again through it.
    const QWidget* parent = parentWidget();
    if (m_inAction || !isEnabled() || (parent && !parent->isEnabled()))
        return;
    if (PressButton())
        ReleaseButton();
}

void ToolButtonCanvas::Activate()
{
    activated = true;
    repaint();
}

void ToolButtonCanvas::Deactivate()
{
    activated = false;
    repaint();
}

PicturePtr ToolButtonCanvas::filtered(const PicturePtr& source, IconMaker::Filter filter) const
{
    if (!source)
        return nullptr;
    const QImage& s = source->best(devicePixelRatioF());
    const QImage d = IconMaker::applyFilter(s, filter);
    // Pixels are divided by the image's own ratio: 32 pixels at ratio 2 make a picture 16 points
    // wide.
    const QSize points = (QSizeF(d.size()) / d.devicePixelRatio()).toSize();
    return std::make_shared<const Picture>(points, QList<QImage>{d});
}

PicturePtr ToolButtonCanvas::MakeDarker(const PicturePtr& s) const { return filtered(s, IconMaker::Filter::Darker); }
PicturePtr ToolButtonCanvas::MakeGrayscale(const PicturePtr& s) const { return filtered(s, IconMaker::Filter::Grayscale); }
