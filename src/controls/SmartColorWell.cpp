/*
 * Shows a colour in a bevelled button and lets the user change it by picker, by drop or by
 * keyboard. Mouse events, click() and the screen reader's press all go through Event_MouseDown and
 * Event_MouseUp, and a release inside the control runs pickColor(), which blocks until the picker
 * closes. Because the well can be destroyed meanwhile, callers check a QPointer before touching it
 * again. ColorSelected is the value, ShownColor replaces it in painting alone, and
 * lastColorAsHexString remembers the last text applied so that the same text is not parsed twice.
 */
#include "controls/SmartColorWell.h"

#include "controls/Appearance.h"
#include "formats/ReadableColour.h"
#include "platform/AnswerLater.h"
#include "platform/Prompter.h"
#include "platform/KeyboardState.h"
#include "platform/Seams.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(double v)
{
    return QColor::fromHsvF(0, 0, std::clamp(v, 0.0, 1.0));
}

// The same hue and saturation with the value lowered, not below 0.
QColor lowered(const QColor& c, double by)
{
    // A grey has hue -1, which becomes 0; its saturation of 0 keeps it grey. Alpha isn't passed
    // on, so the result is opaque.
    const QColor hsv = c.toHsv();
    return QColor::fromHsvF(std::max(0.0f, hsv.hsvHueF()), hsv.hsvSaturationF(), std::max(0.0, hsv.valueF() - by));
}

// What a screen reader sees of a well: a push button whose press action is a click. The
// click runs the picker's loop, so it comes in the next pass and the call returns at once.
class AccessibleColorWell : public QAccessibleWidget {
public:
    explicit AccessibleColorWell(SmartColorWell* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled well offers no press action, and doAction() checks again because the state
        // may have changed since the names were read.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        static_cast<SmartColorWell*>(widget())->clickLater();
    }
};

// Null for other classes lets Qt go on to its remaining factories and its own defaults.
QAccessibleInterface* colorWellAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("SmartColorWell") && object && object->isWidgetType())
        return new AccessibleColorWell(static_cast<SmartColorWell*>(object));
    return nullptr;
}

}  // namespace

