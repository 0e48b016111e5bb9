// Control event handlers whose whole work is handing the event on (keys to the keyboard
// input, drops to the drop handler, context menus to the menu builders) or nothing.
#include "terminal/window/winTerm.h"

#include <QApplication>

// Routes the events of the five data views into shared window methods, so a key or a dropped item
// is treated alike whichever view received it. The wrapped and unwrapped text views also share
// their context menu methods, while the table has its own pair for the hex view. Key handlers and
// menu builders return the shared method's answer; the menu action handlers answer false.
void winTerm::mWinTermToolBar_Open(BetterToolBar*) {}

bool winTerm::txtDataWrap_KeyDown(NewEditField*, QKeyEvent* key) { return KeyPressed(key); }
bool winTerm::txtDataNoWrap_KeyDown(NewEditField*, QKeyEvent* key) { return KeyPressed(key); }
bool winTerm::listData_KeyDown(QTableWidget*, QKeyEvent* key) { return KeyPressed(key); }
bool winTerm::cvData_KeyDown(QWidget*, QKeyEvent* key) { return KeyPressed(key); }
bool winTerm::figData_KeyDown(Figure*, QKeyEvent* key) { return KeyPressed(key); }

// The trailing integer of the drop events is ignored in all five handlers, so the outcome cannot
// depend on it.
void winTerm::txtDataWrap_DropObject(NewEditField*, const QMimeData* item, int) { ProcessFileDrop(item); }
void winTerm::txtDataNoWrap_DropObject(NewEditField*, const QMimeData* item, int) { ProcessFileDrop(item); }
void winTerm::listData_DropObject(QTableWidget*, const QMimeData* item, int) { ProcessFileDrop(item); }
void winTerm::cvData_DropObject(QWidget*, const QMimeData* item, int) { ProcessFileDrop(item); }
void winTerm::figData_DropObject(Figure*, const QMimeData* item, int) { ProcessFileDrop(item); }

// The answer is false even though the item has been passed on by then; it does not tell whether
// the action did anything.
bool winTerm::txtDataWrap_ContextualMenuAction(NewEditField* view, QAction* item)
{
    PlainTextContextMenuAction(view, item);
    return false;
}

bool winTerm::txtDataNoWrap_ContextualMenuAction(NewEditField* view, QAction* item)
{
    PlainTextContextMenuAction(view, item);
    return false;
}

bool winTerm::txtDataWrap_ConstructContextualMenu(NewEditField* view, QMenu* base, int, int)
{
    return PlainTextConstructContextMenu(view, base);
}

bool winTerm::txtDataNoWrap_ConstructContextualMenu(NewEditField* view, QMenu* base, int, int)
{
    return PlainTextConstructContextMenu(view, base);
}

bool winTerm::listData_ContextualMenuAction(QTableWidget* list, QAction* item)
{
    HexViewContextMenuAction(list, item);
    return false;
}

bool winTerm::listData_ConstructContextualMenu(QTableWidget* list, QMenu* base, int, int)
{
    return HexViewConstructContextMenu(list, base);
}

void winTerm::listData_DoubleClick(QTableWidget*) {}

bool winTerm::InvisibleCanvas_MouseDown(QWidget*, int, int)
{
    // While a modal dialog is open, a click on the canvas brings that dialog back to the front. It
    // is shown first because a hidden window cannot be raised or take the focus. With no dialog
    // the click does nothing, and the answer is true either way.
    if (QWidget* dialog = CurrentModalWindow) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        dialog->setFocus();
    }
    return true;
}
