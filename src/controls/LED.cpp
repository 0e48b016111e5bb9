#include "controls/LED.h"

#include "controls/Resources.h"

#include <QPainter>

LED::LED(QWidget* parent) : QWidget(parent), pic(Resources::_x_LEDdisabled())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(16, 16);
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
    // Released on every way out, a failing repaint or picture load included.
    QSemaphoreReleaser release(mLock);
    if (state == mLEDColor && !force)
        return;
    mLEDColor = state;
    if (auto p = pictureForState(state))
        pic = *p;
    repaint();
}

void LED::paintEvent(QPaintEvent*)
{
    if (!pic)
        return;
    QPainter painter(this);
    pic->draw(painter, QPointF(0, 0));
}
