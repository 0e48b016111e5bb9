// Placeholder bodies of the terminal window's file-transfer commands that its menu
// commands call. The file-transfer subsystem's own files replace this one.
// They are weak, so a definition of the owning subsystem takes their place.
#include "terminal/window/winTerm.h"

#define QM_PENDING __attribute__((weak))

QM_PENDING void winTerm::DoSendFiles(bool) {}
QM_PENDING void winTerm::DoReceiveFiles(bool) {}
