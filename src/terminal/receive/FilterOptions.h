// The special-character options a terminal's settings ask for (SpecialCharacters::handle).
//
//   QByteArray shown = SpecialCharacters::handle(received, filterOptions(settings, prefs), false);
#pragma once

#include "terminal/receive/SpecialCharacters.h"

#include <QString>

struct AppPrefs;
struct ReceiveSettings;

// nonPrintChar is what a non-printable byte is shown as; empty keeps ".".
SpecialCharOptions filterOptions(const ReceiveSettings& s, const QString& nonPrintChar);
// The same with the application's non-printable character (none: ".").
SpecialCharOptions filterOptions(const ReceiveSettings& s, const AppPrefs* prefs);
