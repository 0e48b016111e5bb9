// Placeholder bodies of the terminal window's commands, toolbar, printing and find
// operations that the window's construction, controls and menu commands call. The
// commands subsystem's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

#include "terminal/transmit/TransmitThread.h"

QM_PENDING void winTerm::DoTimestamps(bool on) { RXDataTimeStamp = on; UpdateTimeStampButtons(); }
QM_PENDING void winTerm::ApplySelection(int first, int last) { HexCharClicked = {first, last}; }
