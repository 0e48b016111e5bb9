/*
 * Turns methods of the script engine into one constant table of commands that can be looked up by
 * name, HTTP name, operation code or event ID. Each row is made from a method pointer: templates
 * read its signature, check the declared argument kinds against it while compiling, and store a
 * handler with one common shape. At run time a caller finds a row and awaits its handler, which
 * unpacks the argument list, calls the method and packs the answer as a ScriptValue. The table is
 * never changed, so the lookups share no mutable state.
 */
#include "automation/ScriptCommands.h"

#include "automation/ScriptEngine.h"

#include <QString>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// ---- From a ScriptEngine method to a handler ----

template <typename T>
struct ScriptTaskValue {
    // An ordinary return type is its own value type, and the handler calls such a method without
    // awaiting it.
    static constexpr bool isTask = false;
    using type = T;
};
// Unwraps a coroutine's return type, so a method returning Task<bool> is listed with a Boolean
// result just like one returning bool.
template <typename T>
struct ScriptTaskValue<QCoro::Task<T>> {
    static constexpr bool isTask = true;
    using type = T;
};

// Left undefined on purpose of the match below: only a non-const member function of ScriptEngine
// fits it, and any other pointer stops the build.
template <typename M>
struct ScriptMethod;
template <typename R, typename... A>
struct ScriptMethod<R (ScriptEngine::*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    // Arguments are decayed above, so a parameter declared const QString& is looked up and
    // converted as a plain QString.
    static constexpr std::size_t arity = sizeof...(A);
};

// Takes one argument out of the variant as the type the method wants. There is no conversion
// between kinds: a value of another type becomes the default, so a qint64 parameter handed the
// bytes "5" receives 0, and one handed true also receives 0.
template <typename T>
T scriptArgAs(const ScriptValue& v)
{
    if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, bool> || std::is_same_v<T, QByteArray>
                  || std::is_same_v<T, QStringList>) {
        const T* held = std::get_if<T>(&v);
        return held ? *held : T{};
    } else {
        // QString is the one type that is converted: text travels as UTF-8 bytes and is decoded
        // here. A method with a parameter of a further type fails to compile until a branch is
        // added.
        static_assert(std::is_same_v<T, QString>);
        const QByteArray* held = std::get_if<QByteArray>(&v);
        return held ? QString::fromUtf8(*held) : QString();
    }
}

// Packs a method's answer for the caller, the reverse of scriptArgAs: text goes out as UTF-8
// bytes. A refused write becomes false, while every other write answer becomes a default
// ScriptValue, so true is never sent for a write.
template <typename R>
ScriptValue scriptResultOf(R&& r)
{
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, QString>)
        return r.toUtf8();
    else if constexpr (std::is_same_v<T, WriteAnswer>)
        return r == WriteAnswer::Refused ? ScriptValue(false) : ScriptValue{};
    else
        return ScriptValue(std::forward<R>(r));
}

// Calls the method with its arguments taken from the list, in order.
template <auto Method>
typename ScriptMethod<decltype(Method)>::Result scriptCall(ScriptEngine& engine, const ScriptArgs& args)
{
    using M = ScriptMethod<decltype(Method)>;
    // The index pack makes one converted argument per parameter. For Read, index 0 supplies the
    // window and index 1 the count.
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        // The converted arguments are temporaries that end when this call returns, even if the
        // method returned a task that is still suspended. A task method that needs them after its
        // first suspension has to take them by value.
        return (engine.*Method)(scriptArgAs<std::tuple_element_t<I, typename M::Args>>(args.value(I))...);
    }(std::make_index_sequence<M::arity>{});
}

