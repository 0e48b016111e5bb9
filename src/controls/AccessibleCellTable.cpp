/*
 * Screen readers get cells computed from the view and its model at each question, with no copy of
 * the text kept. give attaches a CellText child holding the text function and registers
 * cellTableAccessible, which answers with an AccessibleTable only where that child exists. The
 * table turns child numbers, screen points and the current index into row and column, and each
 * AccessibleCell looks its text up again through the same child. Changes are not noticed here: the
 * owner calls tellChange once the model has its new rows.
 */
#include "controls/AccessibleCellTable.h"

#include "controls/AccessibleCells.h"
#include "controls/AccessibleRole.h"

#include <QFontMetrics>
#include <QTableView>

namespace {

// What the cells show; a child of the table, found by the factory.
class CellText : public QObject {
public:
    CellText(QTableView* table, std::function<QString(int, int)> text, int indent)
        : QObject(table), text(std::move(text)), indent(indent)
    {
        // The class has no Q_OBJECT, so findChild takes it for a plain QObject and the name alone
        // tells it from the table's other children.
        setObjectName(QStringLiteral("qm_accessible_cell_text"));
    }
    std::function<QString(int, int)> text;
    int indent;
};

CellText* cellTextOf(const QObject* object)
{
    return object ? object->findChild<CellText*>(QStringLiteral("qm_accessible_cell_text"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

int rowsOf(const QAbstractItemView* view)
{
    return view && view->model() ? view->model()->rowCount() : 0;
}

int columnsOf(const QAbstractItemView* view)
{
    return view && view->model() ? view->model()->columnCount() : 0;
}

// Holds a position, not content. A reader may keep a cell after the model has shrunk or the text
// function is gone, so whatever needs the model or the text goes through isValid first.
class AccessibleCell : public AccessibleCells::Cell, public QAccessibleTextInterface {
public:
    using Cell::Cell;

    bool isValid() const override
    {
        return m_view && cellTextOf(m_view) && m_row < rowsOf(m_view) && m_column < columnsOf(m_view);
    }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? shown() : QString(); }
    QRect rect() const override { return isValid() ? screenRect(index()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // isValid comes first because index() uses the model unchecked. A cell scrolled out of the
        // viewport counts as invisible too, though it still has its text.
        if (!isValid() || !m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->visualRect(index()))) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    // The casts matter: each base class sits at its own address in the object, and a bare this
    // returned as void* would point the caller at the wrong one.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

    // ---- the cell in its table ----
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }

    // ---- its text, read-only ----
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override
    {
        const QString s = shown();
        // start is bounded first since end is bounded by it. With "abcdef", (2, -1) gives "cdef",
        // a negative end meaning the end of the text, and (4, 2) gives nothing.
        start = qBound(0, start, int(s.size()));
        end = end < 0 ? int(s.size()) : qBound(start, end, int(s.size()));
        return s.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        const QString s = shown();
        const QRect cell = rect();
        if (offset < 0 || offset >= s.size() || cell.isEmpty())
            return {};
        const QFontMetrics fm(m_view->font());
        // The left edge is the indent plus the width of the text before the character: at indent 5
        // with 8-pixel characters, offset 2 begins 21 pixels into the cell.
        return QRect(cell.left() + indent() + fm.horizontalAdvance(s.left(offset)), cell.top(),
                     fm.horizontalAdvance(s.at(offset)), cell.height());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The indent and the space after the last character belong to no character, so a point
        // there gives -1.
        const int n = characterCount();
        for (int k = 0; k < n; ++k)
            if (characterRect(k).contains(point))
                return k;
        return -1;
    }
    void scrollToSubstring(int, int) override
    {
        if (isValid())
            m_view->scrollTo(index());
    }
    // The whole text is one run without attributes, so a reader stepping through runs is done
    // after the first.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QModelIndex index() const { return m_view->model()->index(m_row, m_column); }
    int indent() const { return cellTextOf(m_view) ? cellTextOf(m_view)->indent : 0; }
    QString shown() const
    {
        const CellText* t = isValid() ? cellTextOf(m_view) : nullptr;
        return t && t->text ? t->text(m_row, m_column) : QString();
    }
};

class AccessibleTable : public AccessibleCells::Table {
public:
    explicit AccessibleTable(QTableView* view) : Table(view, QAccessible::Table) {}

    // The children are the cells, row by row (the index the view's own events give).
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        // With 3 columns, index 7 is row 2, column 1, and indexOfChild turns that back into 2 * 3
        // + 1 = 7. The columns test prevents a division by zero; an index past the end is refused
        // by cellAt.
        return index >= 0 && columns > 0 ? cellAt(index / columns, index % columns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        // A cell of another table would otherwise get a number that names a different cell here.
        if (!cell || cell->table() != this)
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // indexAt expects viewport coordinates, which begin below and beside any headers.
        const QModelIndex i = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return i.isValid() ? cellAt(i.row(), i.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex i = view()->currentIndex();
        return view()->hasFocus() && i.isValid() ? cellAt(i.row(), i.column()) : nullptr;
    }

    // ---- the table ----
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // The range check that child, childAt and focusChild rely on; isValid in the cell tests
        // only the upper limits.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return columnsOf(view()); }
    int rowCount() const override { return rowsOf(view()); }
    QList<int> selectedRows() const override { return {}; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool unselectRow(int) override { return false; }

protected:
    QAccessibleInterface* makeCell(int row, int column) const override { return new AccessibleCell(view(), row, column); }
};

QAccessibleInterface* cellTableAccessible(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<QTableView*>(object); view && cellTextOf(view))
        return new AccessibleTable(view);
    return nullptr;
}

}  // namespace

namespace AccessibleCellTable {

void give(QTableView* table, std::function<QString(int row, int column)> text, int indent)
{
    if (!table)
        return;
    // The old CellText goes first so that a second give leaves just one to be found. The new one
    // is in place before takeOver, because the factory makes no table without it.
    delete cellTextOf(table);
    new CellText(table, std::move(text), indent);
    AccessibleRole::takeOver(table, cellTableAccessible);
}

void tellChange(QTableView* table, int firstChanged, int lastChanged, int firstNew, int most)
{
    if (!table || !cellTextOf(table) || !QAccessible::isActive())
        return;
    const int columns = columnsOf(table);
    const int rows = rowsOf(table);
    // A firstChanged of -1, or a last row before the first, means no row changed and skips this
    // event; the new rows are still told below.
    if (firstChanged >= 0 && lastChanged >= firstChanged && columns > 0) {
        QAccessibleTableModelChangeEvent changed(table, QAccessibleTableModelChangeEvent::DataChanged);
        changed.setFirstRow(firstChanged);
        changed.setLastRow(qMin(lastChanged, rows - 1));
        changed.setFirstColumn(0);
        changed.setLastColumn(columns - 1);
        QAccessible::updateAccessibility(&changed);
    }
    // With 100 rows, firstNew 40 and most 10, rows 90 to 99 are told; with firstNew 95, rows 95 to
    // 99. If something other than an AccessibleTable answers for the view, nothing is told.
    if (firstNew < rows && most > 0)
        if (auto* t = dynamic_cast<AccessibleTable*>(QAccessible::queryAccessibleInterface(table)))
            t->tellNew(qMax(firstNew, rows - most), rows - 1);
}

}  // namespace AccessibleCellTable
