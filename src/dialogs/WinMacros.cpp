/*
 * Edits a terminal's transmit macros as rows of a two-column list and writes them back only on OK.
 * The opener is either a terminal window or an options dialog, and loading, saving and closing
 * each try the terminal first and the options dialog second. Mouse, keyboard and paint behaviour
 * is attached to the list through callbacks, and cell editing goes through editCell. Every way of
 * closing that calls close() ends in closeEvent, where Event_Close releases the opener once.
 */
#include "dialogs/WinMacros.h"

#include "controls/Appearance.h"
#include "controls/NewBevelButton.h"
#include "controls/OptionsWidgets.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/MacroRows.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "prefs/AppServices.h"
#include "terminal/settings/TransmitSettings.h"
#include "ui/Globals.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// Looked up at each paint, so the lines follow a change between light and dark appearance.
QColor macroGridColour(const QWidget* w)
{
    return Appearance::isDark(w) ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9);
}
}  // namespace

WinMacros::WinMacros(QWidget* opener) : QDialog(opener), mWin(opener)
{
    setObjectName(QStringLiteral("WinMacros"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Transmit Macros"));
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button remain.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    resize(600, 400);
    setMinimumSize(400, 200);
    setMaximumSize(32000, 32000);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_label = new QLabel(QStringLiteral("Macros (double-click to edit, drag to reorder):"), this);
    m_label->setObjectName(QStringLiteral("labMacros"));
    m_label->setGeometry(21, 7, 458, 20);
    m_list = new OptionsList(this);
    m_list->setObjectName(QStringLiteral("lMacros"));
    m_list->setAccessibleName(QStringLiteral("Macros"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Macro"), QStringLiteral("Label")});
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Reordering happens by moving the items themselves; btnOK_Action later reads them in their
    // new order.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    // The view starts no edit by itself. Edits begin in editCell, which F2, a double-click and
    // Add... call.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleDescription(QStringLiteral("F2 edits the row's macro, Tab in it goes on to the label"));
    // Lets eventFilter see F2 before the list does.
    m_list->installEventFilter(this);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_add = new NewBevelButton(this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_add->setCaption(QStringLiteral("Add..."));
    m_add->setCaptionAlignment(3);
    m_add->setFocusPolicy(Qt::StrongFocus);
    m_delete = new NewBevelButton(this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setCaption(QStringLiteral("Delete"));
    m_delete->setCaptionAlignment(3);
    m_delete->setFocusPolicy(Qt::StrongFocus);
    m_delete->setEnabled(false);
    m_help = new QPushButton(QStringLiteral("Help..."), this);
    m_help->setObjectName(QStringLiteral("btnHelp"));
    // In reading order; Return presses the focused push button, OK from anywhere else.
    setTabOrder(m_list, m_add);
    setTabOrder(m_add, m_delete);
    setTabOrder(m_delete, m_help);
    setTabOrder(m_help, m_cancel);
    setTabOrder(m_cancel, m_ok);
    m_list->setFocus();
    // A hidden widget gets its resize event only when it is shown, so the children are placed here
    // by hand. The null event tells resizeEvent to skip the base class.
    resizeEvent(nullptr);

    connect(m_ok, &QPushButton::clicked, this, &WinMacros::btnOK_Action);
    connect(m_cancel, &QPushButton::clicked, this, &WinMacros::btnCancel_Action);
    // The list holds plain callbacks that capture this; the list is a child of the dialog.
    m_list->MouseDown = [this](int x, int y) { return lMacros_MouseDown(x, y); };
    m_list->DoubleClick = [this] { lMacros_DoubleClick(); };
    m_list->KeyDown = [this](const QString& key) { return lMacros_KeyDown(key); };
    m_list->CellBackgroundPaint = [this](QPainter* g, int row, int column, const QRect& cell) {
        const QPen old = g->pen();
        g->setPen(macroGridColour(m_list));
        // The last column gets no line at its right edge.
        if (column < m_list->columnCount() - 1)
            g->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        // Row numbers outside the list get column lines but no line beneath them.
        if (row >= 0 && row < m_list->RowCount())
            g->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        g->setPen(old);
    };
    m_list->HeaderBackgroundPaint = [this](QPainter* g, int, const QRect& cell) {
        // Leaves one pixel free at the right and the bottom of the header cell.
        g->fillRect(cell.adjusted(0, 0, -1, -1),
                    Appearance::isDark(m_list) ? QColor(0x33, 0x33, 0x33) : QColor(0xE1, 0xE1, 0xE1));
        return true;
    };
    // A row chosen from the keyboard can be deleted as one clicked can.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_list->selectedRows().isEmpty())
            m_delete->setEnabled(true);
    });
    connect(m_add, &NewBevelButton::Action, this, &WinMacros::btnAdd_Action);
    connect(m_delete, &NewBevelButton::Action, this, &WinMacros::btnDelete_Action);
    connect(m_help, &QPushButton::clicked, this, &WinMacros::btnHelp_Action);

    m_list->setColumnWidths(QStringLiteral("75%,25%"));
    // The product is truncated: a row height of 17 gives 23.8 and so 23. It is set while the list
    // is still empty.
    m_list->setDefaultRowHeight(int(m_list->rowHeight() * 1.4));
    Event_Open();
    if (DialogTerminal* terminal = terminalOpener())
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->widget()->windowTitle()));
}

// Null when the opener is another kind of widget or has been destroyed, since mWin is a QPointer.
WinConnOptions* WinMacros::optionsOpener() const
{
    return qobject_cast<WinConnOptions*>(mWin.data());
}

DialogTerminal* WinMacros::terminalOpener() const
{
    return DialogTerminal::of(mWin.data());
}

// Lays out the children from the window size. At 600 by 400 the list is 559 by 292 and ends at y
// 323, just above the Add... row at 327, with the bottom buttons at 360. The list and OK share the
// right edge: 21 + 559 = 501 + 79 = 580.
void WinMacros::resizeEvent(QResizeEvent* event)
{
    if (event)
        QDialog::resizeEvent(event);
    const int w = width(), h = height();
    m_list->setGeometry(21, 31, w - 41, h - 108);
    m_add->setGeometry(21, h - 73, 64, 22);
    m_delete->setGeometry(87, h - 73, 64, 22);
    m_help->setGeometry(20, h - 40, 80, 20);
    m_cancel->setGeometry(w - 190, h - 40, 79, 20);
    m_ok->setGeometry(w - 99, h - 40, 79, 20);
}

// Fills the rows from the opener's stored records. With neither kind of opener the list starts
// empty.
void WinMacros::Event_Open()
{
    QStringList records;
    if (DialogTerminal* terminal = terminalOpener())
        records = terminal->settings<TransmitSettings>().TxMacros;
    else if (WinConnOptions* options = optionsOpener())
        records = settingsGroup<TransmitSettings>(options->mWinTerm().settings()).TxMacros;
    for (const MacroRow& row : macroRowsFromRecords(records))
        m_list->insertRow(-1, {row.first, row.second});
    // Without the editable flag an item would refuse the editor that editCell opens.
    for (int r = 0; r < m_list->RowCount(); ++r)
        m_list->topLevelItem(r)->setFlags(m_list->topLevelItem(r)->flags() | Qt::ItemIsEditable);
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

// Opens the editor on one cell; a row number outside the list finds no item and does nothing. The
// flag is set here too, because rows added after Event_Open have not been given it there.
void WinMacros::editCell(int row, int column)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!item)
        return;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->setCurrentItem(item, column);
    m_list->editItem(item, column);
}

bool WinMacros::eventFilter(QObject* watched, QEvent* event)
{
    // F2 edits the current row from its macro (Tab in the cell goes on to the label), as a
    // double-click edits the cell under the pointer.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // Only a top-level row is accepted, because editCell looks its number up among the
        // top-level items.
        if (const QModelIndex current = m_list->currentIndex(); current.isValid() && !current.parent().isValid())
            editCell(current.row(), 0);
        // F2 is consumed even when there is no current row to edit.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Remembers the column under the pointer for the double-click that may follow, and enables Delete
// only if the press landed on a row.
bool WinMacros::lMacros_MouseDown(int x, int y)
{
    const int row = m_list->rowAt(y);
    m_delete->setEnabled(row >= 0 && row < m_list->RowCount());
    clickedColumn = m_list->header()->logicalIndexAt(x);
    return false;
}

// Takes the row from the selection but the column from the last press. A press to the right of the
// last column left clickedColumn at -1, so nothing is edited.
void WinMacros::lMacros_DoubleClick()
{
    const QList<int> selected = m_list->selectedRows();
    if (clickedColumn >= 0 && clickedColumn < m_list->columnCount() && !selected.isEmpty())
        editCell(selected.first(), clickedColumn);
}

bool WinMacros::lMacros_KeyDown(const QString& key)
{
    // Character 8 is Backspace and 127 is Delete.
    if (key.size() == 1 && (key.at(0).unicode() == 8 || key.at(0).unicode() == 127)) {
        btnDelete_Action();
        return true;
    }
    return false;
}

// Inserts an empty row in front of the first one selectedRows() reports, or at the end, and starts
// editing its macro. With three rows and row 1 selected, the new row becomes 1 and the old one
// moves to 2; with no selection the new row is 3.
void WinMacros::btnAdd_Action()
{
    const QList<int> selected = m_list->selectedRows();
    const int row = selected.isEmpty() ? m_list->RowCount() : selected.first();
    m_list->insertRow(row, {QString(), QString()});
    editCell(row, 0);
    // The new row is the selection: Delete can remove it.
    m_delete->setEnabled(true);
}

void WinMacros::btnDelete_Action()
{
    Globals::DeleteSelectedRows(m_list, true);
}

void WinMacros::btnHelp_Action()
{
    if (AppServices* app = AppServices::current())
        app->DoHelp(QStringLiteral("TransmitMacros"));
}

void WinMacros::btnOK_Action()
{
    // An edit still open counts.
    if (QWidget* editor = m_list->focusWidget(); editor && editor != m_list)
        m_list->setFocus();
    // Collected after the focus change above, which makes an open cell editor commit its text, and
    // in the order the list now shows.
    QList<MacroRow> rows;
    for (int r = 0; r < m_list->RowCount(); ++r)
        rows.append({m_list->cell(r, 0), m_list->cell(r, 1)});
    const QStringList records = macroRecordsFromRows(rows);
    if (DialogTerminal* terminal = terminalOpener()) {
        terminal->settings<TransmitSettings>().TxMacros = records;
        terminal->setChanged(true);
        terminal->updateMacroButton();
    } else if (WinConnOptions* options = optionsOpener()) {
        OptionsTerminal& t = options->mWinTerm();
        t.setMacros(records);
        t.setChanged(true);
        // The toolbar is refreshed only if that object's widget really is a terminal window.
        if (DialogTerminal* terminal = DialogTerminal::of(t.widget()))
            terminal->updateMacroButton();
        options->UpdateMacrosList();
    }
    // Leads to closeEvent and, through WA_DeleteOnClose, to deletion of the dialog.
    close();
}

void WinMacros::btnCancel_Action()
{
    close();
}

// Runs its body once, however often a close is delivered.
void WinMacros::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (DialogTerminal* terminal = terminalOpener()) {
        // Clears the binding only if it still points here, so another dialog bound since then
        // keeps its place.
        if (terminal->boundDialog() == this)
            terminal->boundDialog() = nullptr;
    } else if (WinConnOptions* options = optionsOpener()) {
        options->subDialogClosed();
    }
}

// The base closeEvent is not called: it would call reject(), which here calls close() again.
void WinMacros::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void WinMacros::reject()
{
    close();
}
