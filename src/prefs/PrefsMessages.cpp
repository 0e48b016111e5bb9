/*
 * Turns plain texts and classic prompts with a numeric button code into messages for the shared
 * prompter.
 */
#include "prefs/PrefsMessages.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"

void prefsPlainMessage(const QString& text)
{
    Prompter::Message m;
    m.text = text;
    m.icon = Prompter::Icon::None;
    seams().prompter().message(m);
}

int prefsMsgBox(const QString& prompt, int buttons, const QString& title)
{
    Prompter::Message m;
    m.title = title;
    const QStringList parts = prompt.split(QStringLiteral("\n\n"));
    // A prompt without an empty line gives an empty explanation, since value() returns a default
    // when out of range.
    m.text = parts.value(0);
    m.explanation = parts.value(1);  // anything after a second empty line is not shown
    // For 33, the icon bits give 32, a question, and the low bits give 1, which adds "Cancel".
    switch (buttons & 0x70) {
    case 16: m.icon = Prompter::Icon::Stop; break;
    case 32: m.icon = Prompter::Icon::Question; break;
    case 48: m.icon = Prompter::Icon::Caution; break;
    case 64: m.icon = Prompter::Icon::Note; break;
    default: m.icon = Prompter::Icon::None; break;
    }
    const bool withCancel = (buttons & 7) == 1;
    if (withCancel) {
        m.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        m.cancelButton = 1;
    }
    const int pressed = seams().prompter().message(m);
    if (withCancel && pressed != 0)
        return 2;
    return 1;
}
