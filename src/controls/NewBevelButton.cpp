/*
 * Draws a flat button and turns pointer and key input into presses, toggles or a menu. Pointer
 * events on the canvas reach eventFilter, which passes them to Event_MouseDown, Event_MouseDrag
 * and Event_MouseUp; click() feeds the first and last of these for keys and screen readers. They
 * change the value, menu and hover flags, from which faceColors picks the colours that paintEvent
 * draws. The first show runs Event_Open, which measures the arrow's margins that placeAnchored
 * keeps at later resizes.
 */
#include "controls/NewBevelButton.h"

#include "controls/Appearance.h"
#include "controls/PopupArrow.h"
#include "formats/ReadableColour.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// Fill and border by state, light then dark.
struct FaceRow {
    QRgb fillLight, fillDark, borderLight, borderDark;
};
constexpr FaceRow kDisabled{0xCCCCCC, 0x202020, 0, 0x535353};
constexpr FaceRow kPressed{0xC0DCF3, 0x555555, 0x90C8F8, 0x535353};
constexpr FaceRow kHover{0xE5F1FB, 0x4D4D4D, 0x0078D7, 0x535353};
constexpr FaceRow kNormal{0xE1E1E1, 0x333333, 0xADADAD, 0x535353};

constexpr QRgb kDisabledText = 0x7F7F7F;

Qt::Alignment labelAlignment(int textAlignment)
{
    switch (textAlignment) {
    case 1: return Qt::AlignLeft | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeading | Qt::AlignVCenter;
    }
}

// What a screen reader sees of a bevel button: a push button (with a pop-up when it has a
// menu) that can be pressed.
class AccessibleBevelButton : public QAccessibleWidget {
public:
    explicit AccessibleBevelButton(NewBevelButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        return static_cast<NewBevelButton*>(widget())->MenuStyle() > 0 ? QAccessible::ButtonMenu : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        // A name found by the base class wins; the caption only fills an empty one.
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = static_cast<NewBevelButton*>(widget())->Caption();
        return s;
    }
    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            static_cast<NewBevelButton*>(widget())->click();
    }
};

QAccessibleInterface* bevelButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("NewBevelButton") && object && object->isWidgetType())
        return new AccessibleBevelButton(static_cast<NewBevelButton*>(object));
    return nullptr;
}

}  // namespace

