// How a terminal window makes its parts with their hosts and wires them to each other: one
// function per part, each defined in the window's file of its subsystem
// (winTerm_connection.cpp, ...). The window calls them as it is built, in the order of its
// members; each wires the part to those made before it.
#pragma once

#include <memory>

class ConnectionIndicators;
class FileTransfer;
class MacroRunner;
class ReceivePipeline;
class SettingsDocument;
class TerminalCapture;
class TerminalChart;
class TerminalCommands;
class TerminalConnection;
class TerminalForwarding;
class TerminalKeyboard;
class TerminalOutput;
class TerminalViews;
class TransmitQueue;
class TransmitThread;
class ViewAppearance;
class winTerm;

namespace WinTermParts {

std::unique_ptr<TerminalConnection> connection(winTerm& w);
std::unique_ptr<ConnectionIndicators> indicators(winTerm& w);  // the connection's lights
std::unique_ptr<SettingsDocument> settingsDocument(winTerm& w);
std::unique_ptr<ViewAppearance> appearance(winTerm& w);
std::unique_ptr<TerminalCapture> capture(winTerm& w);
std::unique_ptr<TerminalForwarding> forwarding(winTerm& w);
std::unique_ptr<ReceivePipeline> receivePipeline(winTerm& w);
std::unique_ptr<TerminalViews> views(winTerm& w);  // the pipeline's display
std::unique_ptr<TerminalCommands> commands(winTerm& w);
std::unique_ptr<TerminalOutput> output(winTerm& w);
std::unique_ptr<TerminalChart> chart(winTerm& w);
// The send path, once the window's transmit and macro tasks exist (children of the window).
TransmitQueue* transmitQueue(winTerm& w, TransmitThread& sender);
MacroRunner* macroRunner(winTerm& w, TransmitThread& task);
std::unique_ptr<TerminalKeyboard> keyboard(winTerm& w);
FileTransfer* fileTransfer(winTerm& w);  // a child of the window

}  // namespace WinTermParts
