// The TerminalControl of a terminal window handed out as a winTerm pointer (as the
// application's NewTerminal and ReadFolderItem do), for code that does not include the
// window's header.
#pragma once

class TerminalControl;
class winTerm;

// nullptr for nullptr.
TerminalControl* controlOf(winTerm* window);
