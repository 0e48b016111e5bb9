// GroupRadioButton: one member of a radio-button control array, told apart from its siblings
// by its index, whose Action comes when it becomes selected (by the user or by code) and when
// the user clicks it while it is already selected.
#pragma once

#include <QRadioButton>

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
