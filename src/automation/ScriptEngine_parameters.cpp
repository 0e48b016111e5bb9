// Settings parameter commands: a window's settings read and set one by one through its
// settings text, so the names are exactly the keys the settings writer writes.
#include "automation/ScriptEngine.h"

#include "terminal/settings/SettingsText.h"
#include "terminal/control/TerminalControl.h"

#include <array>

namespace {

// Settings whose change goes on to the connection at once.
constexpr std::array<const char16_t*, 9> kScriptPortOptions{
    u"BaudRate",       u"DataBits",        u"Parity",          u"StopBits",       u"FlowControlCTS",
    u"FlowControlDTR", u"FlowControlXON", u"DTRDefaultState", u"RTSDefaultState",
};

bool scriptIsPortOption(const QString& name)
{
    for (const char16_t* option : kScriptPortOptions)
        if (name.compare(QStringView(option), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool scriptHasLineEnd(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

QString ScriptEngine::GetParameter(qint64 id, const QString& name)
{
    return onWindow(id, QString(), [&](TerminalControl& w) {
        // A value may itself hold "=": the key ends at the first one.
        for (const QString& line : SettingsText::lines(w.settingsText(false, false))) {
            const auto kv = SettingsText::parseLine(line);
            if (kv && kv->key.compare(name, Qt::CaseInsensitive) == 0)
                return kv->value;
        }
        return QString();
    });
}

bool ScriptEngine::SetParameter(qint64 id, const QString& name, const QString& value)
{
    return onWindow(id, false, [&](TerminalControl& w) {
        // One setting per call: a line end would smuggle further settings lines in.
        if (scriptHasLineEnd(name) || scriptHasLineEnd(value) || !w.hasParameter(name))
            return false;
        const bool wasScripted = w.scripted();
        w.setScripted(true);
        w.applySettingsText(name + QStringLiteral(" = ") + value);
        w.setScripted(wasScripted);
        if (scriptIsPortOption(name))
            w.applyPortOptions();
        return true;
    });
}

QString ScriptEngine::GetAllParameters(qint64 id)
{
    return onWindow(id, QString(), [](TerminalControl& w) {
        return SettingsText::normalised(w.settingsText(true, false)).replace(u'\n', QStringLiteral("\r\n"));
    });
}
