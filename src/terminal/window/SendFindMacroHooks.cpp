// The terminal window opens the send-string window, the find dialogs, the macro manager and
// the send-progress window through its hooks; they are set when the program is loaded.
#include "dialogs/WinFind.h"
#include "dialogs/WinMacros.h"
#include "dialogs/WinSendProgress.h"
#include "dialogs/winSendString.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/window/winTerm.h"

namespace {

[[maybe_unused]] const bool sendFindMacroHooksSet = [] {
    winTerm::createSendString = [](winTerm* terminal) -> QWidget* {
        return terminal ? new winSendString(terminal) : nullptr;
    };
    winTerm::createMacroManager = [](winTerm* terminal) -> QWidget* {
        return terminal ? new WinMacros(terminal) : nullptr;
    };
    winTerm::createFindDialog = [](winTerm* terminal, bool hex) -> QWidget* {
        if (!terminal)
            return nullptr;
        if (hex)
            return new WinFindHex(terminal);
        return new WinFind(terminal);
    };
    createSendProgressWindow = [](winTerm* terminal, std::shared_ptr<SendProgress> progress) -> QWidget* {
        return terminal ? new WinSendProgress(terminal, std::move(progress)) : nullptr;
    };
    return true;
}();

}  // namespace
