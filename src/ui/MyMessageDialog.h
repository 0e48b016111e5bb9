// MyMessageDialog: the message dialog behind every message box of the program (errors,
// the classic message box, questions). It has a title, a message, an explanation, an icon
// and three buttons (action, alternate action, cancel). While it is shown no terminal
// window stays on top; when the dialog object goes away, the terminals whose keep-on-top
// setting is on are put back on top. It is shown through the Prompter seam; while an
// automation command runs it is not shown and its default button counts as pressed.
//
//   MyMessageDialog d;
//   d.Message = "..."; d.ActionButton.Caption = "Close";
//   const MyMessageDialog::Button* pressed = d.ShowModal();
#pragma once

#include "platform/Prompter.h"

#include <QString>

class QWidget;

class MyMessageDialog {
public:
    struct Button {
        QString Caption;
        bool Visible = false;
        bool Default = false;
    };

    MyMessageDialog() = default;
    ~MyMessageDialog();
    MyMessageDialog(const MyMessageDialog&) = delete;
    MyMessageDialog& operator=(const MyMessageDialog&) = delete;

    QString Title;
    QString Message;
    QString Explanation;
    Prompter::Icon Icon = Prompter::Icon::Note;
    // The presets of a new dialog: one "OK" button, marked default.
    Button ActionButton{QStringLiteral("OK"), true, true};
    Button AlternateActionButton{QStringLiteral("Don't Save"), false, false};
    Button CancelButton{QStringLiteral("Cancel"), false, false};

    // Each returns the button that closed the dialog, or nullptr when it was closed
    // without one.
    const Button* ShowModal();
    const Button* ShowModal(QWidget* parent);
    // Modal over the parent window alone.
    const Button* ShowModalWithin(QWidget* parent);

private:
    const Button* show(QWidget* parent, bool within = false);
};
