// OptionsSubDialogs: the small windows the connection options dialog opens over itself: the
// custom baud rate, custom font size, TCP configuration and custom port name (modal), the
// keyword format editor and the macro manager (modeless). The dialog calls them only through
// this interface, so each page is tested with a fake; the program installs the real windows.
//
// A modal call returns when its window has closed. It runs a nested event loop, so the
// options dialog may have closed, or be gone, by then: an implementation must not touch
// `opener` after the window returns (hold it in a QPointer), and the dialog re-checks
// itself. A modeless window shows itself with opener.ShowLocalModalWindow(w, false); make it
// a child of the opener (it then closes with the dialog) or hold the opener in a QPointer.
// Every window hands the binding back when it closes: opener.subDialogClosed().
//
//   int rate = optionsSubDialogs().customBaudRate(dialog, 9600);  // < 1: cancelled
#pragma once

#include <QString>
#include <memory>

class KeywordFormatSet;
class WinConnOptions;

class OptionsSubDialogs {
public:
    virtual ~OptionsSubDialogs() = default;

    // The rate entered (its whole part; 0 for no number), or -1 after Cancel.
    virtual int customBaudRate(WinConnOptions& opener, int rate) = 0;
    // The size entered (its whole part; 0 for an empty field), or -1 after Cancel.
    virtual int customFontSize(WinConnOptions& opener, int size) = 0;
    // A TCP port name ("TCP:host:port" or "TCPSERVER:port") for OK with a valid
    // configuration; "" for Cancel or an invalid one. Starts from `current` when it is valid.
    virtual QString tcpConfiguration(WinConnOptions& opener, const QString& current) = 0;
    // The name entered, trimmed, for OK; "" for Cancel. Starts with `current`.
    virtual QString customPortName(WinConnOptions& opener, const QString& current) = 0;
    // Edits the very rule in place; OK calls opener.UpdateKeywordsList().
    virtual void editKeywordFormat(WinConnOptions& opener, const std::shared_ptr<KeywordFormatSet>& rule) = 0;
    // Edits the terminal's macros; OK rebuilds them and calls opener.UpdateMacrosList().
    virtual void manageMacros(WinConnOptions& opener) = 0;
};

// The installed implementation; made by makeOptionsSubDialogs() on first use.
OptionsSubDialogs& optionsSubDialogs();
// Installs another one (a test's fake) and hands back the previous one.
std::unique_ptr<OptionsSubDialogs> setOptionsSubDialogs(std::unique_ptr<OptionsSubDialogs> dialogs);
// The program's implementation.
std::unique_ptr<OptionsSubDialogs> makeOptionsSubDialogs();
