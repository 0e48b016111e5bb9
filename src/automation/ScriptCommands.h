// ScriptCommands: the one table of the automation commands, their names and packet codes.
// Every channel that drives the program (the packet socket, the HTTP server; desktop events,
// which only tests build here) finds a command here and calls it through its handler;
// nothing else lists the commands (remote/OPCodes.h names only the codes that are no command
// or that the dispatchers treat apart).
//
// A row holds:
//   name        the command's name (as the HTTP server takes it, letter case ignored, unless
//               httpName differs)
//   opCode      the packet operation code and opName its name ("OP_WRITE")
//   eventId     the four-letter ID of the desktop event; eventChecksWindow: that channel
//               refuses an ID no window has before it calls (a few commands answer for
//               themselves instead)
//   frame       Window: the command frame (window looked up, guard on it); Application: a
//               guard without a window; Unguarded; Transfer: the window's flag is set and
//               left for the transfer's end
//   args        the kinds of its arguments, in order (below)
//   result      None, Integer, Boolean, Text, or Refusal: no result, or False when the data
//               goes nowhere (a write no window takes, or one its window cannot send)
//   waits       the method is a coroutine: it may wait for the event loop before it answers
//   handler     calls the ScriptEngine method with arguments converted from ScriptValues
//
// Argument kinds and what they hold (the dispatchers decode their wire forms by kind):
//   Window   qint64  a window ID            Index    qint64  a window or serial-port index
//   Count    qint64  a byte count           Mode     qint64  a transfer protocol, 1 to 4
//   Flag     bool                            Data     bytes, passed on unchanged (may be empty)
//   HexText  bytes of hex digits             Path     text: a file path
//   Name     text: a window or setting name  Value    text: a setting's value
//   Target   text: a file or folder path     PathList QStringList of file paths
// Text arguments travel as bytes (UTF-8) and become QString for the methods that take text.
//
//   const ScriptCommand* c = ScriptCommands::byName(u"write");
//   ScriptValue r = co_await c->handler(engine, {qint64(3), QByteArray("AT\r")});
//   reply(ScriptCommands::resultText(r));
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <qcoro/qcorotask.h>
#include <span>
#include <variant>

class ScriptEngine;

enum class ScriptFrame : quint8 { Window, Application, Unguarded, Transfer };
enum class ScriptArg : quint8 { Window, Index, Count, Mode, Flag, Data, HexText, Path, Name, Value, Target, PathList };
enum class ScriptResult : quint8 { None, Integer, Boolean, Text, Refusal };

// An argument or a result: none, an integer, a Boolean, bytes (text) or a list of paths.
using ScriptValue = std::variant<std::monostate, qint64, bool, QByteArray, QStringList>;
using ScriptArgs = QList<ScriptValue>;
Q_DECLARE_METATYPE(ScriptValue)
using ScriptHandler = QCoro::Task<ScriptValue> (*)(ScriptEngine&, ScriptArgs);

struct ScriptCommand {
    const char* name;
    const char* httpName;
    const char* opName;
    quint8 opCode;
    const char* eventId;
    bool eventChecksWindow;
    ScriptFrame frame;
    std::array<ScriptArg, 3> args;
    std::size_t argCount;
    ScriptResult result;
    bool waits;
    ScriptHandler handler;

    std::span<const ScriptArg> arguments() const { return {args.data(), argCount}; }
    bool takesWindow() const { return argCount > 0 && args[0] == ScriptArg::Window; }
};

namespace ScriptCommands {

std::span<const ScriptCommand> all();
// Lookups; nullptr when no row matches. Names and event IDs ignore letter case.
const ScriptCommand* byName(QStringView name);
const ScriptCommand* byHttpName(QStringView name);
const ScriptCommand* byOpCode(quint8 code);
const ScriptCommand* byEventId(QStringView id);

// A result as the text channels send it: integers in decimal ("-1"), Booleans as "True" or
// "False", text unchanged, no result as nothing.
QByteArray resultText(const ScriptValue& result);

} // namespace ScriptCommands
