/*
 * Turns the dialog's visible buttons into one request to the prompter and maps the index it
 * answers back to a button. The public entry points differ only in the parent and the modality
 * they pass to show(). Terminals are lowered before the prompt and raised again by the destructor,
 * so they stay lowered until the dialog object is gone, not just until the answer.
 */
#include "ui/MyMessageDialog.h"

#include "prefs/AppPrefs.h"
#include "ui/Globals.h"
#include "platform/Seams.h"
#include "ui/WindowRegistry.h"

MyMessageDialog::~MyMessageDialog()
{
    if (const WindowRegistry* windows = WindowRegistry::current())
        for (QWidget* w : windows->terminalsKeptOnTop())
            Globals::TopMost(w, true);
}

const MyMessageDialog::Button* MyMessageDialog::ShowModal()
{
    return show(nullptr);
}

const MyMessageDialog::Button* MyMessageDialog::ShowModal(QWidget* parent)
{
    return show(parent);
}

const MyMessageDialog::Button* MyMessageDialog::ShowModalWithin(QWidget* parent)
{
    return show(parent, true);
}

const MyMessageDialog::Button* MyMessageDialog::show(QWidget* parent, bool within)
{
    // An automation command never waits for a person: it gets the default answer.
    if (AppPrefs* app = AppPrefs::current(); app && app->ScriptIsRunning) {
        for (const Button* b : {&ActionButton, &AlternateActionButton, &CancelButton})
            if (b->Visible && b->Default)
                return b;
        return nullptr;
    }

    // A terminal kept on top would hide the message.
    if (const WindowRegistry* windows = WindowRegistry::current())
        for (QWidget* w : windows->terminals())
            Globals::TopMost(w, false);

    Prompter::Message m;
    m.title = Title;
    m.text = Message;
    m.explanation = Explanation;
    m.icon = Icon;
    m.parent = parent;
    m.withinParent = within;
    m.buttons.clear();
    m.defaultButton = -1;
    // Indexes count visible buttons only: with the alternate hidden, Cancel is 1, not 2, and this
    // list leads from the index back to the member.
    QList<const Button*> shown;
    for (const Button* b : {&ActionButton, &AlternateActionButton, &CancelButton}) {
        if (!b->Visible)
            continue;
        if (b->Default && m.defaultButton < 0)
            m.defaultButton = int(shown.size());
        if (b == &CancelButton)
            m.cancelButton = int(shown.size());
        m.buttons << b->Caption;
        shown << b;
    }
    const int pressed = seams().prompter().message(m);
    // The result points into this dialog, so it must be read before the dialog is destroyed.
    return pressed >= 0 && pressed < shown.size() ? shown[pressed] : nullptr;
}
