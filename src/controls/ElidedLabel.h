// ElidedLabel: a one-line label that puts "…" in place of what does not fit, at the end or
// (setElideMode) in the middle, so that both ends stay readable. text() stays the whole text;
// the tooltip and a wider window show the rest.
//
// Screen readers read its text as its name. A label whose text changes at every tick (a
// count) tells them at most once an interval (setTellingInterval; the first change at once,
// the last word the text shown), when written through showText.
//
//   auto* port = new ElidedLabel(QStringLiteral("Port Information"), statusBar);
//   port->setTellingInterval(1000);
//   port->showText(text);
#pragma once

#include "controls/ThrottledState.h"

#include <QLabel>
#include <memory>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    // What the label shows at its present width.
    QString shownText() const;
    void setElideMode(Qt::TextElideMode mode);
    void setTellingInterval(int intervalMs);
    // Shows the text; screen readers hear it within the telling interval.
    void showText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode = Qt::ElideRight;
    std::unique_ptr<Throttled<QString>> m_told;  // the name screen readers read
};
