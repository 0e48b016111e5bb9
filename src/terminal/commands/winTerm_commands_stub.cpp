// Placeholder bodies of the terminal window's commands, toolbar, printing and find
// operations that the window's construction, controls and menu commands call. The
// commands subsystem's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

QM_PENDING void winTerm::DoCopy() {}
QM_PENDING void winTerm::DoFind() {}
QM_PENDING bool winTerm::DoPageSetup() { return false; }
QM_PENDING bool winTerm::DoPrint(bool) { return false; }
QM_PENDING bool winTerm::HexViewConstructContextMenu(QTableWidget*, QMenu*) { return false; }
QM_PENDING void winTerm::HexViewContextMenuAction(QTableWidget*, QAction*) {}
QM_PENDING bool winTerm::PlainTextConstructContextMenu(NewEditField*, QMenu*) { return false; }
QM_PENDING void winTerm::PlainTextContextMenuAction(NewEditField*, QAction*) {}
QM_PENDING void winTerm::InitializeToolButtons() {}
QM_PENDING void winTerm::UpdateViewButtons() {}
QM_PENDING void winTerm::mWinTermToolBar_Action(BetterToolBar*, QAction*) {}
QM_PENDING void winTerm::mWinTermToolBar_DropDownMenuAction(BetterToolBar*, QAction*, QAction*) {}
QM_PENDING void winTerm::UpdateConnButtons() {}
QM_PENDING void winTerm::UpdateMacroButton() {}
QM_PENDING void winTerm::UpdateCaptureButtons() {}
QM_PENDING void winTerm::UpdateTimeStampButtons() {}
QM_PENDING void winTerm::UpdatePauseButtons() {}
QM_PENDING bool winTerm::ShowQuickMenu(const QPoint&) { return false; }
