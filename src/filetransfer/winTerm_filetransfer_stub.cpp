// Placeholder bodies of the terminal window's file-transfer commands that its menu
// commands call. The file-transfer subsystem's own files replace this one.
#include "terminal/window/winTerm.h"

void winTerm::DoSendFiles(bool) {}
void winTerm::DoReceiveFiles(bool) {}
