/*
 * Holds one row per terminal setting and uses the rows to write, read and reset the settings. For
 * writing, text collects each row's lines through linesOf, which calls the row's own writer or
 * formats the field by its form. For reading, linesToApply matches lines to rows and drops
 * superseded ones, and apply then calls a custom reader or converts by form. The bool from apply
 * and reset tells the caller whether the row's effect on the window is due; nothing here touches
 * the window itself. Row, form, field type and default must agree, since the field is picked from
 * a variant at run time.
 */
#include "terminal/settings/SettingsKeyTable.h"

#include "chart/TraceProperySet.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsText.h"
#include "terminal/settings/TerminalSettings.h"
#include "formats/SettingBounds.h"
#include "formats/SettingsValues.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/MacroModule.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <stdexcept>

namespace C = SettingConverters;
namespace V = SettingsValues;

using F = SettingForm;
using W = SettingWritten;
using E = SettingEffect;
using TS = TerminalSettings;

namespace {

// Clamps instead of casting, so 5000000000 becomes 2147483647 and does not wrap to an unrelated
// number.
int toInt(qint64 v) { return int(qBound(qint64(INT_MIN), v, qint64(INT_MAX))); }

// A TAB list; the empty value is the empty list, so an empty list reads back empty.
QStringList tabList(const QString& value)
{
    // Splitting an empty string would give a list with one empty entry, hence the test. Empty
    // entries inside a list survive: two TABs between "a" and "b" give three entries.
    return value.isEmpty() ? QStringList() : value.split(u'\t');
}

// ---- custom readers, writers and resets ----

bool readBaudRate(TS& s, const QString& v)
{
    // A rate below 1 reads as 9600; any other the window offers, as its custom rate if need be.
    const int rate = toInt(C::baudRateNumber(v));
    s.BaudRate = rate < 1 ? 9600 : rate;
    // False holds back the BaudRate effect, so an unusable rate does not touch the window's custom
    // rate.
    return rate >= 1;
}
void writeBaudRate(const TS& s, const SettingsKeys::WriteOptions& o, QStringList& out)
{
    // When no list of offered rates is supplied, the stored rate is written as it is.
    out << (o.baudRates && !o.baudRates->contains(s.BaudRate) ? QStringLiteral("9600") : QString::number(s.BaudRate));
}

bool readTXHistory(TS& s, const QString& v)
{
    s.TXHistory = tabList(v);
    // This fixed limit holds even where no window is involved; the TXHistory effect may then
    // shorten the list further to the window's own limit. The first lines are the ones kept.
    if (s.TXHistory.size() > SettingsKeys::kMaxTXHistoryLines)
        s.TXHistory.resize(SettingsKeys::kMaxTXHistoryLines);
    return true;
}
// An empty history produces no line, so a text written then leaves the history of the window that
// reads it alone.
bool historyWritten(const TS& s) { return s.SaveTXHistory && !s.TXHistory.isEmpty(); }

bool readKeywordFormat(TS& s, const QString& v)
{
    // A rule with an unreadable colour is left out; the rest of the text still applies.
    try {
        // Each line adds one rule to those already there. The set is built before append is
        // called, so an exception leaves the list unchanged.
        s.KeywordFormats.append(std::make_shared<KeywordFormatSet>(v));
    } catch (const std::invalid_argument&) {
    }
    return true;
}
void writeKeywordFormats(const TS& s, const SettingsKeys::WriteOptions&, QStringList& out)
{
    for (const auto& rule : std::as_const(s.KeywordFormats)) {
        // Null entries are skipped. Line breaks have to go because the settings text holds one
        // setting per line, and a break in a value would end it early.
        if (rule)
            out << V::withoutBreaks(rule->ToString());
    }
}
// Needed because reading only appends: without it, a reset would leave the old rules in place.
void resetKeywordFormats(TS& s) { s.KeywordFormats.clear(); }

bool readPlainTextEncoding(TS& s, const QString& v)
{
    // Two older names are translated to the ones used now. The comparison is exact, so "utf-8" in
    // small letters is stored as written.
    if (v == u"Default")
        s.PlainTextEncoding = QStringLiteral("SystemDefault");
    else if (v == u"UTF-8")
        s.PlainTextEncoding = QStringLiteral("UTF8");
    else
        s.PlainTextEncoding = v;
    return true;
}

// Reader for an older key that covered two of today's settings. A line for either newer key
// further down the text still overrides its half, because lines are applied in order.
bool readIgnoreRXSignalErrors(TS& s, const QString& v)
{
    const bool b = C::textToBool(v);
    s.IgnoreFramingErrors = b;
    s.IgnoreBreakCondition = b;
    return true;
}

// The size as asked for; the window's buffer then takes it or refuses it (RXBufferSize
// effect), and the setting is read back from the buffer, so the two always agree.
bool readRXBufferSize(TS& s, const QString& v)
{
    // A size of zero or below becomes 1. This reader takes the place of the Integer form, so the
    // value does not pass through SettingBounds::stored.
    s.RXBufferSize = toInt(qMax<qint64>(1, V::readInteger(v)));
    return true;
}

bool readCapturePath(TS& s, const QString& v)
{
    // An empty path or one that does not exist on this machine leaves the current path in place,
    // so a settings file from another computer does not point captures at a missing folder.
    if (!v.isEmpty() && QFileInfo::exists(v))
        s.CapturePath = QDir::toNativeSeparators(v);
    return true;
}
// The program's own folder is not writable here; captures go to the documents folder.
void resetCapturePath(TS& s)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the platform names no documents folder.
    if (docs.isEmpty())
        docs = QDir::homePath();
    s.CapturePath = QDir::toNativeSeparators(QDir(docs).absolutePath());
}

