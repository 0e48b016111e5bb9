/*
 * Copies a terminal's receive settings field by field into the options of the character filter,
 * with no checks on the values. The overload taking the preferences only picks the replacement
 * text and passes it on. An option not copied here stays at its default in SpecialCharOptions.
 */
#include "terminal/receive/FilterOptions.h"

#include "prefs/AppPrefs.h"
#include "terminal/settings/ReceiveSettings.h"

SpecialCharOptions filterOptions(const ReceiveSettings& s, const QString& nonPrintChar)
{
    SpecialCharOptions o;
    o.EnableFormFeed = s.EnableFormFeed;
    o.HandleEscClear = s.HandleEscClear;
    o.FilterASCIIescapeSequences = s.FilterASCIIescapeSequences;
    o.HandleANSIFormatting = s.HandleANSIFormatting;
    o.ConvertESCD = s.ConvertESCD;
    o.EnableBell = s.EnableBell;
    o.EnableEOT = s.EnableEOT;
    o.HandleEscEnd = s.HandleEscEnd;
    o.EnableETX = s.EnableETX;
    o.HandleEscHome = s.HandleEscHome;
    o.IgnoreLineFeed = s.IgnoreLineFeed;
    o.CombineCR = s.CombineCR;
    o.EnableBackspace = s.EnableBackspace;
    o.UseRealCR = s.UseRealCR;
    o.FormatTABtext = s.FormatTABtext;
    o.FormatTABtextColumnWidth = s.FormatTABtextColumnWidth;
    o.ReplaceSpacesWithTAB = s.ReplaceSpacesWithTAB;
    o.ReplaceSpacesWithTABthreshold = s.ReplaceSpacesWithTABthreshold;
    o.ConvertNonPrint = s.ConvertNonPrint;
    o.RemoveHighBit = s.RemoveHighBit;
    // UTF-8 may make several bytes of one character: U+00B7 becomes C2 B7.
    if (!nonPrintChar.isEmpty())
        o.NonPrintChar = nonPrintChar.toUtf8();
    return o;
}

SpecialCharOptions filterOptions(const ReceiveSettings& s, const AppPrefs* prefs)
{
    // Without preferences the empty string leaves the default in place.
    return filterOptions(s, prefs ? prefs->NonPrintChar : QString());
}
