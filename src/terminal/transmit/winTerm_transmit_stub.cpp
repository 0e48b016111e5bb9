// Placeholder bodies of the terminal window's transmit and keyboard operations that the
// window's construction, controls and commands call, doing the least their callers rely
// on. The transmit subsystem's own files replace this one.
// They are weak, so a definition of the owning subsystem takes their place.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitThread.h"

#include <QLineEdit>

#define QM_PENDING __attribute__((weak))

QM_PENDING bool winTerm::KeyPressed(QKeyEvent*) { return false; }
QM_PENDING void winTerm::PasteText() {}
QM_PENDING void winTerm::ProcessFileDrop(const QMimeData*) {}
QM_PENDING void winTerm::SendBreak(double) {}
QM_PENDING void winTerm::DoFlush() {}
QM_PENDING void winTerm::DoReset() {}
QM_PENDING void winTerm::DoToggleBreak() {}

QM_PENDING void winTerm::ResetTXHistory()
{
    TXHistory.clear();
    TXHistoryIndex = -1;
}

QM_PENDING bool winTerm::txtLine_KeyDown(QLineEdit*, QKeyEvent*) { return false; }

QM_PENDING void winTerm::txtLine_TextChange(QLineEdit* field)
{
    if (TXHistoryIndex == -1)
        CurrentLine = field->text();
}

QM_PENDING QCoro::Task<> winTerm::txThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}

QM_PENDING QCoro::Task<> winTerm::txMacroThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}
QM_PENDING void winTerm::btnHistory_MenuSelected(NewBevelButton*, QAction*) {}
QM_PENDING bool winTerm::btnHistory_MouseDown(NewBevelButton*, int, int) { return false; }
