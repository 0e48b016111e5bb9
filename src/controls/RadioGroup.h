// RadioGroup: a column of radio buttons of which one is selected, one row per text. Rows can
// be removed; the selection stays on the same button (its index moves up). Every change of
// the selected row, by the user or by code, emits SelectionChanged.
//
//   auto* g = new RadioGroup(dialog);
//   g->setRows({"Raw", "XMODEM"});
//   g->setSelectedIndex(1);
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class RadioGroup : public QWidget {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void setRows(const QStringList& rows);
    void removeRow(int index);
    int count() const { return int(m_buttons.size()); }
    QString rowText(int index) const;
    QRadioButton* button(int index) const { return m_buttons.value(index); }

    // -1 when no row is selected.
    int selectedIndex() const;
    void setSelectedIndex(int index);

signals:
    void SelectionChanged(int index);

private:
    QList<QRadioButton*> m_buttons;
    QButtonGroup* m_group = nullptr;
    QVBoxLayout* m_layout = nullptr;
};
