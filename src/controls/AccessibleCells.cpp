/*
 * Keeps one registered accessible interface per table cell, cached by row and column. Lookups go
 * through cell(), which makes and registers what is missing; tellNew announces rows by the same
 * path and notes which cells exist only for that. modelChange and the destructor delete the
 * interfaces, as a cell has no QObject to go with.
 */
#include "controls/AccessibleCells.h"

#include <QAbstractItemView>

namespace AccessibleCells {

Cell::Cell(QAbstractItemView* view, int row, int column) : m_view(view), m_row(row), m_column(column) {}

QWindow* Cell::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* Cell::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view.data());
}

QRect Cell::screenRect(const QModelIndex& index) const
{
    const QRect r = m_view && index.isValid() ? m_view->visualRect(index) : QRect();
    // visualRect is in viewport coordinates, so the viewport does the mapping, not the view.
    return r.isValid() ? QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size()) : QRect();
}

Table::Table(QAbstractItemView* view, QAccessible::Role role) : QAccessibleWidget(view, role) {}

Table::~Table()
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

void* Table::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void Table::modelChange(QAccessibleTableModelChangeEvent*)
{
    const int rows = rowCount();
    const int columns = columnCount();
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        // The key holds the row in its upper 32 bits. A heading's row, -1, is below any row count,
        // so it goes only with its column.
        if (int(it.key() >> 32) >= rows || int(quint32(it.key())) >= columns) {
            QAccessible::deleteAccessibleInterface(*it);
            m_toldOnly.remove(it.key());
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
}

void Table::tellNew(int first, int last)
{
    QSet<qint64> told;
    const int columns = columnCount();
    for (int row = qMax(first, 0); row <= last && row < rowCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const qint64 key = (qint64(row) << 32) | quint32(column);
            const bool made = m_cells.contains(key) && QAccessible::accessibleInterface(m_cells.value(key));
            // Worked out before cell() below, which makes the cell and takes its key out of
            // m_toldOnly.
            if (!made || m_toldOnly.contains(key))
                told.insert(key);
            QAccessibleInterface* c = cell(row, column);
            QAccessibleEvent added(c, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&added);
        }
    }
    // Left over from an earlier call: once rows 0 to 2 were told, telling 3 to 4 drops those cells
    // of 0 to 2 nobody asked for.
    for (const qint64 key : std::as_const(m_toldOnly)) {
        if (!told.contains(key) && m_cells.contains(key))
            QAccessible::deleteAccessibleInterface(m_cells.take(key));
    }
    m_toldOnly = told;
}

QAbstractItemView* Table::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

QAccessibleInterface* Table::cell(int row, int column) const
{
    const qint64 key = (qint64(row) << 32) | quint32(column);
    m_toldOnly.remove(key);  // a reader asked for it
    // An id whose interface is gone finds nothing; the new cell's id then replaces it.
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd())
        if (QAccessibleInterface* made = QAccessible::accessibleInterface(*it))
            return made;
    QAccessibleInterface* made = makeCell(row, column);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

}  // namespace AccessibleCells
