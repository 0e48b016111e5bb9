// AccessibleCells: what the item views' own accessible interfaces share (AccessibleCellTable,
// AccessibleItemView). A Cell is a view's cell at a row and column (row -1: a column's
// heading), with no object and no children of its own; a Table is the view with its cells,
// each made when a reader asks for it (makeCell) and kept while its place is in the table.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QSet>

class QAbstractItemView;

namespace AccessibleCells {

class Cell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    Cell(QAbstractItemView* view, int row, int column);

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    // ---- the cell in its table ----
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    // Where the index is drawn, on the screen; empty where it is not.
    QRect screenRect(const QModelIndex& index) const;

    QPointer<QAbstractItemView> m_view;
    int m_row;
    int m_column;
};

class Table : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    Table(QAbstractItemView* view, QAccessible::Role role);
    ~Table() override;

    void* interface_cast(QAccessible::InterfaceType t) override;

    // ---- the table: rows alone are described and selected ----
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // A cell goes with its row or column; the others stay, showing what their place shows.
    void modelChange(QAccessibleTableModelChangeEvent*) override;
    // Tells screen readers the rows [first, last] as new: each of their cells as a child added
    // (Qt's AT-SPI bridge passes no change of a table's model on). Cells made only to be told
    // go when other rows are told, unless a reader asked for them meanwhile.
    void tellNew(int first, int last);

protected:
    QAbstractItemView* view() const;
    // The cell at the row and column, made the first time it is asked for.
    QAccessibleInterface* cell(int row, int column) const;
    virtual QAccessibleInterface* makeCell(int row, int column) const = 0;

private:
    mutable QHash<qint64, QAccessible::Id> m_cells;  // by row and column
    mutable QSet<qint64> m_toldOnly;                  // made to be told, not asked for
};

}  // namespace AccessibleCells