// The common handler stored in each row. The argument list is taken by value so that the coroutine
// keeps its own copy while suspended; the engine is held by reference and must outlive the task.
// The four branches cover methods with and without a task, each with and without a value.
template <auto Method>
QCoro::Task<ScriptValue> scriptInvoke(ScriptEngine& engine, ScriptArgs args)
{
    using Returned = typename ScriptMethod<decltype(Method)>::Result;
    using Value = typename ScriptTaskValue<Returned>::type;
    if constexpr (ScriptTaskValue<Returned>::isTask) {
        if constexpr (std::is_void_v<Value>) {
            // A task without a value is still awaited, so the handler finishes only after the
            // method has.
            co_await scriptCall<Method>(engine, args);
            co_return ScriptValue{};
        } else {
            co_return scriptResultOf(co_await scriptCall<Method>(engine, args));
        }
    } else if constexpr (std::is_void_v<Value>) {
        scriptCall<Method>(engine, args);
        co_return ScriptValue{};
    } else {
        // A plain method runs to its end inside this coroutine; wrapping it gives callers the same
        // awaitable handler for both sorts.
        co_return scriptResultOf(scriptCall<Method>(engine, args));
    }
}

// ---- Checked rows: kinds and results must match the method, or the table does not compile ----

enum class ScriptCppType { Integer, Boolean, Bytes, Text, List };

// Names a parameter's C++ type as an enum value, which lets scriptRow compare it with the declared
// kind in an ordinary loop.
template <typename T>
constexpr ScriptCppType scriptCppTypeOf()
{
    if constexpr (std::is_same_v<T, qint64>)
        return ScriptCppType::Integer;
    else if constexpr (std::is_same_v<T, bool>)
        return ScriptCppType::Boolean;
    else if constexpr (std::is_same_v<T, QByteArray>)
        return ScriptCppType::Bytes;
    else if constexpr (std::is_same_v<T, QString>)
        return ScriptCppType::Text;
    else {
        // Keep these types in step with scriptArgAs, which has to unpack whatever is accepted
        // here.
        static_assert(std::is_same_v<T, QStringList>, "an argument type the table cannot carry");
        return ScriptCppType::List;
    }
}

// Gives the C++ type that each argument kind requires. Several kinds share one type, so the check
// catches a Flag declared for a number but not an Index declared where a Count is meant.
constexpr ScriptCppType scriptCppTypeFor(ScriptArg kind)
{
    switch (kind) {
    case ScriptArg::Window:
    case ScriptArg::Index:
    case ScriptArg::Count:
    case ScriptArg::Mode: return ScriptCppType::Integer;
    case ScriptArg::Flag: return ScriptCppType::Boolean;
    case ScriptArg::Data:
    case ScriptArg::HexText: return ScriptCppType::Bytes;
    case ScriptArg::Path:
    case ScriptArg::Name:
    case ScriptArg::Value:
    case ScriptArg::Target: return ScriptCppType::Text;
    case ScriptArg::PathList: return ScriptCppType::List;
    }
    // Reached only by a value with no case above. The switch has no default, so compilers can warn
    // when a new kind is added without its case; without one it would count as an integer.
    return ScriptCppType::Integer;
}

// Derives the listed result kind from the method's value type, after any task is unwrapped, so a
// row cannot state a result that differs from its method. Byte arrays and strings are both Text
// because both leave as bytes.
template <typename V>
constexpr ScriptResult scriptResultKindOf()
{
    if constexpr (std::is_void_v<V>)
        return ScriptResult::None;
    else if constexpr (std::is_same_v<V, qint64>)
        return ScriptResult::Integer;
    else if constexpr (std::is_same_v<V, bool>)
        return ScriptResult::Boolean;
    else if constexpr (std::is_same_v<V, WriteAnswer>)
        return ScriptResult::Refusal;
    else {
        static_assert(std::is_same_v<V, QByteArray> || std::is_same_v<V, QString>, "a result the table cannot carry");
        return ScriptResult::Text;
    }
}

// The identifiers of one row, grouped so that the table can write them in a single pair of braces.
struct ScriptRowText {
    const char* name;
    const char* opName;
    // One byte wide: a constant above 255 in the braces is a narrowing conversion and does not
    // compile.
    quint8 opCode;
    const char* eventId;
};

