#include "controls/AccessibleItemView.h"

#include "controls/AccessibleCells.h"
#include "controls/AccessibleRole.h"
#include "controls/AccessibleUpdates.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>

namespace {

const QString kMark = QStringLiteral("qm_accessible_item_view");

// Has the focus told once when it comes to the view (FocusGate); a child of the view, which
// marks it as given.
class FocusTeller : public QObject {
public:
    explicit FocusTeller(QAbstractItemView* view) : QObject(view), m_view(view)
    {
        setObjectName(kMark);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
};

bool isGiven(const QObject* view)
{
    return view && view->findChild<FocusTeller*>(kMark, Qt::FindDirectChildrenOnly);
}

// The combo box whose pop-up list the view is (in a frame of the combo box's own), if any.
QComboBox* comboOf(const QAbstractItemView* view)
{
    const QWidget* frame = view ? view->parentWidget() : nullptr;
    auto* combo = qobject_cast<QComboBox*>(frame ? frame->parentWidget() : nullptr);
    return combo && combo->view() == view ? combo : nullptr;
}

// Where the rows are: under the view's root, one column of a list, every column of a tree,
// whose children begin with one heading per column (there even when hidden, as the tree's
// own events count them).
struct Shape {
    const QAbstractItemView* view = nullptr;

    bool tree() const { return qobject_cast<const QTreeView*>(view) != nullptr; }
    const QAbstractItemModel* model() const { return view ? view->model() : nullptr; }
    int rows() const { return model() ? model()->rowCount(view->rootIndex()) : 0; }
    int columns() const
    {
        if (!model())
            return 0;
        return tree() ? model()->columnCount(view->rootIndex()) : (model()->columnCount(view->rootIndex()) > 0 ? 1 : 0);
    }
    int headings() const { return tree() ? columns() : 0; }
    int childCount() const { return headings() + rows() * columns(); }
    QModelIndex index(int row, int column) const
    {
        if (!model() || row < 0 || column < 0 || row >= rows() || column >= columns())
            return {};
        const auto* list = qobject_cast<const QListView*>(view);
        return model()->index(row, list ? list->modelColumn() : column, view->rootIndex());
    }
    // The child number of a cell (row -1: a heading).
    int childOf(int row, int column) const { return row < 0 ? column : headings() + row * columns() + column; }
    // A combo box's closed list has its current row selected (the view's own selection is
    // the last one shown, or none before the first).
    bool isSelected(const QModelIndex& i) const
    {
        if (!i.isValid())
            return false;
        if (const QComboBox* combo = comboOf(view); combo && !view->isVisible())
            return i.row() == combo->currentIndex() && i.parent() == view->rootIndex();
        return view->selectionModel() && view->selectionModel()->isSelected(i);
    }
    // The cell of the view's current index, row -1 when there is none under the root.
    std::pair<int, int> current() const
    {
        const QModelIndex i = view ? view->currentIndex() : QModelIndex();
        if (!i.isValid() || i.parent() != view->rootIndex())
            return {-1, -1};
        return {i.row(), tree() ? i.column() : 0};
    }
};

// A row of a combo box's list selected by a reader is the combo box's choice, as the arrow
// keys make it (open, the list's current row too).
bool choose(QAbstractItemView* view, const QModelIndex& row)
{
    QComboBox* combo = comboOf(view);
    if (!combo || !row.isValid() || !(row.flags() & Qt::ItemIsEnabled) || !combo->isEnabled())
        return false;
    combo->setCurrentIndex(row.row());
    if (view->isVisible())
        view->setCurrentIndex(row);
    return true;
}

// A cell, or a column's heading (row -1).
class ItemCell : public AccessibleCells::Cell, public QAccessibleActionInterface {
public:
    using Cell::Cell;

