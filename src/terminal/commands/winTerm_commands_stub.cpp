// Placeholder bodies of the terminal window's commands, toolbar, printing and find
// operations that the window's construction, controls and menu commands call. The
// commands subsystem's own files replace this one.
#include "terminal/window/winTerm.h"

void winTerm::DoCopy() {}
void winTerm::DoFind() {}
bool winTerm::DoPageSetup() { return false; }
bool winTerm::DoPrint(bool) { return false; }
bool winTerm::HexViewConstructContextMenu(QTableWidget*, QMenu*) { return false; }
void winTerm::HexViewContextMenuAction(QTableWidget*, QAction*) {}
bool winTerm::PlainTextConstructContextMenu(NewEditField*, QMenu*) { return false; }
void winTerm::PlainTextContextMenuAction(NewEditField*, QAction*) {}
void winTerm::InitializeToolButtons() {}
void winTerm::UpdateViewButtons() {}
void winTerm::mWinTermToolBar_Action(BetterToolBar*, QAction*) {}
void winTerm::mWinTermToolBar_DropDownMenuAction(BetterToolBar*, QAction*, QAction*) {}
void winTerm::UpdateConnButtons() {}
void winTerm::UpdatePauseButtons() {}
bool winTerm::ShowQuickMenu(const QPoint&) { return false; }
