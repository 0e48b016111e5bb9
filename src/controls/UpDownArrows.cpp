/*
 * Draws two stacked arrow buttons and turns a left click on either into Up or Down. The press
 * records which half was hit in m_pressed, which the painting shows as sunken, and the release
 * clears it and calls click() if the pointer is still on the same half.
 */
#include "controls/UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void UpDownArrows::click(bool up)
{
    if (up)
        emit Up();
    else
        emit Down();
}

UpDownArrows::Part UpDownArrows::partAt(const QPoint& p) const
{
    if (!rect().contains(p))
        return None;
    // The split matches the painting: at height 21 the upper arrow takes rows 0 to 9 and the lower
    // one rows 10 to 20.
    return p.y() < height() / 2 ? UpArrow : DownArrow;
}

void UpDownArrows::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    // Two bevelled buttons, one above the other, each with its arrow.
    const int half = height() / 2;
    const QRect parts[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
    for (int i = 0; i < 2; ++i) {
        QStyleOption button;
        button.initFrom(this);
        button.rect = parts[i];
        const bool down = m_pressed == (i == 0 ? UpArrow : DownArrow);
        button.state = (button.state & ~QStyle::State_Sunken) | QStyle::State_Raised;
        // Raised and sunken exclude each other, so one flag is removed whenever the other is set.
        if (down)
            button.state = (button.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &g, this);
        QStyleOption arrow = button;
        arrow.rect = parts[i].adjusted(2, 2, -2, -2);
        style()->drawPrimitive(arrows[i], &arrow, &g, this);
    }
}

void UpDownArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = partAt(event->position().toPoint());
    update();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent* event)
{
    // Copied first because m_pressed is reset before the signal goes out, so handlers run with the
    // press already over.
    const Part pressed = m_pressed;
    m_pressed = None;
    update();
    // A release outside the arrow that was pressed clicks nothing.
    if (event->button() == Qt::LeftButton && pressed != None && partAt(event->position().toPoint()) == pressed)
        click(pressed == UpArrow);
}
