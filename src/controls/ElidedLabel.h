// ElidedLabel: a one-line label that puts "…" in place of what does not fit, at the end or
// (setElideMode) in the middle, so that both ends stay readable. text() stays the whole text;
// the tooltip and a wider window show the rest.
//
//   auto* port = new ElidedLabel(QStringLiteral("Port Information"), statusBar);
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    // What the label shows at its present width.
    QString shownText() const;
    void setElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode = Qt::ElideRight;
};
