/*
 * Runs one automation command for an Apple event and puts its result into the event's reply. The
 * event must pass the preference and class checks; its ID then selects the command, and the items
 * of its direct-object list are converted, in order, to the argument kinds the command declares.
 * The handler is awaited, and the command's declared result kind decides how the reply is written.
 * False means that no handler ran, true that the handler has finished.
 */
#include "remote/ScriptEventDispatcher.h"

#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "prefs/AppPrefs.h"
#include "remote/AppleEvent.h"
#include "ui/debug.h"

#include <optional>

namespace {

const QString kScriptEventClass = QStringLiteral("ZbMS");
const QString kScriptEventDirectObject = QStringLiteral("----");

// The command's arguments, item by item; none when the window check or the mode fails.
std::optional<ScriptArgs> scriptEventArguments(const ScriptCommand& c, const AppleEventDescList& list,
                                               const ScriptEngine& engine)
{
    using A = ScriptArg;
    ScriptArgs args;
    int item = 0;
    // List items are counted from 1, so the first declared argument reads item 1.
    for (const ScriptArg kind : c.arguments()) {
        ++item;
        switch (kind) {
        case A::Window:
            args << ScriptValue(list.IntegerItem(item));
            // Only commands that ask for it have their window looked up here; for the others the
            // number goes to the handler as it is.
            if (c.eventChecksWindow && !engine.window(list.IntegerItem(item)))
                return std::nullopt;
            break;
        case A::Index:
        case A::Count: args << ScriptValue(list.IntegerItem(item)); break;
        case A::Flag: args << ScriptValue(list.BooleanItem(item)); break;
        case A::Data:
        case A::HexText:
        case A::Path:
        case A::Name:
        case A::Value: args << ScriptValue(list.StringItem(item).toUtf8()); break;
        case A::Target: args << ScriptValue(list.StringItem(item).trimmed().toUtf8()); break;
        // Trimming before the split keeps a tab at the end from adding an empty path: "/a", tab,
        // "/b", tab gives two entries. Empty text still gives a list of one empty path.
        case A::PathList: args << ScriptValue(list.StringItem(item).trimmed().split(QLatin1Char('\t'))); break;
        case A::Mode: {
            const qint64 mode = list.IntegerItem(item);
            // Modes 1 to 4 pass; a 0 or a 5 turns the whole event down before the handler runs.
            if (mode < 1 || mode > 4)
                return std::nullopt;
            args << ScriptValue(mode);
            break;
        }
        }
    }
    return args;
}

void scriptEventReply(AppleEvent& event, ScriptResult kind, const ScriptValue& result)
{
    // std::get throws when the value holds another type, so a handler must return what its command
    // declares, such as a qint64 for Integer.
    switch (kind) {
    case ScriptResult::None: break;
    case ScriptResult::Integer: event.ReplyInteger(std::get<qint64>(result)); break;
    case ScriptResult::Boolean: event.ReplyBoolean(std::get<bool>(result)); break;
    case ScriptResult::Text: event.ReplyString(QString::fromUtf8(std::get<QByteArray>(result))); break;
    case ScriptResult::Refusal:
        // A refusal is answered only if the handler returned a bool, and then with false whatever
        // its value; otherwise no reply is set.
        if (std::holds_alternative<bool>(result))
            event.ReplyBoolean(false);
        break;
    }
}

} // namespace

// The strings are taken by value because the coroutine may outlast the caller's copies; the event
// is only pointed to, so it must live until the task finishes.
QCoro::Task<bool> ScriptEventDispatcher::Event_HandleAppleEvent(AppleEvent* event, QString eventClass, QString eventID)
{
    const AppPrefs* app = AppPrefs::current();
    if (!app || !app->Pref_AppleScriptEnable || !event)
        co_return false;
    if (eventClass.compare(kScriptEventClass, Qt::CaseInsensitive) != 0)
        co_return false;
    co_return co_await HandleZbMS(*event, eventID);
}

QCoro::Task<bool> ScriptEventDispatcher::HandleZbMS(AppleEvent& event, QString eventID)
{
    if constexpr (Trace) {
        debug::instance()->print(eventID);
        debug::instance()->print(GetParameters(event, kScriptEventDirectObject));
    }
    const std::optional<AppleEventDescList> list = event.DescListParam(kScriptEventDirectObject);
    const ScriptCommand* c = ScriptCommands::byEventId(eventID);
    if (!c)
        co_return false;
    const int needed = int(c->argCount);
    // With three arguments needed, a list of two is turned down before an item is converted; a
    // command that needs none runs even without a list.
    if (needed > 0 && (!list || list->Count() < needed))
        co_return false;
    std::optional<ScriptArgs> args =
        needed > 0 ? scriptEventArguments(*c, *list, m_engine) : std::optional<ScriptArgs>(ScriptArgs{});
    if (!args)
        co_return false;
    const ScriptValue result = co_await c->handler(m_engine, std::move(*args));
    scriptEventReply(event, c->result, result);
    // The event counts as handled even when the command refused or has no result to give.
    co_return true;
}

QString ScriptEventDispatcher::GetParameters(const AppleEvent& event, const QString& keyword)
{
    const QString nl = QStringLiteral("\n");
    // For the keyword "----" and the value 5, a line reads "IntegerParam(----): 5".
    const auto line = [&](const char* label, const QString& value) {
        return QString::fromLatin1(label) + u'(' + keyword + QStringLiteral("): ") + value + nl;
    };
    QString text;
    text += line("BooleanParam", event.BooleanParam(keyword) ? QStringLiteral("True") : QStringLiteral("False"));
    const std::optional<AppleEventDescList> list = event.DescListParam(keyword);
    if (!list) {
        text += line("DescListParam", QStringLiteral("nil"));
    } else {
        text += line("DescListParam", QString::number(list->Count()) + QStringLiteral(" Elements"));
        for (int i = 1; i <= list->Count(); ++i)
            text += list->StringItem(i) + nl;
    }
    text += line("DoubleParam", QString::number(event.DoubleParam(keyword)));
    text += line("EnumeratedParam", event.EnumeratedParam(keyword));
    text += event.FolderItemParam(keyword).value_or(QStringLiteral("nil")) + nl;
    text += line("IntegerParam", QString::number(event.IntegerParam(keyword)));
    text += line("MacTypeParam", event.MacTypeParam(keyword));
    const auto present = [](bool there) { return there ? QStringLiteral("not nil") : QStringLiteral("nil"); };
    text += line("ObjectSpecifierParam", present(event.ObjectSpecifierParam(keyword)));
    text += line("RecordParam", present(event.RecordParam(keyword)));
    text += line("SingleParam", QString::number(event.SingleParam(keyword)));
    text += line("StringParam", event.StringParam(keyword));
    return text;
}
