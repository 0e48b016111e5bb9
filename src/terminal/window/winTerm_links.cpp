// The window's side of the narrow interfaces the dialogs and parts below it use: each
// forwards to the window's own method or field.
#include "terminal/window/winTerm.h"

#include "filetransfer/multiModem.h"
#include "terminal/transmit/TransmitState.h"

// Offers the window's own methods and fields under the names that the dialogs' interfaces expect.
// Most calls pass straight through; the two find methods first set up the search, and the last two
// hand out parts of the transmit state.
void winTerm::setChanged(bool changed)
{
    Changed(changed);
}

void winTerm::showOverTerminal(QWidget* dialog, bool modal)
{
    ShowLocalModalWindow(dialog, modal);
}

void winTerm::hideInvisibleCanvas()
{
    HideInvisibleCanvas();
}

void winTerm::refreshView()
{
    DoRefresh();
}

void winTerm::zoomChart(int step, bool restoreAutoLimits)
{
    ZoomGraph(step, restoreAutoLimits);
}

void winTerm::findText(const QString& text)
{
    SearchString = text;
    // A new text is searched from the start, so the position is reset before DoFind. SearchFormat
    // keeps its earlier value here, while findInFormat sets it.
    FindPos = 0;
    DoFind();
}

void winTerm::findInFormat(const QString& text, int format)
{
    SearchString = text;
    FindPos = 0;
    SearchFormat = format;
    DoFind();
}

void winTerm::updateMacroButton()
{
    UpdateMacroButton();
}

QByteArray winTerm::withEnterKeys(const QByteArray& text)
{
    return EmulateEnterKey(text);
}

void winTerm::send(const QByteArray& data, bool localEchoAllowed, bool startNow, bool suppressProgress, bool raw)
{
    Send(data, localEchoAllowed, startNow, suppressProgress, raw);
}

TransmitThread* winTerm::transmitThread()
{
    return txThread();
}

DataConnection* winTerm::dataConnection()
{
    return tPort();
}

void winTerm::runMacro(const QByteArray& macro, const QString& label)
{
    DoTxMacro(macro, label);
}

void winTerm::abortMacro()
{
    AbortMacro();
}

// A reference to the live list, so additions and removals take effect in the transmit state. An
// entry becomes null when its window is destroyed, so test it before use.
QList<QPointer<QWidget>>& winTerm::sendStringWindows()
{
    return transmitState().SendStringWindows;
}

QPointer<QWidget>& winTerm::sendProgressWindow()
{
    return transmitState().mWinSendProgress;
}