    bool isValid() const override
    {
        const Shape s = shape();
        return m_view && m_row < s.rows() && m_column < s.columns() && (m_row >= 0 || s.tree());
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (m_row < 0)
            return t == QAccessible::Name ? m_view->model()->headerData(m_column, Qt::Horizontal).toString() : QString();
        const QModelIndex i = index();
        if (t == QAccessible::Name) {
            const QVariant given = i.data(Qt::AccessibleTextRole);
            return given.isValid() ? given.toString() : i.data(Qt::DisplayRole).toString();
        }
        return t == QAccessible::Description ? i.data(Qt::AccessibleDescriptionRole).toString() : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (m_row < 0) {
            const QHeaderView* h = static_cast<QTreeView*>(m_view.data())->header();
            if (!h || h->isHidden())
                return {};
            return QRect(h->mapToGlobal(QPoint(h->sectionViewportPosition(m_column), 0)),
                         QSize(h->sectionSize(m_column), h->height()));
        }
        return screenRect(index());
    }
    QAccessible::Role role() const override
    {
        if (m_row < 0)
            return QAccessible::ColumnHeader;
        return shape().tree() ? QAccessible::TreeItem : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invisible = true;
            return s;
        }
        const QRect shown = rect();
        if (!m_view->isVisible() || shown.isEmpty()
            || !QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()).intersects(shown)) {
            s.invisible = true;
            s.offscreen = true;
        }
        if (m_row < 0)
            return s;
        const QModelIndex i = index();
        const Qt::ItemFlags flags = i.flags();
        if (flags & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            s.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            s.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        s.disabled = !(flags & Qt::ItemIsEnabled);
        s.selected = isSelected();
        // The focus is the current cell's only while the view has it.
        s.focused = m_view->hasFocus() && shape().current() == std::make_pair(m_row, m_column);
        const QVariant check = i.data(Qt::CheckStateRole);
        s.checkable = (flags & Qt::ItemIsUserCheckable) && check.isValid();
        s.checked = check.toInt() == Qt::Checked;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface && m_row >= 0)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // ---- the cell in its table ----
    bool isSelected() const override { return isValid() && m_row >= 0 && shape().isSelected(index()); }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* t = table();
        QAccessibleTableInterface* cells = t ? t->tableInterface() : nullptr;
        if (!cells || m_row < 0 || !shape().tree())
            return {};
        return {t->child(shape().childOf(-1, m_column))};
    }

    // ---- its action: selected, or no longer ----
    QStringList actionNames() const override
    {
        return isValid() && m_view->selectionMode() != QAbstractItemView::NoSelection ? QStringList{toggleAction()}
                                                                                        : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (name != toggleAction() || actionNames().isEmpty())
            return;
        if (comboOf(m_view)) {
            choose(m_view, index());
            return;
        }
        QItemSelectionModel* selection = m_view->selectionModel();
        const QItemSelectionModel::SelectionFlags rows = m_view->selectionBehavior() == QAbstractItemView::SelectRows
                                                             ? QItemSelectionModel::Rows
                                                             : QItemSelectionModel::NoUpdate;
        if (isSelected())
            selection->select(index(), QItemSelectionModel::Deselect | rows);
        else if (m_view->selectionMode() == QAbstractItemView::SingleSelection)
            selection->setCurrentIndex(index(), QItemSelectionModel::ClearAndSelect | rows);
        else
            selection->select(index(), QItemSelectionModel::Select | rows);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Shape shape() const { return {m_view.data()}; }
    QModelIndex index() const { return shape().index(m_row, m_column); }
};

class ItemList : public AccessibleCells::Table {
public:
    explicit ItemList(QAbstractItemView* view)
        : Table(view, qobject_cast<QTreeView*>(view) ? QAccessible::Tree : QAccessible::List)
    {
    }

