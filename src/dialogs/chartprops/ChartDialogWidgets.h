// The two controls of the chart property dialogs that Qt does not offer as they are needed:
// GroupRadioButton, one member of a radio-button control array, told apart from its
// siblings by its index, whose Action comes when it becomes selected (by the user or by
// code) and when the user clicks it while it is already selected; and UpDownArrows, a pair
// of small arrows beside a field that raise Up and Down and never take the keyboard focus.
#pragma once

#include <QRadioButton>
#include <QWidget>

class GroupRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit GroupRadioButton(int index, QWidget* parent = nullptr);

    int Index() const { return m_index; }

signals:
    void Action(GroupRadioButton* member);

private:
    int m_index;
    bool m_wasChecked = false;  // at the press: a click then toggles nothing
};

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
