// ElidedLabel: a one-line label that ends its text with "…" where the text is wider than the
// label. text() stays the whole text; the tooltip and a wider window show the rest.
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

protected:
    void paintEvent(QPaintEvent* event) override;
};
