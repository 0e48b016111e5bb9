/*
 * Joins two sources into Action: toggled for a new selection, clicked for a repeat.
 */
#include "controls/GroupRadioButton.h"

GroupRadioButton::GroupRadioButton(int index, QWidget* parent) : QRadioButton(parent), m_index(index)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            emit Action(this);
    });
    // The press comes before any toggle, so it still sees the old state.
    connect(this, &QAbstractButton::pressed, this, [this] { m_wasChecked = isChecked(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_wasChecked)
            emit Action(this);
        m_wasChecked = false;
    });
}
