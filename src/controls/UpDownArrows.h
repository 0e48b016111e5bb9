// UpDownArrows: a pair of small arrows beside a field that raise Up and Down and never take
// the keyboard focus.
#pragma once

#include <QWidget>

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    // Presses the upper (true) or lower arrow as a click would.
    void click(bool up);

signals:
    void Up();
    void Down();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Part { None, UpArrow, DownArrow };
    Part partAt(const QPoint& p) const;
    Part m_pressed = None;
};
