/*
 * Keeps the buttons in a list whose order is the row order, while the button group enforces the
 * single choice and the layout shows it.
 */
#include "controls/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // The stretch stays last, since rows are inserted at indexes before it, and so holds them at
    // the top.
    m_layout->addStretch(1);
    m_group->setExclusive(true);
    // Going from row 0 to row 2 toggles two buttons; the one switched on is reported.
    connect(m_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            emit SelectionChanged(selectedIndex());
    });
}

void RadioGroup::setRows(const QStringList& rows)
{
    while (!m_buttons.isEmpty())
        removeRow(0);
    for (const QString& text : rows) {
        auto* b = new QRadioButton(text, this);
        m_layout->insertWidget(int(m_buttons.size()), b);
        m_group->addButton(b);
        m_buttons.append(b);
    }
}

void RadioGroup::removeRow(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    QRadioButton* b = m_buttons.takeAt(index);
    m_group->removeButton(b);
    delete b;
}

QString RadioGroup::rowText(int index) const
{
    const QRadioButton* b = button(index);
    return b ? b->text() : QString();
}

int RadioGroup::selectedIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked())
            return i;
    return -1;
}

void RadioGroup::setSelectedIndex(int index)
{
    // An index out of range yields a null button and changes nothing.
    if (QRadioButton* b = button(index))
        b->setChecked(true);
}
