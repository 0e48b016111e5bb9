// The connection options dialog worked as a user works it: opened over a window, a check
// box of it clicked, OK pressed.
#pragma once

#include "TestTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

// Toggles the dialog's check box of that name (chkConvertNonPrint, ...) and closes it with OK.
inline void toggleInOptionsDialog(TerminalControl* w, const char* name)
{
    TestTerminal::openOptions(w, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(w));
    QVERIFY(d);
    auto* box = qobject_cast<QCheckBox*>(d->control(QString::fromLatin1(name)));
    QVERIFY(box);
    box->click();
    d->btnOK()->click();
    QVERIFY(!TestTerminal::optionsDialog(w));
}