NewBevelButton::NewBevelButton(QWidget* parent) : QWidget(parent), mMenu(new QMenu(this))
{
    // The static runs the lambda at the first button only, so the factory is installed once.
    static const bool accessible = [] {
        QAccessible::installFactory(bevelButtonAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    // Before the native window is created a resize only marks its event as pending, so
    // placeAnchored does not run before CreateControls has made the parts it moves.
    resize(80, 22);
    CreateControls();
}

void NewBevelButton::click()
{
    if (!isEnabled())
        return;
    // The owner's MouseDown or the menu may run a nested loop that closes the window.
    const QPointer<NewBevelButton> self(this);
    // The last row that inside() accepts, 21 for a height of 22, so the release counts as on the
    // button.
    const int y = height() - 1;
    // False means that a menu was handled and no release is due.
    if (Event_MouseDown(0, y) && self)
        Event_MouseUp(0, y);
}

void NewBevelButton::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A held key presses once; with Ctrl, Alt or Meta the key goes on to the base class.
    if (press && !event->isAutoRepeat()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NewBevelButton::contextMenuEvent(QContextMenuEvent* event)
{
    // The Menu key or Shift+F10 on a menu button pops its menu, as a contextual click does
    // (a click of the mouse's other button reaches the canvas as a press).
    if (event->reason() != QContextMenuEvent::Keyboard || !mHasMenu || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    click();
}

void NewBevelButton::CreateControls()
{
    m_canvas = new QWidget(this);
    m_canvas->setObjectName(QStringLiteral("mCanvas"));
    m_canvas->setGeometry(0, 0, 80, 22);
    m_canvas->setAttribute(Qt::WA_TranslucentBackground);
    m_canvas->setFocusPolicy(Qt::NoFocus);
    m_canvas->installEventFilter(this);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("mLabel"));
    m_label->setGeometry(2, 1, 76, 20);
    // Lets presses on the caption fall through to the canvas, whose event filter handles them.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(labelAlignment(0));

    m_arrow = new PopupArrow(this);
    m_arrow->setObjectName(QStringLiteral("mPopupArrow"));
    m_arrow->setGeometry(70, 12, 10, 10);
    m_arrow->setFacingDirection(0);
    m_arrowRight = 0;
    m_arrowBottom = 0;
}

void NewBevelButton::setMenu(QMenu* menu)
{
    // setParent without flags would clear the popup window type, so the menu's own flags are
    // passed along. The menu being replaced is not deleted here.
    if (menu && !menu->parent())
        menu->setParent(this, menu->windowFlags());
    mMenu = menu;
}

void NewBevelButton::setMenuStyle(int code)
{
    // Other codes are stored but leave mHasMenu and the arrow as they were. The arrow's visibility
    // follows mHasMenu only in Event_Open.
    mMenuStyle = code;
    switch (code) {
    case 0: mHasMenu = false; break;
    case 1: mHasMenu = true; m_arrow->setFacingDirection(3); break;
    case 2: mHasMenu = true; m_arrow->setFacingDirection(0); break;
    default: break;
    }
}

void NewBevelButton::setCaption(const QString& caption)
{
    mCaption = caption;
    m_label->setText(caption);
}

void NewBevelButton::setCaptionAlignment(int code)
{
    mCaptionAlignment = code;
    // Caption codes 0 to 3 become left, right, leading and centre; any other code leaves the label
    // as it is.
    static constexpr int kTextAlignment[] = {1, 3, 0, 2};
    if (code >= 0 && code < 4)
        m_label->setAlignment(labelAlignment(kTextAlignment[code]));
}

void NewBevelButton::setValue(bool v)
{
    mValue = v;
    // ReleaseButton copies mToggleState back into mValue, so without this line the next release
    // could undo the value set here.
    mToggleState = v;
    repaint();
}

void NewBevelButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void NewBevelButton::Event_Open()
{
    const int w = width(), h = height();
    // For an 80 by 22 button with a 10 by 10 arrow and style 1, the arrow goes to 68, 9, which
    // leaves margins of 2 on the right and 3 at the bottom.
    const int k = mMenuStyle == 1 ? 2 : 0;
    const int arrowLeft = std::max(0, int(double(w) - m_arrow->width() - k));
    const int arrowTop = int((h - m_arrow->height()) / 2.0 + 3);
    m_arrow->move(arrowLeft, arrowTop);
    m_arrowRight = w - (arrowLeft + m_arrow->width());
    m_arrowBottom = h - (arrowTop + m_arrow->height());
    m_label->move(m_label->x(), int((h - m_label->height()) / 2.0));
    m_arrow->setVisible(mHasMenu);
    emit Open();
}

void NewBevelButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAnchored();
}

void NewBevelButton::placeAnchored()
{
    // The canvas follows every edge, the label the left, top and right, the arrow the right
    // and bottom.
    m_canvas->setGeometry(rect());
    // A font taller than the label's 20 pixels gets its line height, within the button.
    const int lineHeight = std::min(height(), std::max(20, m_label->fontMetrics().height()));
    if (lineHeight != m_label->height())
        m_label->setGeometry(m_label->x(), (height() - lineHeight) / 2, m_label->width(), lineHeight);
    m_label->resize(std::max(0, width() - 2 * m_label->x()), m_label->height());
    m_arrow->move(width() - m_arrowRight - m_arrow->width(), height() - m_arrowBottom - m_arrow->height());
}

NewBevelButton::Face NewBevelButton::faceColors(bool dark) const
{
    // A set value or an open menu comes before hover. Being disabled changes the fill only; the
    // border still follows this row.
    const FaceRow& state = (mValue || mMenuOpen) ? kPressed : mMouseIsOver ? kHover : kNormal;
    const FaceRow& fillRow = isEnabled() ? state : kDisabled;
    return {QColor(dark ? fillRow.fillDark : fillRow.fillLight), QColor(dark ? state.borderDark : state.borderLight)};
}

void NewBevelButton::paintEvent(QPaintEvent*)
{
    const Face face = faceColors(Appearance::isDark(this));
    QPainter p(this);
    p.fillRect(rect(), face.fill);
    p.setPen(QPen(face.border, 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the - 1
    // to stay within the button.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    // With the keyboard focus the border is two pixels of the highlight, 3:1 on the face.
    if (hasFocus()) {
        p.setPen(QPen(readableOn(palette().color(QPalette::Highlight), face.fill, 3.0), 1));
        p.drawRect(QRect(0, 0, width() - 1, height() - 1));
        p.drawRect(QRect(1, 1, width() - 3, height() - 3));
    }

    // The label stays enabled; the grey text alone shows the disabled state.
    const QColor text = isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText) : QColor(kDisabledText);
    // Setting a palette makes the label repaint, so it is done only when the colour differs;
    // otherwise each paint could cause the next.
    if (m_label->palette().color(QPalette::Disabled, QPalette::WindowText) != text
        || m_label->palette().color(QPalette::Active, QPalette::WindowText) != text) {
        QPalette lp = m_label->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            lp.setColor(group, QPalette::WindowText, text);
        m_label->setPalette(lp);
    }
}

bool NewBevelButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_canvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {  // the second press of a quick second click
        const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
        // False after a menu, so later moves and the release are swallowed without effect.
        m_following = Event_MouseDown(pt.x(), pt.y());
        return true;
    }
    case QEvent::MouseMove: {
        if (m_following) {
            const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
            Event_MouseDrag(pt.x(), pt.y());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_following) {
            m_following = false;
            const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
            Event_MouseUp(pt.x(), pt.y());
        }
        return true;
    }
    case QEvent::Enter: mCanvas_MouseEnter(); break;
    case QEvent::Leave: mCanvas_MouseExit(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the press is to be followed by drag and release: either the owner took it, or
// the button itself was pressed. A menu is finished on return, so it gives false.
bool NewBevelButton::Event_MouseDown(int x, int y)
{
    mMouseDown = MouseDown ? MouseDown(x, y) : false;
    if (mMouseDown)
        return true;
    if (mHasMenu) {
        mMenuOpen = true;
        // repaint draws at once, so the pressed face is on screen before the menu's loop blocks
        // this call.
        repaint();
        QAction* chosen = nullptr;
        // Menu is read only now: the owner's MouseDown may have filled or replaced it. No
        // menu at all pops nothing.
        if (mMenu) {
            const QPoint at = mapToGlobal(QPoint(x, y));
            chosen = PopUp ? PopUp(mMenu, at) : mMenu->exec(at);
        }
        mMenuOpen = false;
        repaint();
        if (chosen)
            emit MenuSelected(chosen);
        return false;
    }
    PressButton();
    return true;
}

void NewBevelButton::PressButton()
{
    switch (mButtonStyle) {
    case 0:
    case 2: mValue = true; break;
    case 1: mValue = !Value(); break;
    default: break;
    }
    mDragValue = mValue;
    repaint();
    if (ActionOnPress)
        emit Action();
}

void NewBevelButton::Event_MouseDrag(int x, int y)
{
    if (mMouseDown || ActionOnPress)
        return;
    const bool in = inside(x, y);
    mMouseIsOver = in;
    // Inside shows the pressed value, outside its opposite. A toggle that was on goes off at the
    // press, shows on again while the pointer is outside, and stays on if released there, since
    // Event_MouseUp then does nothing.
    const bool wanted = in ? mDragValue : !mDragValue;
    if (mValue != wanted) {
        mValue = wanted;
        repaint();
    }
}

void NewBevelButton::Event_MouseUp(int x, int y)
{
    if (mMouseDown) {
        emit MouseUp(x, y);
        return;
    }
    // With ActionOnPress the action has been emitted already, so a release outside must still
    // settle the value.
    if (ActionOnPress || inside(x, y))
        ReleaseButton();
}

void NewBevelButton::ReleaseButton()
{
    // Emitted before the value settles, so a handler that reads Value() sees a push button still
    // pressed and a toggle in its new state.
    if (!ActionOnPress)
        emit Action();
    if (mButtonStyle == 1)
        mToggleState = !mToggleState;
    else if (mButtonStyle == 2)
        mToggleState = true;
    // Style 0 leaves mToggleState alone, so the button springs back to it; a toggle or sticky
    // button takes the state just set.
    mValue = mToggleState;
    repaint();
}

void NewBevelButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mMouseIsOver = false;
    repaint();
}

void NewBevelButton::mCanvas_MouseEnter()
{
    mMouseIsOver = true;
    repaint();
}

void NewBevelButton::mCanvas_MouseExit()
{
    mMouseIsOver = false;
    repaint();
}
