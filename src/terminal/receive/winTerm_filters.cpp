// The window's text filters over the plain functions of the receive pipeline: special
// characters with the window's options, receive time stamps with the window's state, and
// the converters of the time-stamp and capture-format settings.
#include "terminal/window/winTerm.h"

#include "formats/TimeStamp.h"
#include "prefs/AppContext.h"
#include "terminal/receive/ReceiveTimeStamps.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/receive/WindowFilterOptions.h"

namespace {

// Read anew for each stamp, so a changed preference shows from the next chunk on; with no
// application context the format is 0.
int filterDateTimeFormat()
{
    const AppContext* app = AppContext::current();
    return app ? int(app->Pref_DateTimeFormat) : 0;
}

} // namespace

// Filled from the window's current fields on every call, so a setting changed between two chunks
// applies to the next one. A new option has to be copied here too, or the filters see only its
// default.
SpecialCharOptions windowFilterOptions(const winTerm& w)
{
    SpecialCharOptions o;
    o.EnableFormFeed = w.EnableFormFeed;
    o.HandleEscClear = w.HandleEscClear;
    o.FilterASCIIescapeSequences = w.FilterASCIIescapeSequences;
    o.HandleANSIFormatting = w.HandleANSIFormatting;
    o.ConvertESCD = w.ConvertESCD;
    o.EnableBell = w.EnableBell;
    o.EnableEOT = w.EnableEOT;
    o.HandleEscEnd = w.HandleEscEnd;
    o.EnableETX = w.EnableETX;
    o.HandleEscHome = w.HandleEscHome;
    o.IgnoreLineFeed = w.IgnoreLineFeed;
    o.CombineCR = w.CombineCR;
    o.EnableBackspace = w.EnableBackspace;
    o.UseRealCR = w.UseRealCR;
    o.FormatTABtext = w.FormatTABtext;
    o.FormatTABtextColumnWidth = w.FormatTABtextColumnWidth;
    o.ReplaceSpacesWithTAB = w.ReplaceSpacesWithTAB;
    o.ReplaceSpacesWithTABthreshold = w.ReplaceSpacesWithTABthreshold;
    o.ConvertNonPrint = w.ConvertNonPrint;
    o.RemoveHighBit = w.RemoveHighBit;
    // This character is an application preference, not a window setting. With no context or an
    // empty text, o keeps the value it was made with. UTF-8 can make several bytes of one
    // character: U+00B7 becomes C2 B7.
    if (const AppContext* app = AppContext::current(); app && !app->NonPrintChar.isEmpty())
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

QByteArray winTerm::ExpandTABtext(const QByteArray& text, int columnWidth)
{
    return SpecialCharacters::formatTabText(text, columnWidth);
}

QByteArray winTerm::ReplaceSpaces(const QByteArray& text, int shortestRun)
{
    return SpecialCharacters::replaceSpaces(text, shortestRun);
}

// The text argument is ignored; the count alone decides the result.
QByteArray winTerm::Spaces(int count, const QString&)
{
    return SpecialCharacters::spaces(count);
}

QByteArray winTerm::RemoveMSB(const QByteArray& text)
{
    return SpecialCharacters::removeMsb(text);
}

// Edits data in place and carries addStamp and RXDataRemainder from one chunk to the next. The
// early return, for stamping switched off or an empty chunk, leaves both untouched.
void winTerm::DoRXDataTimeStamp(QByteArray& data)
{
    if (!RXDataTimeStamp || data.isEmpty())
        return;
    TimeStampOptions o;
    o.separator = RXDataTimeStampSeparator;
    o.waitForEOL = RXDataTimeStampWaitForEOL;
    o.waitForTermination = RXDataTimeStampWaitForTerminationString;
    o.termination = RXDataTimeStampTerminationString;
    o.retainTermination = RXDataTimeStampRetainTerminationString;
    // The limit is never below 4096: a buffer size of 1000 gives 4096, one of 100000 gives 100000.
    o.maxHeld = qMax<qsizetype>(RXBufferSize, 4096);
    TimeStampState state{addStamp, RXDataRemainder};
    const bool bufferEmpty = !RXBuffer || RXBuffer->length() == 0;
    // Made once per call, so every stamp put into this chunk shows the same time.
    const QByteArray stamp = timeStamp(RXDataTimeStampFormat, filterDateTimeFormat()).toLatin1();
    ReceiveTimeStamps::stamp(data, o, state, bufferEmpty, stamp);
    addStamp = state.addStamp;
    RXDataRemainder = state.remainder;
}

// The flag changes first, so both calls after it already find the new value.
void winTerm::DoTimestamps(bool on)
{
    RXDataTimeStamp = on;
    Changed(true);
    UpdateTimeStampButtons();
}

// Case is ignored and older names are read too: "AbsTime" gives 1. Unknown text gives 0, date and
// time.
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

// A format outside 0 to 2 becomes "Unknown", which reads back as 0, raw.
QString winTerm::c_CaptureFormat_val2str(int format)
{
    return SettingConverters::CaptureFormat.toText(format);
}
