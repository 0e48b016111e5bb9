// PopupArrow: the small filled triangle a menu button shows. FacingDirection 0 points down,
// 1 up, 2 left and 3 right; it paints in the palette's text colour and takes no pointer
// events, so clicks reach the control beneath it.
#pragma once

#include <QWidget>

class PopupArrow : public QWidget {
    Q_OBJECT
public:
    explicit PopupArrow(QWidget* parent = nullptr);

    int FacingDirection() const { return m_facing; }
    void setFacingDirection(int code);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_facing = 0;
};
