/*
 * Draws a status picture and limits how often it is repainted. Update stores the state and
 * picture, requestRefresh schedules a paint at once or after the rest of the interval, and
 * paintEvent asks for one more when a brief lit picture has to give way to the current one.
 */
#include "controls/LED.h"

#include "controls/Resources.h"

#include <QAccessible>
#include <QPainter>

// m_lit starts from isLit(), which reads mLEDColor, so that field must stay declared before m_lit.
LED::LED(QWidget* parent)
    : QWidget(parent), pic(Resources::_x_LEDdisabled()), m_lit(isLit(), AnnounceMs, [this](bool) { return tellLit(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(16, 16);
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] { update(); });
}

std::optional<PicturePtr> LED::pictureForState(qint64 state)
{
    switch (state) {
    case -1: return Resources::_x_LEDdisabled();
    case 0: return Resources::_x_LEDgreenON();
    case 1: return Resources::_x_LEDgreenOFF();
    case 20: return Resources::_x_LEDredON();
    case 21: return Resources::_x_LEDredOFF();
    default: return std::nullopt;
    }
}

void LED::Update(qint64 state, bool force)
{
    mLock.acquire();
    // Released on every way out, a failing picture load included.
    QSemaphoreReleaser release(mLock);
    if (state == mLEDColor && !force)
        return;
    mLEDColor = state;
    m_lit.set(isLit());
    if (auto p = pictureForState(state))
        pic = *p;
    if (state == 0 || state == 20)
        m_blink = pic;
    // The last test catches a light that went on and off again between paints: the picture equals
    // the shown one, yet the lit one is still owed.
    if (force || pic != m_shown || (m_blink && m_blink != m_shown))
        requestRefresh();
}

void LED::requestRefresh()
{
    if (m_refreshAsked)
        return;
    m_refreshAsked = true;
    // Before the first paint the full interval counts as passed. After a paint 20 ms ago the timer
    // waits the other 30.
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : RefreshMs;
    if (since >= RefreshMs)
        update();
    else
        m_refresh.start(int(RefreshMs - since));
}

bool LED::tellLit()
{
    if (!QAccessible::isActive())
        return false;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);  // its receiver reads the state
    return true;
}

void LED::paintEvent(QPaintEvent*)
{
    // Cleared first, or the request further down would return without scheduling anything.
    m_refreshAsked = false;
    m_sincePaint.start();
    // A lit state that has gone again since the last paint shows now; the current state
    // follows at the next refresh.
    m_shown = m_blink ? m_blink : pic;
    m_blink = nullptr;
    if (m_shown != pic)
        requestRefresh();
    if (!m_shown)
        return;
    QPainter painter(this);
    m_shown->draw(painter, QPointF(0, 0));
}
