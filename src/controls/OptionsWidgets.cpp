/*
 * Lets the owner of a list or text field paint parts of it and take its input first, through
 * optional function hooks. The list's cells and header sections are drawn by a delegate and a
 * header view that call back into the list's painting hooks, and paintEvent carries the cell
 * background on below the last row. Input handlers ask their hook first and pass the event to Qt
 * when it declines, except the double click, which Qt handles first. Column widths are kept as a
 * text spec and worked out again at each resize, because percentages depend on the viewport's
 * width.
 */
#include "controls/OptionsWidgets.h"

#include "controls/AccessibleItemView.h"
#include "controls/FieldKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws a cell as the list's hooks ask: background hook first, then the content with the
// hook's text style.
class OptionsListDelegate : public QStyledItemDelegate {
public:
    explicit OptionsListDelegate(OptionsList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Hooks know top-level rows only, so a child item is reported as row -1, like the empty
        // area.
        const int row = index.parent().isValid() ? -1 : index.row();
        painter->save();
        if (m_list->CellBackgroundPaint)
            m_list->CellBackgroundPaint(painter, row, index.column(), option.rect);
        painter->restore();

        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // While a cell of the row is edited the editor marks it; the row's other cells
        // show no selection.
        if (opt.state & QStyle::State_Selected)
            for (int c = 0; c < m_list->columnCount(); ++c)
                if (m_list->indexWidget(index.siblingAtColumn(c))) {
                    // This changes the local option alone; the row stays selected in the selection
                    // model.
                    opt.state &= ~QStyle::State_Selected;
                    break;
                }
        OptionsCellStyle style;
        if (m_list->CellTextPaint) {
            painter->save();
            // The hook runs before the content is drawn, so it can still change the style;
            // whatever it paints itself ends up under the text.
            m_list->CellTextPaint(painter, row, index.column(), option.rect, style);
            painter->restore();
        }
        // Both roles are set so that the colour also holds on a selected row.
        if (style.color.isValid()) {
            opt.palette.setColor(QPalette::Text, style.color);
            opt.palette.setColor(QPalette::HighlightedText, style.color);
        }
        // These replace the bold, italic and underline of the item's own font, so a cell without a
        // hook is drawn with none of them.
        opt.font.setBold(style.bold);
        opt.font.setItalic(style.italic);
        opt.font.setUnderline(style.underline);
        // Only the left edge moves: the content starts further right in a narrower cell, while the
        // background painted above keeps the full cell.
        opt.rect.setLeft(opt.rect.left() + style.textOffset);
        const QWidget* w = opt.widget;
        QStyle* s = w ? w->style() : QApplication::style();
        // Drawn through the style directly, because QStyledItemDelegate::paint would fill a fresh
        // option from the index and lose the changes made to opt.
        s->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->defaultRowHeight() > 0)
            size.setHeight(m_list->defaultRowHeight());
        return size;
    }

private:
    OptionsList* m_list;
};

// Gives HeaderBackgroundPaint the first say over each section. Without a hook, or when it returns
// false, Qt draws the whole section; when it returns true, only the label is added on top.
class OptionsListHeader : public QHeaderView {
public:
    explicit OptionsListHeader(OptionsList* list) : QHeaderView(Qt::Horizontal, list), m_list(list) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!m_list->HeaderBackgroundPaint) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        // The hook gets a rectangle starting at 0,0, unlike the cell hooks, which get viewport
        // coordinates.
        painter->translate(rect.topLeft());
        const bool filled = m_list->HeaderBackgroundPaint(painter, logicalIndex, QRect(QPoint(0, 0), rect.size()));
        painter->restore();
        if (!filled) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        opt.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
    }

private:
    OptionsList* m_list;
};

}  // namespace

OptionsList::OptionsList(QWidget* parent) : QTreeWidget(parent)
{
    // The header must be replaced before the header() settings below, which would otherwise go to
    // the one being discarded.
    setHeader(new OptionsListHeader(this));
    setItemDelegate(new OptionsListDelegate(this));
    setRootIsDecorated(false);
    // One row's size hint then serves for all rows, so rows cannot differ in height.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // The rows themselves refuse drops, so a drop between two rows needs the root item to accept
    // it.
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() | Qt::ItemIsDropEnabled);
    AccessibleItemView::give(this);
}

int OptionsList::rowAt(int y) const
{
    // One pixel in from the left edge is enough to find the row at this height. A child item also
    // gives -1.
    QTreeWidgetItem* item = itemAt(QPoint(1, y));
    return item ? indexOfTopLevelItem(item) : -1;
}

int OptionsList::ListIndex() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.front();
}

void OptionsList::setListIndex(int row)
{
    clearSelection();
    // A row out of range leaves nothing selected, but the current item stays where it was.
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}

QList<int> OptionsList::selectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        if (const int row = indexOfTopLevelItem(item); row >= 0)
            rows << row;
    // selectedItems promises no row order, and ListIndex relies on the smallest row being first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void OptionsList::insertRow(int row, const QStringList& cells)
{
    auto* item = new QTreeWidgetItem(cells);
    // Rows are dropped between rows, never onto one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    if (row < 0 || row >= topLevelItemCount())
        addTopLevelItem(item);
    else
        insertTopLevelItem(row, item);
}

QString OptionsList::cell(int row, int column) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void OptionsList::setCell(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

QVariant OptionsList::rowTag(int row) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole) : QVariant();
}