// Builds and checks one row. The table is constexpr, so reaching any throw in here makes its
// initializer non-constant and turns the mistake into a compile error; nothing is thrown at run
// time.
template <auto Method>
constexpr ScriptCommand scriptRow(ScriptRowText text, ScriptFrame frame, std::initializer_list<ScriptArg> kinds,
                                  bool eventChecksWindow = true, const char* httpName = nullptr)
{
    using M = ScriptMethod<decltype(Method)>;
    using Value = typename ScriptTaskValue<typename M::Result>::type;
    // Must come before the loop below, which indexes the method's types by position and relies on
    // equal counts. Three arguments are the limit, which SetParameter reaches with window, name
    // and value.
    if (kinds.size() != M::arity || kinds.size() > 3)
        throw "the argument kinds do not match the method's parameters";
    // The method's own parameter types, in order, taken from its signature and not from the row.
    constexpr auto cppTypes = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<ScriptCppType, sizeof...(I)>{scriptCppTypeOf<std::tuple_element_t<I, typename M::Args>>()...};
    }(std::make_index_sequence<M::arity>{});
    // The initializers follow the field order of ScriptCommand. Without an HTTP name of its own a
    // command uses its script name; the false is a placeholder that is set once the arguments are
    // known.
    ScriptCommand c{text.name, httpName ? httpName : text.name, text.opName, text.opCode, text.eventId, false,
                    frame, {}, kinds.size(), scriptResultKindOf<Value>(), ScriptTaskValue<typename M::Result>::isTask,
                    &scriptInvoke<Method>};
    std::size_t i = 0;
    for (ScriptArg kind : kinds) {
        if (scriptCppTypeFor(kind) != cppTypes[i])
            throw "an argument kind does not match the method's parameter";
        // A kind is stored only after its type has matched, at the same position the handler will
        // read it from.
        c.args[i++] = kind;
    }
    // The count is tested first because a command such as WindowCount has no argument to look at.
    const bool windowFirst = c.argCount > 0 && c.args[0] == ScriptArg::Window;
    // Only these two frames demand a leading window ID. An Unguarded command may still take one,
    // as IndexOfWindowID does.
    if ((frame == ScriptFrame::Window || frame == ScriptFrame::Transfer) && !windowFirst)
        throw "a command on a window takes the window ID first";
    // The parameter defaults to true, so it is combined with windowFirst: WindowCount ends up
    // false although its row says nothing, and BytesLeftToSend ends up false because its row asks
    // for it.
    c.eventChecksWindow = windowFirst && eventChecksWindow;
    return c;
}

using F = ScriptFrame;
using A = ScriptArg;
using E = ScriptEngine;
constexpr bool kAnswersForItself = false;  // the desktop event passes the ID on unchecked