SmartColorWell::SmartColorWell(QWidget* parent) : QWidget(parent)
{
    // The static initialiser runs once, so the factory is installed with the first well and not
    // again for each one.
    static const bool accessible = [] {
        QAccessible::installFactory(colorWellAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    resize(64, 22);
}

void SmartColorWell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Setup waits for the first show, when the margin can be chosen from the height the well has
    // by then; later shows skip it.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void SmartColorWell::Event_Open()
{
    // A Margin of 0 asks for an automatic one: 5 at height 22, 2 at height 18. A negative one
    // means no margin, and must be tested second, or the 0 it becomes would be taken for
    // automatic.
    if (Margin == 0)
        Margin = height() < 20 ? 2 : 5;
    if (Margin < 0)
        Margin = 0;
    PickerPromptText = QStringLiteral("Pick a color:");
    setAcceptDrops(true);
    emit Open();
}

void SmartColorWell::setColor(const QColor& color)
{
    // Compared as RGB values: the same colour given as HSV is no change.
    const QColor c = color.toRgb();
    if (c == ColorSelected.toRgb())
        return;
    ColorSelected = c;
    // Forgets the last text. Otherwise, after "#FF0000" and then a blue set here, giving "#FF0000"
    // again would be skipped as unchanged.
    lastColorAsHexString = QStringLiteral("?");
    repaint();
    emit ColorChange(c);
}

// Changes painting only: the selected colour and the hex text stay, and ColorChange isn't emitted.
// An invalid colour brings the selected one back into view.
void SmartColorWell::setShownColor(const QColor& c)
{
    if (c == ShownColor)
        return;
    ShownColor = c;
    update();
}

void SmartColorWell::pickColor()
{
    const QColor c = ColorSelected;
    // This picker answers any click still waiting from clickLater(), so a second one won't open
    // after it.
    m_clickOwed = false;
    // While this is set, Event_MouseDown refuses presses and draw() doesn't dim the well, although
    // the picker may have taken the activation from its window.
    m_pickingColor = true;
    repaint();
    const QPointer<SmartColorWell> self(this);
    const std::optional<QColor> chosen = seams().prompter().selectColor(c, PickerPromptText, this);
    if (!self)
        return;  // its window closed while the picker was open
    m_pickingColor = false;
    // A choice loses its alpha through the mask; cancelling puts back the colour held when the
    // picker opened. A choice emits ColorChange even if it equals the old colour.
    ColorSelected = chosen ? integer2Color(chosen->rgb() & 0xFFFFFF) : c;
    if (chosen) {
        lastColorAsHexString = QStringLiteral("?");
        emit ColorChange(ColorSelected);
    }
    repaint();
}

QString SmartColorWell::getColorAsHexString() const
{
    // Each component is padded to two digits, so 255, 128, 0 gives "#FF8000" and 10 gives "0A".
    return QStringLiteral("#%1%2%3")
        .arg(ColorSelected.red(), 2, 16, QLatin1Char('0'))
        .arg(ColorSelected.green(), 2, 16, QLatin1Char('0'))
        .arg(ColorSelected.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Removes the first '#', wherever it stands, then reads hex digits up to the first other
// character. "#FF8800" gives 16746496; text without a leading digit, or empty, gives 0.
qint64 SmartColorWell::colorTextToInteger(const QString& s)
{
    QString t = s;
    const int hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.remove(hash, 1);
    // Wrapping arithmetic keeps the low digits exact however long the text is.
    quint64 n = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            break;
        n = n * 16 + quint64(digit);
    }
    // Clearing the top bit keeps the result from being negative.
    return qint64(n & 0x7FFFFFFFFFFFFFFFull);
}

// Uses the low 24 bits, red highest: 0x112233 gives 17, 34, 51, and higher digits are dropped.
QColor SmartColorWell::integer2Color(qint64 n)
{
    const qint64 rgb = n & 0xFFFFFF;
    return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void SmartColorWell::setColorFromHexString(const QString& s)
{
    if (s == lastColorAsHexString)
        return;
    lastColorAsHexString = s;
    const QColor old = ColorSelected;
    ColorSelected = integer2Color(colorTextToInteger(s));
    // A different text for the same colour, such as one in lower case, is remembered but causes no
    // repaint or signal.
    if (ColorSelected != old) {
        repaint();
        emit ColorChange(ColorSelected);
    }
}

// Both edges count as inside: with width 64 and Margin 5, x may be 5 to 59. withinControl() leaves
// out the far edge, so there x ends at 63.
bool SmartColorWell::withinColorBox(int x, int y) const
{
    return Margin <= x && x <= width() - Margin && Margin <= y && y <= height() - Margin;
}

bool SmartColorWell::withinControl(int x, int y) const
{
    return x >= 0 && x < width() && y >= 0 && y < height();
}

void SmartColorWell::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A refused press leaves this false, and the moves and release that follow it are then
    // ignored.
    m_following = Event_MouseDown(p.x(), p.y());
}

void SmartColorWell::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_following)
        return;
    const QPoint p = event->position().toPoint();
    Event_MouseDrag(p.x(), p.y());
}

void SmartColorWell::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_following)
        return;
    m_following = false;
    const QPoint p = event->position().toPoint();
    Event_MouseUp(p.x(), p.y());
}

bool SmartColorWell::Event_MouseDown(int x, int y)
{
    if (m_pickingColor)
        return false;
    // An installed MouseDown callback that returns true takes the press over. It is asked before
    // any press state is set, so a refusal leaves nothing to undo.
    if (MouseDown && MouseDown(x, y))
        return false;
    mouseDownX = x;
    mouseDownY = y;
    draggedColorBox = false;
    mouseDownAndWithin = true;
    repaint();
    const bool inBox = withinColorBox(x, y);
    bool mayDrag = EnableColorDrag;
    // Holding Ctrl or Alt allows a drag from the colour box even where EnableColorDrag is off.
    if (inBox && !mayDrag)
        mayDrag = seams().keyboard().ctrl() || seams().keyboard().alt();
    mouseDownWithinColorBox = inBox && mayDrag;
    return true;
}

