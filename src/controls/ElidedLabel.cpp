/*
 * Shortens the text at paint time and leaves text() whole. Text written through showText also goes
 * to the throttle, which passes it on as the accessible name.
 */
#include "controls/ElidedLabel.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>

QString ElidedLabel::shownText() const
{
    // The margin counts on both sides: contents 100 wide with a margin of 4 leave 92 for the text.
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width() - 2 * margin());
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidedLabel::setTellingInterval(int intervalMs)
{
    // A label with a name of its own tells no change of its text: the name is told instead.
    setAccessibleName(text());
    m_told = std::make_unique<Throttled<QString>>(text(), intervalMs, [this](const QString& told) {
        setAccessibleName(told);
        return QAccessible::isActive();
    });
}

void ElidedLabel::showText(const QString& text)
{
    if (this->text() != text)
        setText(text);
    // Null until setTellingInterval is called; until then only the visible text changes.
    if (m_told)
        m_told->set(text);
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    // Rich text is left to QLabel, since shortening and drawing its source would show the markup.
    if (shown == text() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}