// In the order of the engine's table of operations.
constexpr auto kScriptCommands = std::to_array<ScriptCommand>({
    scriptRow<&E::LastSerialError>({"LastSerialError", "OP_LAST_ERROR", 43, "lerr"}, F::Window, {A::Window}, true, "LastErrorCode"),
    scriptRow<&E::LoadSetting>({"LoadSetting", "OP_LOAD_SETTING", 21, "load"}, F::Application, {A::Path}),
    scriptRow<&E::SaveSetting>({"SaveSetting", "OP_SAVE_SETTING", 22, "save"}, F::Window, {A::Window, A::Path}),
    scriptRow<&E::WindowCount>({"WindowCount", "OP_GET_WINDOW_COUNT", 23, "wcnt"}, F::Application, {}),
    scriptRow<&E::Quit>({"Quit", "OP_QUIT", 29, "quit"}, F::Application, {}),
    scriptRow<&E::CloseWindow>({"CloseWindow", "OP_CLOSE_WINDOW", 28, "clos"}, F::Window, {A::Window}),
    scriptRow<&E::Connect>({"Connect", "OP_CONNECT", 40, "conn"}, F::Window, {A::Window}),
    scriptRow<&E::Disconnect>({"Disconnect", "OP_DISCONNECT", 41, "disc"}, F::Window, {A::Window}),
    scriptRow<&E::IsConnected>({"IsConnected", "OP_IS_CONNECTED", 42, "isco"}, F::Window, {A::Window}),
    scriptRow<&E::Write>({"Write", "OP_WRITE", 50, "writ"}, F::Window, {A::Window, A::Data}),
    scriptRow<&E::WriteLine>({"WriteLine", "OP_WRITE_LINE", 51, "wrtl"}, F::Window, {A::Window, A::Data}),
    scriptRow<&E::Poll>({"Poll", "OP_POLL", 54, "poll"}, F::Window, {A::Window}),
    scriptRow<&E::Read>({"Read", "OP_READ", 55, "read"}, F::Window, {A::Window, A::Count}),
    scriptRow<&E::ReadAll>({"ReadAll", "OP_READ_ALL", 56, "rdal"}, F::Window, {A::Window}),
    scriptRow<&E::BytesAvailable>({"BytesAvailable", "OP_BYTES_AVAILABLE", 59, "btav"}, F::Window, {A::Window}),
    scriptRow<&E::LookAhead>({"LookAhead", "OP_LOOK_AHEAD", 60, "look"}, F::Window, {A::Window}),
    scriptRow<&E::ClearBuffer>({"ClearBuffer", "OP_CLEAR_BUFFER", 62, "clrb"}, F::Window, {A::Window}),
    scriptRow<&E::SendBreak>({"SendBreak", "OP_SEND_BREAK", 70, "sbrk"}, F::Window, {A::Window}),
    scriptRow<&E::FlushPort>({"FlushPort", "OP_FLUSH_PORT", 71, "flsh"}, F::Window, {A::Window}),
    scriptRow<&E::ResetPort>({"ResetPort", "OP_RESET_PORT", 72, "rset"}, F::Window, {A::Window}),
    scriptRow<&E::GetDTR>({"GetDTR", "OP_GET_DTR", 73, "gdtr"}, F::Window, {A::Window}),
    scriptRow<&E::GetRTS>({"GetRTS", "OP_GET_RTS", 75, "grts"}, F::Window, {A::Window}),
    scriptRow<&E::SetDTR>({"SetDTR", "OP_SET_DTR", 74, "sdtr"}, F::Window, {A::Window, A::Flag}),
    scriptRow<&E::SetRTS>({"SetRTS", "OP_SET_RTS", 76, "srts"}, F::Window, {A::Window, A::Flag}),
    scriptRow<&E::SendTextFile>({"SendTextFile", "OP_SEND_TEXTFILE", 90, "send"}, F::Window, {A::Window, A::Path}),
    scriptRow<&E::CaptureStart>({"CaptureStart", "OP_CAPTURE_START", 91, "cpst"}, F::Window, {A::Window, A::Path}),
    scriptRow<&E::CaptureStop>({"CaptureStop", "OP_CAPTURE_STOP", 94, "cpsp"}, F::Window, {A::Window}),
    scriptRow<&E::CapturePause>({"CapturePause", "OP_CAPTURE_PAUSE", 92, "cpps"}, F::Window, {A::Window}),
    scriptRow<&E::CaptureResume>({"CaptureResume", "OP_CAPTURE_RESUME", 93, "cprs"}, F::Window, {A::Window}),
    scriptRow<&E::NewWindow>({"NewWindow", "OP_NEW_WINDOW", 20, "neww"}, F::Application, {}),
    scriptRow<&E::BytesLeftToSend>({"BytesLeftToSend", "OP_BYTES_LEFT_TO_SEND", 53, "blts"}, F::Window, {A::Window}, kAnswersForItself),
    scriptRow<&E::WindowID>({"WindowID", "OP_GET_WINDOW_ID", 24, "wnid"}, F::Application, {A::Index}),
    scriptRow<&E::WindowName>({"WindowName", "OP_GET_WINDOW_NAME", 26, "wnme"}, F::Application, {A::Index}),
    scriptRow<&E::IndexOfWindowID>({"IndexOfWindowID", "OP_INDEX_OF_WINDOW_ID", 27, "indx"}, F::Unguarded, {A::Window}),
    scriptRow<&E::RescanSerialPorts>({"RescanSerialPorts", "OP_RESCAN_SERIALPORTS", 100, "rssp"}, F::Application, {}),
    scriptRow<&E::SerialPortCount>({"SerialPortCount", "OP_GET_SERIALPORT_COUNT", 101, "gspc"}, F::Unguarded, {}),
    scriptRow<&E::SerialPortName>({"SerialPortName", "OP_GET_SERIALPORT_NAME", 102, "gspn"}, F::Unguarded, {A::Index}),
    scriptRow<&E::GetCurrentSerialPort>({"GetCurrentSerialPort", "OP_GET_CURRENT_SERIALPORT", 103, "gcsp"}, F::Window, {A::Window}),
    scriptRow<&E::SetCurrentSerialPort>({"SetCurrentSerialPort", "OP_SET_CURRENT_SERIALPORT", 104, "scsp"}, F::Window, {A::Window, A::Index}),
    scriptRow<&E::GetParameter>({"GetParameter", "OP_GET_PARAMETER", 110, "gpar"}, F::Window, {A::Window, A::Name}),
    scriptRow<&E::SetParameter>({"SetParameter", "OP_SET_PARAMETER", 111, "spar"}, F::Window, {A::Window, A::Name, A::Value}),
    scriptRow<&E::GetDSR>({"GetDSR", "OP_GET_DSR", 78, "gdsr"}, F::Window, {A::Window}),
    scriptRow<&E::GetCTS>({"GetCTS", "OP_GET_CTS", 77, "gcts"}, F::Window, {A::Window}),
    scriptRow<&E::GetDCD>({"GetDCD", "OP_GET_DCD", 79, "gdcd"}, F::Window, {A::Window}),
    scriptRow<&E::GetRI>({"GetRI", "OP_GET_RI", 80, "gris"}, F::Window, {A::Window}),
    scriptRow<&E::QuillmarVersion>({"QuillmarVersion", "OP_VERSION", 30, "vers"}, F::Unguarded, {}),
    scriptRow<&E::GetAllParameters>({"GetAllParameters", "OP_GET_ALL_PARAMETERS", 112, "galp"}, F::Window, {A::Window}),
    scriptRow<&E::WriteHex>({"WriteHex", "OP_WRITE_HEX", 52, "wrhx"}, F::Window, {A::Window, A::HexText}),
    scriptRow<&E::ReadHex>({"ReadHex", "OP_READ_HEX", 57, "rdhx"}, F::Window, {A::Window, A::Count}),
    scriptRow<&E::ReadAllHex>({"ReadAllHex", "OP_READ_ALL_HEX", 58, "rahx"}, F::Window, {A::Window}),
    scriptRow<&E::LookAheadHex>({"LookAheadHex", "OP_LOOK_AHEAD_HEX", 61, "lkhx"}, F::Window, {A::Window}),
    scriptRow<&E::WindowIDfromName>({"WindowIDfromName", "OP_GET_WINDOW_ID_FROM_NAME", 25, "idnm"}, F::Application, {A::Name}),
    scriptRow<&E::Print>({"Print", "OP_PRINT", 32, "prnt"}, F::Window, {A::Window}),
    scriptRow<&E::ShowWindow>({"ShowWindow", "OP_SHOW_WINDOW", 31, "show"}, F::Window, {A::Window}),
    scriptRow<&E::GetFrontmostWindow>({"GetFrontmostWindow", "OP_GET_FRONTMOST_WINDOW", 33, "gfmw"}, F::Unguarded, {}),
    scriptRow<&E::PauseDisplay>({"PauseDisplay", "OP_PAUSE_DISPLAY", 34, "paus"}, F::Window, {A::Window, A::Flag}),
    scriptRow<&E::SetBreak>({"SetBreak", "OP_SET_BREAK", 81, "stbk"}, F::Window, {A::Window, A::Flag}),
    scriptRow<&E::GetBreak>({"GetBreak", "OP_GET_BREAK", 82, "gtbk"}, F::Window, {A::Window}),
    scriptRow<&E::CaptureAppend>({"CaptureAppend", "OP_CAPTURE_APPEND", 95, "cpap"}, F::Window, {A::Window, A::Path}),
    scriptRow<&E::SetFrontmostWindow>({"SetFrontmostWindow", "OP_SET_FRONTMOST_WINDOW", 35, "sfmw"}, F::Window, {A::Window, A::Flag}, kAnswersForItself),
    scriptRow<&E::Receive>({"Receive", "OP_RECEIVE", 63, "recv"}, F::Window, {A::Window, A::Data}),
    scriptRow<&E::DisplayAppend>({"DisplayAppend", "OP_DISPLAY_APPEND", 123, "diap"}, F::Window, {A::Window, A::Data}),
    scriptRow<&E::DisplayClear>({"DisplayClear", "OP_DISPLAY_CLEAR", 122, "dicl"}, F::Window, {A::Window}),
    scriptRow<&E::DisplayOn>({"DisplayOn", "OP_DISPLAY_ON", 120, "dion"}, F::Window, {A::Window}),
    scriptRow<&E::DisplayOff>({"DisplayOff", "OP_DISPLAY_OFF", 121, "diof"}, F::Window, {A::Window}),
    scriptRow<&E::SendFiles>({"SendFiles", "OP_SEND_FILES", 130, "fltx"}, F::Transfer, {A::Window, A::PathList, A::Mode}, kAnswersForItself),
    scriptRow<&E::ReceiveFiles>({"ReceiveFiles", "OP_RECEIVE_FILES", 131, "flrx"}, F::Transfer, {A::Window, A::Target, A::Mode}, kAnswersForItself),
    scriptRow<&E::FileTransferStatus>({"FileTransferStatus", "OP_FILE_TRANSFER_STATUS", 132, "flst"}, F::Unguarded, {A::Window}),
});

} // namespace

