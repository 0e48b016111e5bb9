// The window's text filters over the plain functions of the receive pipeline: special
// characters with the window's options, receive time stamps (the pipeline's stage), and
// the converters of the time-stamp and capture-format settings.
#include "terminal/window/winTerm.h"

#include "prefs/AppPrefs.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/receive/WindowFilterOptions.h"

// Hands text from the window to the receive filters. windowFilterOptions reads the settings anew
// on each call, so a changed setting applies from the next block on; SpecialCharacterHandling and
// DeleteANSIescapes pass that result along. The tab, space and high-bit filters work from their
// arguments alone and do not look at the settings. Time stamping goes through m_receive instead.
// Each pair of converters uses one converter object for both directions, so text and number stay
// in step.
SpecialCharOptions windowFilterOptions(const winTerm& w)
{
    SpecialCharOptions o;
    o.EnableFormFeed = w.settings().EnableFormFeed;
    o.HandleEscClear = w.settings().HandleEscClear;
    o.FilterASCIIescapeSequences = w.settings().FilterASCIIescapeSequences;
    o.HandleANSIFormatting = w.settings().HandleANSIFormatting;
    o.ConvertESCD = w.settings().ConvertESCD;
    o.EnableBell = w.settings().EnableBell;
    o.EnableEOT = w.settings().EnableEOT;
    o.HandleEscEnd = w.settings().HandleEscEnd;
    o.EnableETX = w.settings().EnableETX;
    o.HandleEscHome = w.settings().HandleEscHome;
    o.IgnoreLineFeed = w.settings().IgnoreLineFeed;
    o.CombineCR = w.settings().CombineCR;
    o.EnableBackspace = w.settings().EnableBackspace;
    o.UseRealCR = w.settings().UseRealCR;
    o.FormatTABtext = w.settings().FormatTABtext;
    o.FormatTABtextColumnWidth = w.settings().FormatTABtextColumnWidth;
    o.ReplaceSpacesWithTAB = w.settings().ReplaceSpacesWithTAB;
    o.ReplaceSpacesWithTABthreshold = w.settings().ReplaceSpacesWithTABthreshold;
    o.ConvertNonPrint = w.settings().ConvertNonPrint;
    o.RemoveHighBit = w.settings().RemoveHighBit;
    // The replacement for unprintable characters is an application preference, not a setting of
    // the window. With no preferences loaded, or an empty entry, the default in SpecialCharOptions
    // stays. As UTF-8, one character may take several bytes: U+00B7 becomes C2 B7.
    if (const AppPrefs* app = AppPrefs::current(); app && !app->NonPrintChar.isEmpty())
        o.NonPrintChar = app->NonPrintChar.toUtf8();
    return o;
}

QByteArray winTerm::SpecialCharacterHandling(const QByteArray& text, bool forCapture)
{
    return SpecialCharacters::handle(text, windowFilterOptions(*this), forCapture);
}

QByteArray winTerm::DeleteANSIescapes(const QByteArray& text, bool keepFormatting)
{
    return SpecialCharacters::deleteAnsiEscapes(text, keepFormatting, windowFilterOptions(*this));
}

// The width is the caller's choice; the window's FormatTABtextColumnWidth is not consulted here.
QByteArray winTerm::ExpandTABtext(const QByteArray& text, int columnWidth)
{
    return SpecialCharacters::formatTabText(text, columnWidth);
}

QByteArray winTerm::ReplaceSpaces(const QByteArray& text, int shortestRun)
{
    return SpecialCharacters::replaceSpaces(text, shortestRun);
}

// The second argument is ignored; count alone decides the result.
QByteArray winTerm::Spaces(int count, const QString&)
{
    return SpecialCharacters::spaces(count);
}

QByteArray winTerm::RemoveMSB(const QByteArray& text)
{
    return SpecialCharacters::removeMsb(text);
}

// Works in place: the caller's own array is changed, so pass a copy if the unstamped bytes are
// still needed.
void winTerm::DoRXDataTimeStamp(QByteArray& data)
{
    m_receive->stamp(data);
}

void winTerm::DoTimestamps(bool on)
{
    // The setting is written before the buttons are updated, so that they can follow the new
    // value. Changed(true) runs even if the value was the same before.
    settings().RXDataTimeStamp = on;
    Changed(true);
    UpdateTimeStampButtons();
}

int winTerm::c_TimeStampFormat_str2val(const QString& text)
{
    return SettingConverters::TimeStampFormat.fromText(text);
}

QString winTerm::c_TimeStampFormat_val2str(int format)
{
    return SettingConverters::TimeStampFormat.toText(format);
}

int winTerm::c_TimeReference_str2val(const QString& text)
{
    return SettingConverters::TimeReference.fromText(text);
}

QString winTerm::c_TimeReference_val2str(int reference)
{
    return SettingConverters::TimeReference.toText(reference);
}

int winTerm::c_CaptureFormat_str2val(const QString& text)
{
    return SettingConverters::CaptureFormat.fromText(text);
}

QString winTerm::c_CaptureFormat_val2str(int format)
{
    return SettingConverters::CaptureFormat.toText(format);
}
