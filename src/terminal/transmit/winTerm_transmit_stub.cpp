// Placeholder bodies of the terminal window's transmit and keyboard operations that the
// window's construction, controls and commands call, doing the least their callers rely
// on. The transmit subsystem's own files replace this one.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitThread.h"

#include <QLineEdit>

bool winTerm::KeyPressed(QKeyEvent*) { return false; }
void winTerm::PasteText() {}
void winTerm::ProcessFileDrop(const QMimeData*) {}
void winTerm::SendBreak(double) {}
void winTerm::DoFlush() {}
void winTerm::DoReset() {}
void winTerm::DoToggleBreak() {}

void winTerm::ResetTXHistory()
{
    TXHistory.clear();
    TXHistoryIndex = -1;
}

bool winTerm::txtLine_KeyDown(QLineEdit*, QKeyEvent*) { return false; }

void winTerm::txtLine_TextChange(QLineEdit* field)
{
    if (TXHistoryIndex == -1)
        CurrentLine = field->text();
}

QCoro::Task<> winTerm::txThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}

QCoro::Task<> winTerm::txMacroThread_Run(TransmitThread*, CoopToken)
{
    co_return;
}
void winTerm::btnHistory_MenuSelected(NewBevelButton*, QAction*) {}
bool winTerm::btnHistory_MouseDown(NewBevelButton*, int, int) { return false; }