namespace ScriptCommands {

// Gives a view of the static table, not a copy, so it stays valid for as long as the program runs.
std::span<const ScriptCommand> all()
{
    return kScriptCommands;
}

// Scans the rows ignoring case, so "readall" finds ReadAll. The pointer refers to the static table
// and must not be deleted; an unknown name gives null, which the caller has to check.
const ScriptCommand* byName(QStringView name)
{
    for (const ScriptCommand& c : kScriptCommands)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Differs from byName only where a row has its own HTTP name: "LastErrorCode" is found here and
// "LastSerialError" is not, while byName does the opposite.
const ScriptCommand* byHttpName(QStringView name)
{
    for (const ScriptCommand& c : kScriptCommands)
        if (name.compare(QLatin1String(c.httpName), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The codes do not follow the row order (the first rows carry 43, 21 and 22), so the code cannot
// serve as an index. Nothing compares rows with each other at compile time: a new row that reused
// a code would be hidden behind the earlier one.
const ScriptCommand* byOpCode(quint8 code)
{
    for (const ScriptCommand& c : kScriptCommands)
        if (c.opCode == code)
            return &c;
    return nullptr;
}

// Case is ignored here too, so event IDs have to differ in more than case, or the later row could
// not be reached.
const ScriptCommand* byEventId(QStringView id)
{
    for (const ScriptCommand& c : kScriptCommands)
        if (id.compare(QLatin1String(c.eventId), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Writes a result as text for callers that need bytes. The variant's actual type decides the form,
// so the number 0 gives "0" while a refused write, held as false, gives "False".
QByteArray resultText(const ScriptValue& result)
{
    if (const auto* n = std::get_if<qint64>(&result))
        return QByteArray::number(*n);
    if (const auto* b = std::get_if<bool>(&result))
        return *b ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    // Text is already UTF-8 from scriptResultOf and passes through unchanged.
    if (const auto* text = std::get_if<QByteArray>(&result))
        return *text;
    // A value of any other type, a string list included, gives empty text, which looks the same as
    // an empty text result.
    return QByteArray();
}

} // namespace ScriptCommands