void OptionsList::setRowTag(int row, const QVariant& tag)
{
    // The tag is stored as user data of the row's first column, so it belongs to the item and not
    // to the row number.
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, Qt::UserRole, tag);
}

void OptionsList::setCellCheck(int row, int column, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        // The flag covers the whole item, but a box appears only in columns that have been given a
        // check state.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column, checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool OptionsList::cellCheck(int row, int column) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(column) == Qt::Checked;
}

void OptionsList::setCellAlignment(int row, int column, Qt::Alignment alignment)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

void OptionsList::setColumnWidths(const QString& spec)
{
    m_widths = spec;
    applyColumnWidths();
}

// Turns the spec into section sizes. With "20,25%,*" and a viewport 400 wide, the columns get 20,
// 400 * 25 / 100 = 100 and the remaining 280. Columns beyond the end of the spec count as "*", so
// before any spec is set all columns stretch, and several stretched columns share the rest. Empty
// entries are dropped, which moves later widths one column to the left.
void OptionsList::applyColumnWidths()
{
    const QStringList parts = m_widths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int total = viewport()->width();
    int used = 0;
    int rest = -1;
    for (int c = 0; c < columnCount(); ++c) {
        const QString p = parts.value(c, QStringLiteral("*")).trimmed();
        if (p == QLatin1String("*")) {
            rest = c;
            header()->setSectionResizeMode(c, QHeaderView::Stretch);
            continue;
        }
        const int w = p.endsWith(QLatin1Char('%')) ? total * p.chopped(1).toInt() / 100 : p.toInt();
        // The header sizes stretched sections itself, so a column that was stretched before must
        // leave that mode to take a fixed width.
        header()->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, w);
        used += w;
    }
    Q_UNUSED(rest);
    Q_UNUSED(used);
}

void OptionsList::setDefaultRowHeight(int pixels)
{
    m_rowHeight = pixels;
    // The height reaches the rows only through the delegate's sizeHint, so the layout has to be
    // redone. Zero or less returns to the natural height.
    doItemsLayout();
}

int OptionsList::rowHeight() const
{
    if (m_rowHeight > 0)
        return m_rowHeight;
    // Without a set height it is worked out from the font: a font 15 high gives 19, one 10 high
    // gives the minimum of 16.
    return qMax(fontMetrics().height() + 4, 16);
}

// Walks top-level cells in reading order. With three columns, MoveNext from row 0, column 2 goes
// to row 1, column 0, and MovePrevious goes back. Beyond the first or last cell the index is
// invalid, so no further cell is opened for editing.
QModelIndex OptionsList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if ((action == MoveNext || action == MovePrevious) && current.isValid() && !current.parent().isValid()) {
        int row = current.row();
        int column = current.column() + (action == MoveNext ? 1 : -1);
        if (column >= columnCount()) {
            ++row;
            column = 0;
        } else if (column < 0) {
            --row;
            column = columnCount() - 1;
        }
        return row >= 0 && row < RowCount() ? model()->index(row, column) : QModelIndex();
    }
    return QTreeWidget::moveCursor(action, modifiers);
}

void OptionsList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Read before the base call, which moves the current index to the next cell when the edit
    // ended with Tab. The hook therefore gets the cell that was edited, possibly with the next
    // editor already open.
    const QModelIndex edited = currentIndex();
    QTreeWidget::closeEditor(editor, hint);
    if (CellEditEnded && edited.isValid() && !edited.parent().isValid())
        CellEditEnded(edited.row(), edited.column());
}

void OptionsList::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A press the hook takes never reaches the tree, so it neither changes the selection nor
    // starts a drag or an edit.
    if (MouseDown && MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void OptionsList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (DoubleClick)
        DoubleClick();
}

void OptionsList::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown && KeyDown(FieldKeys::keyText(event))) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void OptionsList::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    applyColumnWidths();
}

void OptionsList::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // The area below the last row gets the background hook too (column separators).
    if (!CellBackgroundPaint)
        return;
    // An empty list has no last item, so painting starts at 0. When the rows reach past the bottom
    // of the viewport, the loop does not run.
    QTreeWidgetItem* last = topLevelItem(topLevelItemCount() - 1);
    int top = last ? visualItemRect(last).bottom() + 1 : 0;
    const int h = rowHeight();
    QPainter g(viewport());
    for (; top < viewport()->height(); top += h) {
        // Follows the header's horizontal offset so the separators stay in line with the columns.
        int left = -header()->offset();
        for (int c = 0; c < columnCount(); ++c) {
            const QRect cellRect(left, top, columnWidth(c), h);
            g.save();
            CellBackgroundPaint(&g, -1, c, cellRect);
            g.restore();
            left += columnWidth(c);
        }
    }
}

OptionsField::OptionsField(QWidget* parent) : QLineEdit(parent) {}

bool OptionsField::event(QEvent* event)
{
    // Tab and Shift+Tab move the focus on as in any field; Ctrl+Tab is the way to type a TAB,
    // which reaches the hook as the Tab key.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so that it cannot spoil the exact comparison with Ctrl;
        // Ctrl+Shift+Tab does not match.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
            if (KeyDown && KeyDown(FieldKeys::kTab)) {
                event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void OptionsField::keyPressEvent(QKeyEvent* event)
{
    // Tab is left out because event() has already offered Ctrl+Tab to the hook; a declined one
    // would otherwise be offered twice.
    if (event->key() != Qt::Key_Tab && KeyDown && KeyDown(FieldKeys::keyText(event))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
