// PrefsMessages: the two message forms the preference stores use, shown through
// seams().prompter(): the plain box (text and "OK", no title) and the classic box whose
// prompt splits at its first empty line into message and explanation.
#pragma once

#include <QString>

// The plain box: the text alone with "OK".
void prefsPlainMessage(const QString& text);

// The classic box. buttons: low bits 0 = "OK", 1 = "OK" + "Cancel"; 32 adds the question
// icon. Returns 1 for "OK" and 2 for "Cancel" (or a dismissed box that has "Cancel").
int prefsMsgBox(const QString& prompt, int buttons, const QString& title);
