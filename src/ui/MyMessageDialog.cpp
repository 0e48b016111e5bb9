#include "ui/MyMessageDialog.h"

#include "prefs/AppContext.h"
#include "ui/Globals.h"
#include "platform/Seams.h"
#include "terminal/window/winTerm.h"

MyMessageDialog::~MyMessageDialog()
{
    for (winTerm* w : Globals::Terminals())
        if (w->settings().KeepOnTop)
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
    return show(parent);
}

const MyMessageDialog::Button* MyMessageDialog::show(QWidget* parent)
{
    // An automation command never waits for a person: it gets the default answer.
    if (AppContext* app = AppContext::current(); app && app->ScriptIsRunning) {
        for (const Button* b : {&ActionButton, &AlternateActionButton, &CancelButton})
            if (b->Visible && b->Default)
                return b;
        return nullptr;
    }

    // A terminal kept on top would hide the message.
    for (winTerm* w : Globals::Terminals())
        Globals::TopMost(w, false);

    Prompter::Message m;
    m.title = Title;
    m.text = Message;
    m.explanation = Explanation;
    m.icon = Icon;
    m.parent = parent;
    m.buttons.clear();
    m.defaultButton = -1;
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
    return pressed >= 0 && pressed < shown.size() ? shown[pressed] : nullptr;
}