// This and the next condition each serve two rows, the switch and its trigger text. With the
// trigger off neither line is written, so the trigger text is not carried into the file.
bool startTriggerOn(const TS& s) { return s.CaptureStartTriggerEnable; }
bool stopTriggerOn(const TS& s) { return s.CaptureStopTriggerEnable; }

bool readTextFont(TS& s, const QString& v)
{
    // A font that is not available keeps the font set before; no error is raised.
    if (SettingsNeighbours::fontAvailable(v))
        s.TextFont = v;
    return true;
}
bool readHexFont(TS& s, const QString& v)
{
    if (SettingsNeighbours::fontAvailable(v))
        s.HexFont = v;
    return true;
}

// Reads an older on/off key as an interval. "false" changes nothing and returns false, so it
// neither resets an interval given elsewhere in the text nor triggers the refresh effect.
bool readReduceRefreshRate(TS& s, const QString& v)
{
    if (!C::textToBool(v))
        return false;
    s.RefreshInterval = 1000;
    return true;
}
bool readUseMaxRefreshRate(TS& s, const QString& v)
{
    if (!C::textToBool(v))
        return false;
    // Same pattern as the reader above, with the shortest interval. If a text holds both older
    // keys as "true", the later line wins, since each sets the same field.
    s.RefreshInterval = 1;
    return true;
}

// A value has the form "index:properties". Lines without a colon or with an index out of range are
// passed over, and the remaining lines of the text still apply.
bool readTraceProperties(TS& s, const QString& v)
{
    // Only the first colon separates, so the properties may contain colons themselves.
    const qsizetype colon = v.indexOf(u':');
    if (colon < 0)
        return true;
    const qint64 index = V::readInteger(v.left(colon).trimmed());
    // A huge index would make the list grow without bound.
    if (index < 0 || index > SettingsKeys::kMaxTraceIndex)
        return true;
    // Index 2 read into an empty list creates the traces 0, 1 and 2, each constructed with its own
    // index. Lines can therefore come in any order, and a later line updates a trace that exists
    // already.
    while (s.TraceProperties.size() <= index)
        s.TraceProperties.append(std::make_shared<TraceProperySet>(int(s.TraceProperties.size())));
    auto& entry = s.TraceProperties[qsizetype(index)];
    if (!entry)
        entry = std::make_shared<TraceProperySet>(int(index));
    // Unreadable properties are ignored, but the trace stays in the list so that the positions of
    // the others do not move.
    try {
        entry->FromString(v.mid(colon + 1).trimmed());
    } catch (const std::invalid_argument&) {
    }
    return true;
}
void resetTraceProperties(TS& s) { s.TraceProperties.clear(); }
void writeTraceProperties(const TS& s, const SettingsKeys::WriteOptions&, QStringList& out)
{
    for (qsizetype i = 0; i < s.TraceProperties.size(); ++i) {
        const auto& t = s.TraceProperties.at(i);
        // A null entry is written as a fresh trace of that index, so the indexes in the text run
        // on without a gap.
        out << QString::number(i) + u':' + V::withoutBreaks(t ? t->ToString() : TraceProperySet(int(i)).ToString());
    }
}

bool readTxMacro(TS& s, const QString& v)
{
    // An empty value is what writeTxMacros emits for an empty list; skipping it makes an empty
    // list read back as empty, not as one blank macro.
    if (!v.isEmpty())
        s.TxMacros.append(v);
    return true;
}
void writeTxMacros(const TS& s, const SettingsKeys::WriteOptions&, QStringList& out)
{
    for (const QString& record : std::as_const(s.TxMacros))
        out << MacroModule::recordForOneLine(record);
    // The key keeps one line with an empty value even when there are no macros.
    // SettingsDocument::ParameterExists knows this line and does not count it.
    if (s.TxMacros.isEmpty())
        out << QString();
}
void resetTxMacros(TS& s) { s.TxMacros.clear(); }

