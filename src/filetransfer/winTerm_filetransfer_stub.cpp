// Placeholder bodies of the terminal window's file-transfer commands that its menu
// commands call. The file-transfer subsystem's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

QM_PENDING void winTerm::DoSendFiles(bool) {}
QM_PENDING void winTerm::DoReceiveFiles(bool) {}
QM_PENDING bool winTerm::fileTransferRunning() const { return false; }