void SmartColorWell::Event_MouseDrag(int x, int y)
{
    if (mouseDownWithinColorBox) {
        // More than 3 pixels along either axis starts the drag: from (10, 10), a move to (13, 13)
        // is still a click and one to (14, 10) is not.
        const bool moved = std::abs(mouseDownX - x) > 3 || std::abs(mouseDownY - y) > 3;
        if (!moved || draggedColorBox)
            return;
        mouseDownAndWithin = false;
        repaint();
        // Set before the drag starts, since exec() runs its own event loop; it prevents a second
        // drag and keeps the release from opening the picker.
        draggedColorBox = true;
        startColorDrag(getColorAsHexString(), QRect(this->x() + x - 6, this->y() + y - 6, 12, 12));
        return;
    }
    // For a press that can't drag, the pressed look follows the pointer out of the control and
    // back in.
    const bool in = withinControl(x, y);
    if (in != mouseDownAndWithin) {
        mouseDownAndWithin = in;
        repaint();
    }
}

void SmartColorWell::Event_MouseUp(int x, int y)
{
    repaint();
    // Cleared before pickColor(), whose first repaint then shows the well released while the
    // picker is open.
    mouseDownAndWithin = false;
    if (!draggedColorBox && withinControl(x, y)) {
        const QPointer<SmartColorWell> self(this);
        pickColor();
        if (!self)
            return;  // its window closed while the picker was open
    }
    emit MouseUp(x, y);
}

void SmartColorWell::click()
{
    // During a mouse press a click would overwrite the press state that the coming release relies
    // on.
    if (!isEnabled() || m_following)
        return;
    const QPointer<SmartColorWell> self(this);
    // The centre lies inside the control, so the release opens the picker just as a real click
    // would.
    const int x = width() / 2, y = height() / 2;
    if (Event_MouseDown(x, y) && self)
        Event_MouseUp(x, y);
}

void SmartColorWell::clickLater()
{
    // Two calls made before the first click runs still give one click: the first clears the flag
    // and the second finds it clear.
    m_clickOwed = true;
    AnswerLater::post(this, [this] {
        // Unless a picker opened meanwhile (a key, a click): that one answered the press.
        if (!m_clickOwed)
            return;
        m_clickOwed = false;
        click();
    });
}

void SmartColorWell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Shift and the keypad flag are let through; with Ctrl, Alt or Meta, or on auto-repeat, the
    // key goes to the base class, which leaves it to the parent.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SmartColorWell::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SmartColorWell::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SmartColorWell::startColorDrag(const QString& text, const QRect&)
{
    // The drag takes ownership of the mime data, and exec() returns when the drag has ended. The
    // rectangle passed in isn't used.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(text);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void SmartColorWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void SmartColorWell::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    // Dropping a well's colour on itself parses to the same colour, so no change is signalled.
    setColorFromHexString(event->mimeData()->text());
}

void SmartColorWell::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    draw(g);
    // Emitted after draw(), so a slot paints on top of the finished well.
    emit Paint(&g);
}