bool readWindowPosition(TS& s, const QString& v)
{
    const QStringList parts = v.split(u',');
    // Anything but four parts leaves the stored position unchanged, and false keeps the window
    // from being moved.
    if (parts.size() != 4)
        return false;
    // The order is left, top, width, height, the same as in writeWindowPosition, so
    // "10,20,800,600" reads back as it was written.
    s.WinPos.left = toInt(V::readInteger(parts.at(0)));
    s.WinPos.top = toInt(V::readInteger(parts.at(1)));
    s.WinPos.width = toInt(V::readInteger(parts.at(2)));
    s.WinPos.height = toInt(V::readInteger(parts.at(3)));
    return true;
}
// Reached through setDefaults. The row is kept on reset, so applying an empty text does not lose
// the position.
void resetWindowPosition(TS& s) { s.WinPos = {}; }
// Where the window is now; without a window, where the value says.
void writeWindowPosition(const TS& s, const SettingsKeys::WriteOptions& o, QStringList& out)
{
    const QRect g = o.windowGeometry ? *o.windowGeometry : QRect(s.WinPos.left, s.WinPos.top, s.WinPos.width, s.WinPos.height);
    out << QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// The default is asked for at the moment of the reset, because it is not a fixed value the table
// could hold.
void resetPort(TS& s) { s.PortName = SettingsNeighbours::defaultPortName(); }
// A longer name names no device; kept whole it would be drawn, looked up and compared on
// every tick.
bool readPort(TS& s, const QString& v)
{
    // Shorter names pass unchanged; a longer one is cut and not refused.
    s.PortName = v.left(SettingsKeys::kMaxPortNameLength);
    return true;
}

// This and the two constants below are set up during static initialisation and copied into the
// table when it is first used. The first call of settingsKeyTable therefore has to come after this
// file's initialisation.
const QString kToolbarDefault = QStringLiteral(
    "New,Open,Save,Separator,Connect,Disconnect,Separator,Options,Separator,Clear,ViewMenu,Separator,Help");
const QByteArray kCRLF("\r\n");
// Serves two rows with different field types: RXDataTimeStampSeparator takes the bytes,
// ChartTimeStampSeparator a string made from them.
const QByteArray kStampSeparator(" --> ");

// The order of the rows is the order of the lines in a written text and of the steps in a reset.
// Plain rows give key, form, field and default by position; the others name their members, which
// must follow the order of declaration in SettingKey. The default must have the field's own type,
// an int for an enumeration for instance, or the reset fails at run time. A repeatable row appends
// or updates with each line, so it needs a reset function that clears its list.
std::vector<SettingKey> buildTable()
{
    // Naming these once with the variant type fixes which alternative each holds, so a row's
    // default matches a bool, QString or QStringList field without spelling the type out.
    const SettingDefault off = false, on = true, empty = QString(), list = EmptyList{};
    return {
        {.key = "Port", .form = F::Text, .field = &TS::PortName, .written = W::UnlessPortExcluded, .read = readPort, .reset = resetPort},
        {.key = "BaudRate", .form = F::Custom, .field = &TS::BaudRate, .resetTo = 9600, .read = readBaudRate, .write = writeBaudRate, .effect = E::BaudRate},
        {.key = "DataBits", .form = F::Enumeration, .field = &TS::DataBits, .resetTo = 3, .converter = &C::DataBits},
        {.key = "Parity", .form = F::Enumeration, .field = &TS::Parity, .resetTo = 0, .converter = &C::Parity},
        {.key = "StopBits", .form = F::Enumeration, .field = &TS::StopBits, .resetTo = 0, .converter = &C::StopBits},
        {"FlowControlCTS", F::Boolean, &TS::FlowControlCTS, off},
        {"FlowControlDTR", F::Boolean, &TS::FlowControlDTR, off},
        {"FlowControlXON", F::Boolean, &TS::FlowControlXON, off},
        {"UseSoftwareSupportedFlowControl", F::Boolean, &TS::UseSoftwareSupportedFlowControl, on},
        {"BlockKeystrokesWhileFlowHalted", F::Boolean, &TS::BlockKeystrokesWhileFlowHalted, on},
        {"DTRDefaultState", F::Boolean, &TS::DTRDefaultState, on},
        {"RTSDefaultState", F::Boolean, &TS::RTSDefaultState, on},
        {"ConnectionTimeout", F::Integer, &TS::ConnectionTimeout, 3},
        {.key = "ViewerMode", .form = F::Enumeration, .field = &TS::ViewerMode, .resetTo = 0, .converter = &C::ViewerMode},
        {"WrapPlainText", F::Boolean, &TS::WrapPlainText, on},
        {.key = "TerminalMode", .form = F::Enumeration, .field = &TS::TerminalMode, .resetTo = 0, .converter = &C::TerminalMode},
        {"SaveTXHistory", F::Boolean, &TS::SaveTXHistory, on},
        {.key = "TXHistory", .form = F::TabList, .field = &TS::TXHistory, .resetTo = list, .written = W::WhenCondition, .read = readTXHistory, .condition = historyWritten, .effect = E::TXHistory, .keptOnReset = true},
        {.key = "EnterKeyEmulation", .form = F::Enumeration, .field = &TS::EnterKeyEmulation, .resetTo = 0, .converter = &C::EnterKeyEmulation},
        {"EnterKeyEmulationCustomSequence", F::HexBytes, &TS::EnterKeyEmulationCustomSequence, QByteArray("\x00\x1b", 2)},
        {.key = "NumPadEnterKeyEmulation", .form = F::Enumeration, .field = &TS::NumPadEnterKeyEmulation, .resetTo = 0, .converter = &C::EnterKeyEmulation},
        {"NumPadEnterKeyEmulationCustomSequence", F::HexBytes, &TS::NumPadEnterKeyEmulationCustomSequence, QByteArray("\x03")},
        {"EmulateSpecialKeys", F::Boolean, &TS::EmulateSpecialKeys, off},
        {.key = "UseKeywordFormatting", .form = F::Boolean, .field = &TS::UseKeywordFormatting, .resetTo = off, .keptOnReset = true},
        {.key = "KeywordFormat", .form = F::Custom, .written = W::PerEntry, .read = readKeywordFormat, .write = writeKeywordFormats, .reset = resetKeywordFormats, .repeatable = true},
        {"EnableBell", F::Boolean, &TS::EnableBell, off},
        {"FormatTABtext", F::Boolean, &TS::FormatTABtext, off},
        {"FormatTABtextColumnWidth", F::Integer, &TS::FormatTABtextColumnWidth, 8},
        {"ReplaceSpacesWithTAB", F::Boolean, &TS::ReplaceSpacesWithTAB, off},
        {"ReplaceSpacesWithTABthreshold", F::Integer, &TS::ReplaceSpacesWithTABthreshold, 2},
        {"EnableFormFeed", F::Boolean, &TS::EnableFormFeed, off},
        {.key = "EnableEOT", .form = F::Boolean, .field = &TS::EnableEOT, .resetTo = off, .olderNames = {{"EnableEndOfText"}}},
        {"EnableETX", F::Boolean, &TS::EnableETX, off},
        {"IgnoreLineFeed", F::Boolean, &TS::IgnoreLineFeed, off},
        {"CombineCR", F::Boolean, &TS::CombineCR, off},
        {"UseRealCR", F::Boolean, &TS::UseRealCR, off},
        {"HandleEscClear", F::Boolean, &TS::HandleEscClear, off},
        {"HandleEscHome", F::Boolean, &TS::HandleEscHome, off},
        {"HandleEscEnd", F::Boolean, &TS::HandleEscEnd, off},
        {"HandleANSIFormatting", F::Boolean, &TS::HandleANSIFormatting, off},
        {"ConvertESCD", F::Boolean, &TS::ConvertESCD, off},
        {"FilterASCIIescapeSequences", F::Boolean, &TS::FilterASCIIescapeSequences, off},
        {.key = "PlainTextEncoding", .form = F::Text, .field = &TS::PlainTextEncoding, .resetTo = QStringLiteral("SystemDefault"), .read = readPlainTextEncoding},
        {"LocalEcho", F::Boolean, &TS::LocalEcho, off},
        {"ReplaceTAB", F::Boolean, &TS::ReplaceTAB, off},
        {"TABSpaces", F::Integer, &TS::TABSpaces, 4},
        {"ConvertNonPrint", F::Boolean, &TS::ConvertNonPrint, on},
        {"RemoveHighBit", F::Boolean, &TS::RemoveHighBit, off},
        {.key = "EnableBackspace", .form = F::Boolean, .field = &TS::EnableBackspace, .resetTo = off, .keptOnReset = true},
        {"LoopbackRXData", F::Boolean, &TS::LoopbackRXData, off},
        {.key = "IgnoreFramingErrors", .form = F::Boolean, .field = &TS::IgnoreFramingErrors, .resetTo = on, .olderNames = {{"IgnoreRXSignalErrors", readIgnoreRXSignalErrors}}},
        {"IgnoreBreakCondition", F::Boolean, &TS::IgnoreBreakCondition, on},
        {.key = "RXBufferSize", .form = F::Integer, .field = &TS::RXBufferSize, .resetTo = 10000, .read = readRXBufferSize, .effect = E::RXBufferSize, .effectOnReset = true},
        {"DirectRXtoTextDisplay", F::Boolean, &TS::DirectRXtoTextDisplay, off},
        {"RXDataTimeStamp", F::Boolean, &TS::RXDataTimeStamp, off},
        {.key = "RXDataTimeStampFormat", .form = F::Enumeration, .field = &TS::RXDataTimeStampFormat, .resetTo = 0, .converter = &C::TimeStampFormat},
        {"RXDataTimeStampWaitForEOL", F::Boolean, &TS::RXDataTimeStampWaitForEOL, off},
        {"RXDataTimeStampSeparator", F::SpacedHex, &TS::RXDataTimeStampSeparator, kStampSeparator},
        {"RXDataTimeStampWaitForTerminationString", F::Boolean, &TS::RXDataTimeStampWaitForTerminationString, off},
        {"RXDataTimeStampTerminationString", F::HexBytes, &TS::RXDataTimeStampTerminationString, kCRLF},
        {"RXDataTimeStampRetainTerminationString", F::Boolean, &TS::RXDataTimeStampRetainTerminationString, off},
        {"PlayRXsound", F::Boolean, &TS::PlayRXsound, off},
        {"ForwardTerminals", F::TabList, &TS::ForwardTerminals, list},
        {"ForwardSources", F::TabList, &TS::ForwardSources, list},
        {"ForwardDestinations", F::TabList, &TS::ForwardDestinations, list},
        {"ForwardTimestamps", F::Boolean, &TS::ForwardTimestamps, off},
        {"OpenForwardPorts", F::Boolean, &TS::OpenForwardPorts, off},
        {.key = "CaptureFormat", .form = F::Enumeration, .field = &TS::CaptureFormat, .resetTo = 0, .converter = &C::CaptureFormat},
        {"CaptureFormatHexData", F::Boolean, &TS::CaptureFormatHexData, on},
        {"CaptureTimeStamp", F::Boolean, &TS::CaptureTimeStamp, off},
        {.key = "CaptureTimeStampFormat", .form = F::Enumeration, .field = &TS::CaptureTimeStampFormat, .resetTo = 0, .converter = &C::TimeStampFormat},
        {"CaptureWaitForTerminationString", F::Boolean, &TS::CaptureWaitForTerminationString, off},
        {"CaptureTerminationString", F::HexBytes, &TS::CaptureTerminationString, kCRLF},
        {"CaptureRetainTerminationString", F::Boolean, &TS::CaptureRetainTerminationString, off},
        {"CaptureLocalEcho", F::Boolean, &TS::CaptureLocalEcho, off},
        {"CaptureLabelRXTX", F::Boolean, &TS::CaptureLabelRXTX, off},
        {"CaptureFileStaysOpen", F::Boolean, &TS::CaptureFileStaysOpen, on},
        {"CaptureAutostart", F::Boolean, &TS::CaptureAutostart, off},
        {"CaptureAutoAppend", F::Boolean, &TS::CaptureAutoAppend, off},
        {"CaptureAutoFilename", F::Text, &TS::CaptureAutoFilename, empty},
        {.key = "CapturePath", .form = F::Text, .field = &TS::CapturePath, .read = readCapturePath, .reset = resetCapturePath},
        {"CaptureAskForFilename", F::Boolean, &TS::CaptureAskForFilename, off},
        {.key = "CaptureStartTriggerEnable", .form = F::Boolean, .field = &TS::CaptureStartTriggerEnable, .resetTo = off, .written = W::WhenCondition, .condition = startTriggerOn},
        {.key = "CaptureStartTrigger", .form = F::Text, .field = &TS::CaptureStartTrigger, .resetTo = QByteArray(), .written = W::WhenCondition, .condition = startTriggerOn},
        {.key = "CaptureStopTriggerEnable", .form = F::Boolean, .field = &TS::CaptureStopTriggerEnable, .resetTo = off, .written = W::WhenCondition, .condition = stopTriggerOn},
        {.key = "CaptureStopTrigger", .form = F::Text, .field = &TS::CaptureStopTrigger, .resetTo = QByteArray(), .written = W::WhenCondition, .condition = stopTriggerOn},
        {"TerminateSendString", F::Boolean, &TS::TerminateSendString, off},
        {"TerminationString", F::HexBytes, &TS::TerminationString, kCRLF},
        {"TXCharDelayEnabled", F::Boolean, &TS::TXCharDelayEnabled, off},
        {"TXCharDelay", F::Integer, &TS::TXCharDelay, 3000},
        {"TXLineDelayEnabled", F::Boolean, &TS::TXLineDelayEnabled, off},
        {"TXLineDelay", F::Integer, &TS::TXLineDelay, 3000},
        {"TXLineDelayChars", F::HexBytes, &TS::TXLineDelayChars, QByteArray("\n")},
        {"TXLineDelayMatchAllChars", F::Boolean, &TS::TXLineDelayMatchAllChars, off},
        {"TXPacketDelayEnabled", F::Boolean, &TS::TXPacketDelayEnabled, off},
        {"TXPacketDelay", F::Integer, &TS::TXPacketDelay, 3000},
        {"TXPacketSize", F::Integer, &TS::TXPacketSize, 256},
        {"WaitForRemoteEcho", F::Boolean, &TS::WaitForRemoteEcho, off},
        {"RemoteEchoTimeout", F::Integer, &TS::RemoteEchoTimeout, 1000000},
        {"XmitWaitEnable", F::Boolean, &TS::XmitWaitEnable, off},
        {"SendTextSoundEnable", F::Boolean, &TS::SendTextSoundEnable, off},
        {.key = "FileXferMode", .form = F::Enumeration, .field = &TS::FileXferMode, .resetTo = 0, .converter = &C::FileXferMode},
        {"AutoRunMacro", F::Text, &TS::AutoRunMacro, empty},
        {"AutoPrefixMacro", F::Text, &TS::AutoPrefixMacro, empty},
        {"AutoPostfixMacro", F::Text, &TS::AutoPostfixMacro, empty},
        {.key = "TextFont", .form = F::Text, .field = &TS::TextFont, .resetTo = QStringLiteral("Courier"), .read = readTextFont},
        {"TextFontSize", F::Integer, &TS::TextFontSize, 0},
        {"InputFontSize", F::Integer, &TS::InputFontSize, 0},
        {"TextFontColor", F::Colour, &TS::TextFontColor, QColor(0x00, 0x00, 0x00)},
        {"ColorizeLocalEcho", F::Boolean, &TS::ColorizeLocalEcho, off},
        {"LocalEchoColor", F::Colour, &TS::LocalEchoColor, QColor(0xAA, 0x33, 0x33)},
        {"CondenseLines", F::Boolean, &TS::CondenseLines, off},
        {"TextBackgroundColor", F::Colour, &TS::TextBackgroundColor, QColor(0xFF, 0xFF, 0xFF)},
        {.key = "HexFont", .form = F::Text, .field = &TS::HexFont, .resetTo = QStringLiteral("Courier"), .read = readHexFont},
        {"HexFontSize", F::Integer, &TS::HexFontSize, 0},
        {.key = "ShowToolbar", .form = F::Boolean, .field = &TS::ShowToolbar, .resetTo = on, .effect = E::ShowToolbar, .effectOnReset = true},
        {"ShowToolbarButtonLabels", F::Boolean, &TS::ShowToolbarButtonLabels, on},
        {"ToolbarConfig", F::Text, &TS::ToolbarConfig, kToolbarDefault},
        {"AutoConnect", F::Boolean, &TS::AutoConnect, off},
        {"SkipPortCheck", F::Boolean, &TS::SkipPortCheck, off},
        {"AutoDisconnect", F::Boolean, &TS::AutoDisconnect, off},
        {"AutoReconnect", F::Boolean, &TS::AutoReconnect, on},
        {"AutoReconnectDelay", F::Integer, &TS::AutoReconnectDelay, 100},
        {"UseConnectionErrorNotifications", F::Boolean, &TS::UseConnectionErrorNotifications, off},
        {"ErrorsLogToWindow", F::Boolean, &TS::ErrorsLogToWindow, off},
        {"ErrorsLogToCaptureFile", F::Boolean, &TS::ErrorsLogToCaptureFile, off},
        {.key = "RefreshInterval", .form = F::Integer, .field = &TS::RefreshInterval, .resetTo = 100,
         .olderNames = {{"ReduceRefreshRate", readReduceRefreshRate}, {"UseMaxRefreshRate", readUseMaxRefreshRate}},
         .effect = E::RefreshInterval, .effectOnReset = true},
        {"ShowConnectionTimer", F::Boolean, &TS::ShowConnectionTimer, on},
        {"ShowRxTxByteCounts", F::Boolean, &TS::ShowRxTxByteCounts, on},
        {"ResetStatisticsWhenPortOpens", F::Boolean, &TS::ResetStatisticsWhenPortOpens, on},
        {"ShowCaptureFileName", F::Boolean, &TS::ShowCaptureFileName, off},
        {"UnpauseOnSend", F::Boolean, &TS::UnpauseOnSend, off},
        {"ChartShowLegend", F::Boolean, &TS::ChartShowLegend, on},
        {.key = "ChartXAxisDataSource", .form = F::Enumeration, .field = &TS::ChartXAxisDataSource, .resetTo = 0, .converter = &C::ChartXAxisDataSource},
        {"ChartTitle", F::Text, &TS::ChartTitle, empty},
        {"ChartXAxisLabel", F::Text, &TS::ChartXAxisLabel, empty},
        {"ChartYAxisLabel", F::Text, &TS::ChartYAxisLabel, empty},
        {"ChartXAutoLimits", F::Boolean, &TS::ChartXAutoLimits, on},
        {"ChartYAutoLimits", F::Boolean, &TS::ChartYAutoLimits, on},
        {"ChartXLimitMin", F::Real, &TS::ChartXLimitMin, 0.0},
        {"ChartXLimitMax", F::Real, &TS::ChartXLimitMax, 10.0},
        {"ChartYLimitMin", F::Real, &TS::ChartYLimitMin, 0.0},
        {"ChartYLimitMax", F::Real, &TS::ChartYLimitMax, 10.0},
        {"ChartXDataColumn", F::Integer, &TS::ChartXDataColumn, 1},
        {.key = "ChartTimeReference", .form = F::Enumeration, .field = &TS::ChartTimeReference, .resetTo = 0, .converter = &C::TimeReference},
        {"ChartXAxisScaleRatio", F::Real, &TS::ChartXAxisScaleRatio, 1.0},
        {"ChartTimeStampSeparator", F::SpacedHex, &TS::ChartTimeStampSeparator, QString::fromLatin1(kStampSeparator)},
        {"ChartRestrictNoOfDatapoints", F::Boolean, &TS::ChartRestrictNoOfDatapoints, off},
        {"ChartNoOfDatapoints", F::Integer, &TS::ChartNoOfDatapoints, 1},
        {.key = "ChartTraceProperties", .form = F::Custom, .written = W::PerEntry, .read = readTraceProperties, .write = writeTraceProperties, .reset = resetTraceProperties, .repeatable = true, .keptOnReset = true},
        {.key = "TxMacro", .form = F::Custom, .read = readTxMacro, .write = writeTxMacros, .reset = resetTxMacros, .repeatable = true},
        {"KeepOnTop", F::Boolean, &TS::KeepOnTop, off},
        {"PreventWindowClosure", F::Boolean, &TS::PreventWindowClosure, off},
        {.key = "WindowPosition", .form = F::Custom, .written = W::UnlessWindowPosExcluded, .read = readWindowPosition, .write = writeWindowPosition, .reset = resetWindowPosition, .effect = E::WindowPosition, .keptOnReset = true},
    };
}

// ---- reading and writing by value form ----

template <class T>
auto memberOf(const SettingField& f) -> T TS::*
{
    // std::get throws std::bad_variant_access when the row's field is of another type than the
    // form asks for. A mistake in a row therefore shows when that row is first written, read or
    // reset, not when it is compiled.
    return std::get<T TS::*>(f);
}

// Formats a row that has no writer of its own. It must stay the counterpart of setFromText: what
// is written here has to be understood there.
QString valueText(const SettingKey& k, const TS& w)
{
    switch (k.form) {
    case F::Boolean:
        return C::boolToText(w.*memberOf<bool>(k.field));
    case F::Integer:
        return QString::number(w.*memberOf<int>(k.field));
    case F::Real:
        return V::realToText(w.*memberOf<double>(k.field));
    case F::Colour:
        return V::colourToText(w.*memberOf<QColor>(k.field));
    case F::Enumeration:
        return k.converter->toText(w.*memberOf<int>(k.field));
    case F::HexBytes:
        return V::bytesToHex(w.*memberOf<QByteArray>(k.field));
    case F::SpacedHex:
        // The field may be a string or bytes. A string goes out as one Latin-1 byte per character,
        // so " --> " has five bytes either way.
        if (std::holds_alternative<QString TS::*>(k.field))
            return V::bytesToHex((w.*memberOf<QString>(k.field)).toLatin1());
        return V::bytesToHex(w.*memberOf<QByteArray>(k.field));
    case F::Text:
        // Trigger texts are stored as bytes and shown as UTF-8; setFromText converts them back the
        // same way.
        if (std::holds_alternative<QByteArray TS::*>(k.field))
            return V::withoutBreaks(QString::fromUtf8(w.*memberOf<QByteArray>(k.field)));
        return V::withoutBreaks(w.*memberOf<QString>(k.field));
    case F::TabList: {
        QStringList entries = w.*memberOf<QStringList>(k.field);
        // Each entry is cleaned of line breaks in a copy, so the settings keep theirs. The TAB
        // between entries is what tabList splits on.
        for (QString& e : entries)
            e = V::withoutBreaks(e);
        return entries.join(u'\t');
    }
    // Custom rows bring their own writer, which linesOf prefers, so this case only completes the
    // switch.
    case F::Custom:
        break;
    }
    return QString();
}

// Converts a value by the row's form, for names that have no custom reader. No form reports an
// error: unreadable text turns into whatever its converter gives for it.
void setFromText(const SettingKey& k, TS& w, const QString& v)
{
    switch (k.form) {
    case F::Boolean:
        w.*memberOf<bool>(k.field) = C::textToBool(v);
        break;
    // The bound is looked up under the row's current name, so a value given under an older
    // spelling is limited in the same way.
    case F::Integer:
        // As read, but what sizes memory or time no further than its row of the bounds table.
        w.*memberOf<int>(k.field) = SettingBounds::stored(QLatin1StringView(k.key), V::readInteger(v));
        break;
    case F::Real:
        w.*memberOf<double>(k.field) = V::readNumber(v);
        break;
    case F::Colour:
        w.*memberOf<QColor>(k.field) = V::colourFromNumber(quint64(V::readInteger(v)));
        break;
    case F::Enumeration:
        // An unknown word gives the converter's value for unknown texts, which is neither the
        // previous setting nor necessarily the row's default.
        w.*memberOf<int>(k.field) = k.converter->fromText(v);
        break;
    case F::HexBytes:
        w.*memberOf<QByteArray>(k.field) = V::hexToBytes(v);
        break;
    // QByteArray::fromHex skips characters that are not hex digits, so both "0D 0A" and "0D0A"
    // read as two bytes.
    case F::SpacedHex:
        if (std::holds_alternative<QString TS::*>(k.field))
            w.*memberOf<QString>(k.field) = QString::fromLatin1(QByteArray::fromHex(v.toLatin1()));
        else
            w.*memberOf<QByteArray>(k.field) = QByteArray::fromHex(v.toLatin1());
        break;
    case F::Text:
        if (std::holds_alternative<QByteArray TS::*>(k.field))
            w.*memberOf<QByteArray>(k.field) = v.toUtf8();
        else
            w.*memberOf<QString>(k.field) = v;
        break;
    case F::TabList:
        w.*memberOf<QStringList>(k.field) = tabList(v);
        break;
    // Nothing to convert: apply has called the row's own reader before it would come here.
    case F::Custom:
        break;
    }
}

// Puts a row's default into its field, with one overload for each kind of default. The overload is
// chosen by the type of the default, not by the form, so the BaudRate row with its int default
// works although its form is Custom.
struct ResetVisitor {
    const SettingKey& k;
    TS& w;
    // Marks a row whose default comes from its reset function; there is no value to store.
    void operator()(ResetByFunction) const {}
    void operator()(bool b) const { w.*memberOf<bool>(k.field) = b; }
    void operator()(int i) const { w.*memberOf<int>(k.field) = i; }
    void operator()(double d) const { w.*memberOf<double>(k.field) = d; }
    void operator()(const QString& s) const { w.*memberOf<QString>(k.field) = s; }
    void operator()(const QByteArray& b) const { w.*memberOf<QByteArray>(k.field) = b; }
    void operator()(const QColor& c) const { w.*memberOf<QColor>(k.field) = c; }
    void operator()(EmptyList) const { (w.*memberOf<QStringList>(k.field)).clear(); }
};

// A reset function takes precedence over the value in the row. Rows use one where the default
// depends on the machine, as for the port and the capture path, or where a list must be cleared.
void putDefault(const SettingKey& k, TS& s)
{
    if (k.reset)
        k.reset(s);
    else
        std::visit(ResetVisitor{k, s}, k.resetTo);
}

}  // namespace