    // A combo box's list is its child (its frame is a window of its own).
    QAccessibleInterface* parent() const override
    {
        if (QComboBox* combo = comboOf(view()))
            return QAccessible::queryAccessibleInterface(combo);
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Its current cell has the focus, when it has one.
        if (shape().current().first >= 0)
            s.focused = false;
        return s;
    }
    // The children are the headings, then the cells row by row (the numbers the view's own
    // events give).
    int childCount() const override { return shape().childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        const Shape s = shape();
        const int columns = s.columns();
        if (index < 0 || columns == 0 || index >= s.childCount())
            return nullptr;
        if (index < s.headings())
            return cell(-1, index);
        index -= s.headings();
        return cell(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* c = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        if (!c || c->table() != this)
            return -1;
        return shape().childOf(c->rowIndex(), c->columnIndex());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex i = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        if (!i.isValid() || i.parent() != view()->rootIndex())
            return nullptr;
        return cell(i.row(), shape().tree() ? i.column() : 0);
    }
    QAccessibleInterface* focusChild() const override
    {
        const auto [row, column] = shape().current();
        return view()->hasFocus() && row >= 0 ? cell(row, column) : nullptr;
    }

    // ---- the table ----
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        return row >= 0 && column >= 0 && row < rowCount() && column < columnCount() ? cell(row, column) : nullptr;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const Shape s = shape();
        for (int row = 0; row < s.rows(); ++row)
            for (int column = 0; column < s.columns(); ++column)
                if (isSelected(row, column))
                    cells << cell(row, column);
        return cells;
    }
    QString columnDescription(int column) const override
    {
        const QAbstractItemModel* model = view()->model();
        return shape().tree() && model ? model->headerData(column, Qt::Horizontal).toString() : QString();
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return shape().columns(); }
    int rowCount() const override { return shape().rows(); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (int row = 0; row < rowCount(); ++row)
            if (isRowSelected(row))
                rows << row;
        return rows;
    }
    bool isRowSelected(int row) const override
    {
        for (int column = 0; column < columnCount(); ++column)
            if (!isSelected(row, column))
                return false;
        return columnCount() > 0;
    }
    bool selectRow(int row) override { return select(row, true); }
    bool unselectRow(int row) override { return select(row, false); }

protected:
    QAccessibleInterface* makeCell(int row, int column) const override { return new ItemCell(view(), row, column); }

private:
    Shape shape() const { return {view()}; }
    bool isSelected(int row, int column) const { return shape().isSelected(shape().index(row, column)); }
    bool select(int row, bool on)
    {
        const QModelIndex i = shape().index(row, 0);
        if (!i.isValid() || !view()->selectionModel() || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        if (comboOf(view()))
            return on && choose(view(), i);
        QItemSelectionModel::SelectionFlags how = on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        if (on && view()->selectionMode() == QAbstractItemView::SingleSelection)
            how = QItemSelectionModel::ClearAndSelect;
        view()->selectionModel()->select(i, how | QItemSelectionModel::Rows);
        return true;
    }
};

// While the focus comes to a view Qt tells the view, and also the cell it makes current on the
// way in (and a view that shares its selection may tell its own): a reader would hear two or
// three focus changes for one. Until the focus change is over (the next pass of the event
// loop) focus events are held, then the node that has the focus is told once: the current
// cell of a view, or the focus widget itself.
class FocusGate {
public:
    static void hold()
    {
        if (s_installed)
            return;
        s_installed = true;
        s_previous = QAccessible::installUpdateHandler(&FocusGate::filter);
        QMetaObject::invokeMethod(qApp, &FocusGate::release, Qt::QueuedConnection);
    }

private:
    static void filter(QAccessibleEvent* event)
    {
        if (event->type() != QAccessible::Focus)
            AccessibleUpdates::passOn(event, s_previous);
    }
    static void release()
    {
        s_installed = false;
        // One installed since goes on as it is.
        const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(std::exchange(s_previous, nullptr));
        if (now != &FocusGate::filter)
            QAccessible::installUpdateHandler(now);
        QWidget* focus = QApplication::focusWidget();
        QAccessibleInterface* node = focus && QAccessible::isActive() ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        if (!node)
            return;
        if (!node->state().focused)
            if (QAccessibleInterface* child = node->focusChild(); child && child->state().focused)
                node = child;
        QAccessibleEvent told(node, QAccessible::Focus);
        QAccessible::updateAccessibility(&told);
    }

    static inline QAccessible::UpdateHandler s_previous = nullptr;
    static inline bool s_installed = false;
};

bool FocusTeller::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog shown sends its focus widget a focus-in of its own before the window has the
    // keyboard: no focus change, and the focus told then would be the window's below.
    if (watched == m_view && event->type() == QEvent::FocusIn && QAccessible::isActive() && m_view->hasFocus())
        FocusGate::hold();
    return QObject::eventFilter(watched, event);
}

bool isListOrTree(const QObject* object)
{
    return qobject_cast<const QListView*>(object) || qobject_cast<const QTreeView*>(object);
}

// Every list and tree from its first interface on: a reader keeps the node it was given (a
// combo box makes its list when first asked for its children).
QAccessibleInterface* itemViewAccessible(const QString&, QObject* object)
{
    if (isListOrTree(object))
        return new ItemList(static_cast<QAbstractItemView*>(object));
    return nullptr;
}

}  // namespace

namespace AccessibleItemView {

void install()
{
    AccessibleRole::takeOver(nullptr, itemViewAccessible);
}

void give(QAbstractItemView* view)
{
    if (!isListOrTree(view) || isGiven(view))
        return;
    install();
    new FocusTeller(view);
    // One that Qt made before the factory was there goes.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view); made && !dynamic_cast<ItemList*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace AccessibleItemView