void SmartColorWell::draw(QPainter& g)
{
    const int w = width() - cShrink, h = height() - cShrink;
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // Drawn off screen because the dimming step rewrites alpha, which must not touch what lies
    // beneath the well. At ratio 2, a 64 by 22 well gets 128 by 44 pixels, while the ratio set
    // next keeps coordinates in points.
    QImage P(QSize(width(), height()) * dpr, QImage::Format_ARGB32_Premultiplied);
    P.setDevicePixelRatio(dpr);
    P.fill(Qt::transparent);
    const bool dark = Appearance::isDark(this);
    const double d = mouseDownAndWithin ? 0.44 : 0.0;
    const QWidget* parent = parentWidget();
    const bool active = isActiveWindow();
    const bool dim = !m_pickingColor && (!isEnabled() || !active || (parent && !parent->isEnabled()));
    const int m = Margin;

    {
        // The enclosing block ends this painter before the image is drawn from.
        QPainter p(&P);
        auto outline = [&p](const QColor& c, qreal x, qreal y, qreal rw, qreal rh) {
            if (rw <= 0 || rh <= 0)
                return;
            // A one-wide pen reaches one unit beyond the rectangle's size, so rw - 1 makes the
            // outline fill exactly rw.
            p.setPen(QPen(c, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(x, y, rw - 1, rh - 1));
        };
        auto line = [&p](const QColor& c, qreal x1, qreal y1, qreal x2, qreal y2) {
            p.setPen(QPen(c, 1));
            p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        };
        if (!dark) {
            static constexpr double bands[5] = {0.87, 0.90, 0.93, 0.96, 1.00};
            // Each band is twice as tall as the step between bands, so the next one covers its
            // lower half. At h = 20 they start at 0, 4, 8, 12 and 16.
            for (int i = 0; i < 5; ++i)
                p.fillRect(QRectF(0, 0.2 * i * h, w, 0.4 * h), grey(bands[i] - d));
            outline(grey(0.5 - d / 2), 0, 0, w, h);
            outline(grey(0.85 - d), 1, 1, w - 2, h - 2);
            line(grey(0.99 - d), 1, 1, w - 2, 1);
            line(grey(0.93 - d), 2, 2, w - 3, 2);
            line(grey(0.95 - d), 2, h - 2, w - 3, h - 2);
        } else {
            p.fillRect(QRectF(0, 0, w, h), palette().color(mouseDownAndWithin ? QPalette::Highlight : QPalette::Window));
            outline(palette().color(QPalette::Mid), 0, 0, w, h);
        }

        const QColor shown = ShownColor.isValid() ? ShownColor : ColorSelected;
        QColor c1 = shown;
        if (mouseDownAndWithin && !dark)
            c1 = lowered(shown, 0.44);
        if (w - 2 * m > 0 && h - 2 * m > 0)
            p.fillRect(QRectF(m, m, w - 2 * m, h - 2 * m), c1);
        // Two edges frame the colour, the outer darker than the inner: a value of 1.0 gives 0.9
        // inside and 0.8 outside.
        const QColor c2 = lowered(c1, 0.1);
        outline(c2, m + 1, m + 1, w - 2 * m - 2, h - 2 * m - 1);
        const QColor c3 = lowered(c2, 0.1);
        outline(c3, m, m, w - 2 * m, h - 2 * m);

        // The focus frame: inside the bevel, two pixels wide where the margin leaves room, at
        // least 3:1 against the face under it (its darkest band in the light appearance).
        if (hasFocus()) {
            const QColor face = dark ? palette().color(mouseDownAndWithin ? QPalette::Highlight : QPalette::Window)
                                     : grey(0.87 - d);
            const QColor frame = readableOn(palette().color(QPalette::Highlight), face, 3.0);
            for (int i = 0, n = m >= 5 ? 2 : 1; i < n; ++i)
                outline(frame, 2 + i, 2 + i, w - 4 - 2 * i, h - 4 - 2 * i);
        }

        if (dim) {
            QRegion faded(0, 0, width(), height());
            // In an active window a disabled well keeps its colour at full strength unless
            // AlsoDimColor is set; in an inactive window everything fades.
            if (active && !AlsoDimColor && w - 2 * m > 0 && h - 2 * m > 0)
                faded -= QRegion(m, m, w - 2 * m, h - 2 * m);
            p.setClipRegion(faded);
            // This mode multiplies the alpha already drawn by the source's, here 127 of 255, so
            // the clipped area drops to about half; the black itself leaves no trace.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0, 127));
        }
    }
    g.drawImage(QPointF(0, 0), P);
}