bool SettingKey::matches(const QString& k) const
{
    return k.compare(QLatin1StringView(key), Qt::CaseInsensitive) == 0;
}

// Finds the reader for the name as it stood in the text. "ReduceRefreshRate" gets its own reader,
// while "EnableEndOfText" has none and falls back to that of its row, here also none. A null
// result therefore means reading by form, and it does not tell a plain row from a foreign name;
// use find for that.
SettingKey::Reader SettingKey::readerFor(const QString& k) const
{
    if (matches(k))
        return read;
    for (const OlderName& o : olderNames) {
        if (k.compare(QLatin1StringView(o.name), Qt::CaseInsensitive) == 0)
            return o.read ? o.read : read;
    }
    return nullptr;
}

const std::vector<SettingKey>& settingsKeyTable()
{
    // Built on the first call and not changed afterwards, so pointers to rows, such as those in
    // Line, stay valid while the program runs.
    static const std::vector<SettingKey> table = buildTable();
    return table;
}

namespace SettingsKeys {

// Gives the lines for one setting, possibly none. The exclusions and conditions are settled first,
// so a row's writer is not called for a setting that is left out.
QStringList linesOf(const SettingKey& k, const TerminalSettings& s, const WriteOptions& options)
{
    switch (k.written) {
    case W::UnlessPortExcluded:
        if (options.excludePort)
            return {};
        break;
    case W::UnlessWindowPosExcluded:
        if (options.excludeWindowPos)
            return {};
        break;
    case W::WhenCondition:
        // The condition is called without a test, so a row marked WhenCondition must supply one.
        if (!k.condition(s))
            return {};
        break;
    // Rows written per entry need no check here, because their writer adds nothing for an empty
    // list.
    case W::Always:
    case W::PerEntry:
        break;
    }
    // A writer may add no value, one or several, and each becomes a line of its own under the
    // row's name. This is how three keyword rules turn into three KeywordFormat lines.
    QStringList values;
    if (k.write)
        k.write(s, options, values);
    else
        values << valueText(k, s);
    QStringList lines;
    for (const QString& v : std::as_const(values))
        lines << SettingsText::line(k.name(), v);
    return lines;
}

// Lines follow table order, so equal settings and options give texts with their keys in the same
// order.
QString text(const TerminalSettings& s, const WriteOptions& options)
{
    QStringList lines;
    for (const SettingKey& k : settingsKeyTable())
        lines += linesOf(k, s, options);
    return SettingsText::join(lines);
}

// Stores one value and returns whether the row's effect is due. The name must be passed as it
// stood in the text, since an older spelling can have a reader of its own.
bool apply(const SettingKey& k, TerminalSettings& s, const QString& key, const QString& value)
{
    if (const SettingKey::Reader custom = k.readerFor(key))
        return custom(s, value);
    // Without a custom reader the value counts as taken, so the effect is due even if the text
    // could not be read as intended.
    setFromText(k, s, value);
    return true;
}

bool reset(const SettingKey& k, TerminalSettings& s)
{
    // Rows such as the history, the trace properties and the window position survive an empty
    // settings text. False also tells the caller that there is no effect to run.
    if (k.keptOnReset)
        return false;
    putDefault(k, s);
    // Not every row with an effect has it on reset: the baud rate returns to 9600 without the
    // window being told, while the toolbar, the receive buffer and the refresh interval do report
    // theirs.
    return k.effectOnReset;
}

// Unlike a reset, this also fills the rows marked keptOnReset, so a new value starts with every
// row at its default. No effects are reported.
void setDefaults(TerminalSettings& s)
{
    for (const SettingKey& k : settingsKeyTable())
        putDefault(k, s);
}

// Looks a name up among current and older spellings, ignoring letter case, and returns null for an
// unknown one. The reader is optional; it is set only when the name is found, and may then be null
// for a row that is read by its form.
const SettingKey* find(const QString& key, SettingKey::Reader* reader)
{
    for (const SettingKey& k : settingsKeyTable()) {
        if (k.matches(key)) {
            if (reader)
                *reader = k.read;
            return &k;
        }
        for (const SettingKey::OlderName& o : k.olderNames) {
            if (key.compare(QLatin1StringView(o.name), Qt::CaseInsensitive) == 0) {
                if (reader)
                    *reader = o.read ? o.read : k.read;
                return &k;
            }
        }
    }
    return nullptr;
}

// Works in three passes: match the lines to rows, mark the superseded ones from the end, and
// collect the rest in their order. From Parity=N, DataBits=8, Parity=E the result is DataBits=8,
// Parity=E: the last line of a name counts, at its own place in the text.
std::vector<Line> linesToApply(const QString& text)
{
    std::vector<Line> entries;
    for (const QString& line : SettingsText::lines(text)) {
        auto kv = SettingsText::parseLine(line);
        // Lines that do not parse and names no row knows are dropped without a message, so a text
        // with foreign keys can still be applied.
        if (!kv)
            continue;
        if (const SettingKey* k = find(kv->key))
            entries.push_back({k, std::move(kv->key), std::move(kv->value)});
    }
    QSet<QString> later;
    std::vector<bool> superseded(entries.size(), false);
    // Going backwards makes the first sighting of a name its last line in the text. Testing before
    // decrementing keeps the unsigned index from wrapping, also when there are no entries.
    for (std::size_t i = entries.size(); i-- > 0;) {
        // Each line of a repeatable key adds to a list or addresses one entry of it, so none
        // replaces another.
        if (entries[i].key->repeatable)
            continue;
        // The name as written is compared, not the row. An older and a newer spelling therefore
        // both stay, which matters for IgnoreRXSignalErrors: it also sets IgnoreBreakCondition,
        // and a later IgnoreFramingErrors line must not cancel that.
        const QString name = entries[i].name.toLower();
        if (later.contains(name))
            superseded[i] = true;
        else
            later.insert(name);
    }
    std::vector<Line> kept;
    kept.reserve(entries.size());
    // The strings are moved out, so entries must not be read after this loop.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!superseded[i])
            kept.push_back(std::move(entries[i]));
    return kept;
}

// Applies a text to a bare settings value. It takes the same path as
// SettingsDocument::ApplySettings but ignores the returned flags, so no window follows, and a
// receive buffer size is stored as read without being tried on a buffer.
void applyText(TerminalSettings& s, const QString& text)
{
    // Only a wholly empty text means a reset. A text without any known key changes nothing.
    if (text.isEmpty()) {
        for (const SettingKey& k : settingsKeyTable())
            reset(k, s);
        return;
    }
    for (const Line& line : linesToApply(text))
        apply(*line.key, s, line.name, line.value);
}

}  // namespace SettingsKeys
