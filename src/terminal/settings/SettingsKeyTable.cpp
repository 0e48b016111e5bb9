#include "terminal/settings/SettingsKeyTable.h"

#include "chart/TraceProperySet.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsText.h"
#include "formats/SettingBounds.h"
#include "formats/SettingsValues.h"
#include "terminal/transmit/KeywordFormatSet.h"
#include "terminal/transmit/MacroModule.h"
#include "terminal/window/winTerm.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

namespace C = SettingConverters;
namespace V = SettingsValues;

using F = SettingForm;
using W = SettingWritten;

namespace {

int toInt(qint64 v) { return int(qBound(qint64(INT_MIN), v, qint64(INT_MAX))); }

// A TAB list; the empty value is the empty list, so an empty list reads back empty.
QStringList tabList(const QString& value)
{
    return value.isEmpty() ? QStringList() : value.split(u'\t');
}

// ---- custom readers, writers and resets ----

void readBaudRate(winTerm& w, const QString& v) { w.BaudRate = w.c_BaudRate_str2val(v); }
void writeBaudRate(winTerm& w, QStringList& out) { out << w.c_BaudRate_val2str(w.BaudRate); }

void readTXHistory(winTerm& w, const QString& v)
{
    w.TXHistory = tabList(v);
    // The window keeps no more lines than it would remember itself.
    const qsizetype kept = qMax(0, w.MaxTXHistorySize) + 1;
    if (w.TXHistory.size() > kept)
        w.TXHistory.resize(kept);
    w.TXHistoryIndex = -1;
}
bool historyWritten(const winTerm& w) { return w.SaveTXHistory && !w.TXHistory.isEmpty(); }

void readKeywordFormat(winTerm& w, const QString& v)
{
    // A rule with an unreadable colour is left out; the rest of the text still applies.
    try {
        w.KeywordFormats.append(std::make_shared<KeywordFormatSet>(v));
    } catch (const std::invalid_argument&) {
    }
}
void writeKeywordFormats(winTerm& w, QStringList& out)
{
    for (const auto& rule : std::as_const(w.KeywordFormats)) {
        if (rule)
            out << V::withoutBreaks(rule->ToString());
    }
}
void resetKeywordFormats(winTerm& w) { w.KeywordFormats.clear(); }

void readPlainTextEncoding(winTerm& w, const QString& v)
{
    if (v == u"Default")
        w.PlainTextEncoding = QStringLiteral("SystemDefault");
    else if (v == u"UTF-8")
        w.PlainTextEncoding = QStringLiteral("UTF8");
    else
        w.PlainTextEncoding = v;
}

void readIgnoreRXSignalErrors(winTerm& w, const QString& v)
{
    const bool b = C::textToBool(v);
    w.IgnoreRXSignalErrors = b;
    w.IgnoreFramingErrors = b;
    w.IgnoreBreakCondition = b;
}

// The buffer is resized first and the setting read back from it, so the two always agree.
// A size the process cannot have keeps the old capacity, with the out-of-memory warning.
void setRXBufferSize(winTerm& w, qint64 wanted)
{
    if (!w.RXBuffer)
        w.RXBuffer = std::make_unique<CircularStringBuffer>(1);
    const qint64 size = qMax<qint64>(1, wanted);
    if (size > SettingsKeys::kMaxRXBufferSize || !w.RXBuffer->setCapacity(size)) {
        SettingsNeighbours::errorMessage(
            QStringLiteral("Quillmar - Warning"), QStringLiteral("Out of Memory."),
            QStringLiteral("The buffer size could not be set to the selected value as it exceeds the amount of memory "
                           "available. The buffer size will remain unchanged."),
            nullptr, false, 2);
    }
    w.RXBufferSize = toInt(w.RXBuffer->capacity());
}
void readRXBufferSize(winTerm& w, const QString& v) { setRXBufferSize(w, V::readInteger(v)); }
void resetRXBufferSize(winTerm& w) { setRXBufferSize(w, 10000); }

void readCapturePath(winTerm& w, const QString& v)
{
    if (!v.isEmpty() && QFileInfo::exists(v))
        w.CapturePath = QDir::toNativeSeparators(v);
}
// The program's own folder is not writable here; captures go to the documents folder.
void resetCapturePath(winTerm& w)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    w.CapturePath = QDir::toNativeSeparators(QDir(docs).absolutePath());
}

bool startTriggerOn(const winTerm& w) { return w.CaptureStartTriggerEnable; }
bool stopTriggerOn(const winTerm& w) { return w.CaptureStopTriggerEnable; }

void readTextFont(winTerm& w, const QString& v)
{
    if (SettingsNeighbours::fontAvailable(v))
        w.TextFont = v;
}
void readHexFont(winTerm& w, const QString& v)
{
    if (SettingsNeighbours::fontAvailable(v))
        w.HexFont = v;
}

void readShowToolbar(winTerm& w, const QString& v) { w.ShowToolbar(C::textToBool(v)); }
void writeShowToolbar(winTerm& w, QStringList& out) { out << C::boolToText(w.ShowToolbar()); }
void resetShowToolbar(winTerm& w) { w.ShowToolbar(true); }

void readRefreshInterval(winTerm& w, const QString& v)
{
    w.RefreshInterval(SettingBounds::clampInt("RefreshInterval", V::readInteger(v)));
}
void writeRefreshInterval(winTerm& w, QStringList& out) { out << QString::number(w.RefreshInterval()); }
void resetRefreshInterval(winTerm& w) { w.RefreshInterval(100); }
void readReduceRefreshRate(winTerm& w, const QString& v)
{
    if (C::textToBool(v))
        w.RefreshInterval(1000);
}
void readUseMaxRefreshRate(winTerm& w, const QString& v)
{
    if (C::textToBool(v))
        w.RefreshInterval(1);
}

void readTraceProperties(winTerm& w, const QString& v)
{
    const qsizetype colon = v.indexOf(u':');
    if (colon < 0)
        return;
    const qint64 index = V::readInteger(v.left(colon).trimmed());
    // A huge index would make the list grow without bound.
    if (index < 0 || index > SettingsKeys::kMaxTraceIndex)
        return;
    while (w.TraceProperties.size() <= index)
        w.TraceProperties.append(std::make_shared<TraceProperySet>(int(w.TraceProperties.size())));
    auto& entry = w.TraceProperties[qsizetype(index)];
    if (!entry)
        entry = std::make_shared<TraceProperySet>(int(index));
    try {
        entry->FromString(v.mid(colon + 1).trimmed());
    } catch (const std::invalid_argument&) {
    }
}
void writeTraceProperties(winTerm& w, QStringList& out)
{
    for (qsizetype i = 0; i < w.TraceProperties.size(); ++i) {
        const auto& t = w.TraceProperties.at(i);
        out << QString::number(i) + u':' + V::withoutBreaks(t ? t->ToString() : TraceProperySet(int(i)).ToString());
    }
}

void readTxMacro(winTerm& w, const QString& v)
{
    if (!v.isEmpty())
        w.TxMacros.append(v);
}
void writeTxMacros(winTerm& w, QStringList& out)
{
    for (const QString& record : std::as_const(w.TxMacros))
        out << MacroModule::recordForOneLine(record);
    if (w.TxMacros.isEmpty())
        out << QString();
}
void resetTxMacros(winTerm& w) { w.TxMacros.clear(); }

void readWindowPosition(winTerm& w, const QString& v)
{
    const QStringList parts = v.split(u',');
    if (parts.size() != 4)
        return;
    w.WinPos.left = toInt(V::readInteger(parts.at(0)));
    w.WinPos.top = toInt(V::readInteger(parts.at(1)));
    w.WinPos.width = toInt(V::readInteger(parts.at(2)));
    w.WinPos.height = toInt(V::readInteger(parts.at(3)));
    w.applyWindowPosition();
}
void writeWindowPosition(winTerm& w, QStringList& out)
{
    const QRect g = w.geometry();
    out << QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

void resetPort(winTerm& w) { w.PortName = SettingsNeighbours::defaultPortName(); }
// A longer name names no device; kept whole it would be drawn, looked up and compared on
// every tick.
void readPort(winTerm& w, const QString& v) { w.PortName = v.left(SettingsKeys::kMaxPortNameLength); }

const QString kToolbarDefault = QStringLiteral(
    "New,Open,Save,Separator,Connect,Disconnect,Separator,Options,Separator,Clear,ViewMenu,Separator,Help");
const QByteArray kCRLF("\r\n");
const QByteArray kStampSeparator(" --> ");

std::vector<SettingKey> buildTable()
{
    const SettingDefault off = false, on = true, empty = QString(), list = EmptyList{};
    return {
        {.key = "Port", .form = F::Text, .field = &winTerm::PortName, .written = W::UnlessPortExcluded, .read = readPort, .reset = resetPort},
        {.key = "BaudRate", .form = F::Custom, .field = &winTerm::BaudRate, .resetTo = 9600, .read = readBaudRate, .write = writeBaudRate},
        {.key = "DataBits", .form = F::Enumeration, .field = &winTerm::DataBits, .resetTo = 3, .converter = &C::DataBits},
        {.key = "Parity", .form = F::Enumeration, .field = &winTerm::Parity, .resetTo = 0, .converter = &C::Parity},
        {.key = "StopBits", .form = F::Enumeration, .field = &winTerm::StopBits, .resetTo = 0, .converter = &C::StopBits},
        {"FlowControlCTS", F::Boolean, &winTerm::FlowControlCTS, off},
        {"FlowControlDTR", F::Boolean, &winTerm::FlowControlDTR, off},
        {"FlowControlXON", F::Boolean, &winTerm::FlowControlXON, off},
        {"UseSoftwareSupportedFlowControl", F::Boolean, &winTerm::UseSoftwareSupportedFlowControl, on},
        {"BlockKeystrokesWhileFlowHalted", F::Boolean, &winTerm::BlockKeystrokesWhileFlowHalted, on},
        {"DTRDefaultState", F::Boolean, &winTerm::DTRDefaultState, on},
        {"RTSDefaultState", F::Boolean, &winTerm::RTSDefaultState, on},
        {"ConnectionTimeout", F::Integer, &winTerm::ConnectionTimeout, 3},
        {.key = "ViewerMode", .form = F::Enumeration, .field = &winTerm::ViewerMode, .resetTo = 0, .converter = &C::ViewerMode},
        {"WrapPlainText", F::Boolean, &winTerm::WrapPlainText, on},
        {.key = "TerminalMode", .form = F::Enumeration, .field = &winTerm::TerminalMode, .resetTo = 0, .converter = &C::TerminalMode},
        {"SaveTXHistory", F::Boolean, &winTerm::SaveTXHistory, on},
        {.key = "TXHistory", .form = F::TabList, .field = &winTerm::TXHistory, .written = W::WhenCondition, .read = readTXHistory, .condition = historyWritten},
        {.key = "EnterKeyEmulation", .form = F::Enumeration, .field = &winTerm::EnterKeyEmulation, .resetTo = 0, .converter = &C::EnterKeyEmulation},
        {"EnterKeyEmulationCustomSequence", F::HexBytes, &winTerm::EnterKeyEmulationCustomSequence, QByteArray("\x00\x1b", 2)},
        {.key = "NumPadEnterKeyEmulation", .form = F::Enumeration, .field = &winTerm::NumPadEnterKeyEmulation, .resetTo = 0, .converter = &C::EnterKeyEmulation},
        {"NumPadEnterKeyEmulationCustomSequence", F::HexBytes, &winTerm::NumPadEnterKeyEmulationCustomSequence, QByteArray("\x03")},
        {"EmulateSpecialKeys", F::Boolean, &winTerm::EmulateSpecialKeys, off},
        {"UseKeywordFormatting", F::Boolean, &winTerm::UseKeywordFormatting},
        {.key = "KeywordFormat", .form = F::Custom, .written = W::PerEntry, .read = readKeywordFormat, .write = writeKeywordFormats, .reset = resetKeywordFormats, .repeatable = true},
        {"EnableBell", F::Boolean, &winTerm::EnableBell, off},
        {"FormatTABtext", F::Boolean, &winTerm::FormatTABtext, off},
        {"FormatTABtextColumnWidth", F::Integer, &winTerm::FormatTABtextColumnWidth, 8},
        {"ReplaceSpacesWithTAB", F::Boolean, &winTerm::ReplaceSpacesWithTAB, off},
        {"ReplaceSpacesWithTABthreshold", F::Integer, &winTerm::ReplaceSpacesWithTABthreshold, 2},
        {"EnableFormFeed", F::Boolean, &winTerm::EnableFormFeed, off},
        {.key = "EnableEOT", .form = F::Boolean, .field = &winTerm::EnableEOT, .resetTo = off, .olderNames = {{"EnableEndOfText"}}},
        {"EnableETX", F::Boolean, &winTerm::EnableETX, off},
        {"IgnoreLineFeed", F::Boolean, &winTerm::IgnoreLineFeed, off},
        {"CombineCR", F::Boolean, &winTerm::CombineCR, off},
        {"UseRealCR", F::Boolean, &winTerm::UseRealCR, off},
        {"HandleEscClear", F::Boolean, &winTerm::HandleEscClear, off},
        {"HandleEscHome", F::Boolean, &winTerm::HandleEscHome, off},
        {"HandleEscEnd", F::Boolean, &winTerm::HandleEscEnd, off},
        {"HandleANSIFormatting", F::Boolean, &winTerm::HandleANSIFormatting, off},
        {"ConvertESCD", F::Boolean, &winTerm::ConvertESCD, off},
        {"FilterASCIIescapeSequences", F::Boolean, &winTerm::FilterASCIIescapeSequences, off},
        {.key = "PlainTextEncoding", .form = F::Text, .field = &winTerm::PlainTextEncoding, .resetTo = QStringLiteral("SystemDefault"), .read = readPlainTextEncoding},
        {"LocalEcho", F::Boolean, &winTerm::LocalEcho, off},
        {"ReplaceTAB", F::Boolean, &winTerm::ReplaceTAB, off},
        {"TABSpaces", F::Integer, &winTerm::TABSpaces, 4},
        {"ConvertNonPrint", F::Boolean, &winTerm::ConvertNonPrint, on},
        {"RemoveHighBit", F::Boolean, &winTerm::RemoveHighBit, off},
        {"EnableBackspace", F::Boolean, &winTerm::EnableBackspace},
        {"LoopbackRXData", F::Boolean, &winTerm::LoopbackRXData, off},
        {.key = "IgnoreFramingErrors", .form = F::Boolean, .field = &winTerm::IgnoreFramingErrors, .resetTo = on, .olderNames = {{"IgnoreRXSignalErrors", readIgnoreRXSignalErrors}}},
        {"IgnoreBreakCondition", F::Boolean, &winTerm::IgnoreBreakCondition, on},
        {.key = "RXBufferSize", .form = F::Integer, .field = &winTerm::RXBufferSize, .read = readRXBufferSize, .reset = resetRXBufferSize},
        {"DirectRXtoTextDisplay", F::Boolean, &winTerm::DirectRXtoTextDisplay, off},
        {"RXDataTimeStamp", F::Boolean, &winTerm::RXDataTimeStamp, off},
        {.key = "RXDataTimeStampFormat", .form = F::Enumeration, .field = &winTerm::RXDataTimeStampFormat, .resetTo = 0, .converter = &C::TimeStampFormat},
        {"RXDataTimeStampWaitForEOL", F::Boolean, &winTerm::RXDataTimeStampWaitForEOL, off},
        {"RXDataTimeStampSeparator", F::SpacedHex, &winTerm::RXDataTimeStampSeparator, kStampSeparator},
        {"RXDataTimeStampWaitForTerminationString", F::Boolean, &winTerm::RXDataTimeStampWaitForTerminationString, off},
        {"RXDataTimeStampTerminationString", F::HexBytes, &winTerm::RXDataTimeStampTerminationString, kCRLF},
        {"RXDataTimeStampRetainTerminationString", F::Boolean, &winTerm::RXDataTimeStampRetainTerminationString, off},
        {"PlayRXsound", F::Boolean, &winTerm::PlayRXsound, off},
        {"ForwardTerminals", F::TabList, &winTerm::ForwardTerminals, list},
        {"ForwardSources", F::TabList, &winTerm::ForwardSources, list},
        {"ForwardDestinations", F::TabList, &winTerm::ForwardDestinations, list},
        {"ForwardTimestamps", F::Boolean, &winTerm::ForwardTimestamps, off},
        {"OpenForwardPorts", F::Boolean, &winTerm::OpenForwardPorts, off},
        {.key = "CaptureFormat", .form = F::Enumeration, .field = &winTerm::CaptureFormat, .resetTo = 0, .converter = &C::CaptureFormat},
        {"CaptureFormatHexData", F::Boolean, &winTerm::CaptureFormatHexData, on},
        {"CaptureTimeStamp", F::Boolean, &winTerm::CaptureTimeStamp, off},
        {.key = "CaptureTimeStampFormat", .form = F::Enumeration, .field = &winTerm::CaptureTimeStampFormat, .resetTo = 0, .converter = &C::TimeStampFormat},
        {"CaptureWaitForTerminationString", F::Boolean, &winTerm::CaptureWaitForTerminationString, off},
        {"CaptureTerminationString", F::HexBytes, &winTerm::CaptureTerminationString, kCRLF},
        {"CaptureRetainTerminationString", F::Boolean, &winTerm::CaptureRetainTerminationString, off},
        {"CaptureLocalEcho", F::Boolean, &winTerm::CaptureLocalEcho, off},
        {"CaptureLabelRXTX", F::Boolean, &winTerm::CaptureLabelRXTX, off},
        {"CaptureFileStaysOpen", F::Boolean, &winTerm::CaptureFileStaysOpen, on},
        {"CaptureAutostart", F::Boolean, &winTerm::CaptureAutostart, off},
        {"CaptureAutoAppend", F::Boolean, &winTerm::CaptureAutoAppend, off},
        {"CaptureAutoFilename", F::Text, &winTerm::CaptureAutoFilename, empty},
        {.key = "CapturePath", .form = F::Text, .field = &winTerm::CapturePath, .read = readCapturePath, .reset = resetCapturePath},
        {"CaptureAskForFilename", F::Boolean, &winTerm::CaptureAskForFilename, off},
        {.key = "CaptureStartTriggerEnable", .form = F::Boolean, .field = &winTerm::CaptureStartTriggerEnable, .resetTo = off, .written = W::WhenCondition, .condition = startTriggerOn},
        {.key = "CaptureStartTrigger", .form = F::Text, .field = &winTerm::CaptureStartTrigger, .resetTo = QByteArray(), .written = W::WhenCondition, .condition = startTriggerOn},
        {.key = "CaptureStopTriggerEnable", .form = F::Boolean, .field = &winTerm::CaptureStopTriggerEnable, .resetTo = off, .written = W::WhenCondition, .condition = stopTriggerOn},
        {.key = "CaptureStopTrigger", .form = F::Text, .field = &winTerm::CaptureStopTrigger, .resetTo = QByteArray(), .written = W::WhenCondition, .condition = stopTriggerOn},
        {"TerminateSendString", F::Boolean, &winTerm::TerminateSendString, off},
        {"TerminationString", F::HexBytes, &winTerm::TerminationString, kCRLF},
        {"TXCharDelayEnabled", F::Boolean, &winTerm::TXCharDelayEnabled, off},
        {"TXCharDelay", F::Integer, &winTerm::TXCharDelay, 3000},
        {"TXLineDelayEnabled", F::Boolean, &winTerm::TXLineDelayEnabled, off},
        {"TXLineDelay", F::Integer, &winTerm::TXLineDelay, 3000},
        {"TXLineDelayChars", F::HexBytes, &winTerm::TXLineDelayChars, QByteArray("\n")},
        {"TXLineDelayMatchAllChars", F::Boolean, &winTerm::TXLineDelayMatchAllChars, off},
        {"TXPacketDelayEnabled", F::Boolean, &winTerm::TXPacketDelayEnabled, off},
        {"TXPacketDelay", F::Integer, &winTerm::TXPacketDelay, 3000},
        {"TXPacketSize", F::Integer, &winTerm::TXPacketSize, 256},
        {"WaitForRemoteEcho", F::Boolean, &winTerm::WaitForRemoteEcho, off},
        {"RemoteEchoTimeout", F::Integer, &winTerm::RemoteEchoTimeout, 1000000},
        {"XmitWaitEnable", F::Boolean, &winTerm::XmitWaitEnable, off},
        {"SendTextSoundEnable", F::Boolean, &winTerm::SendTextSoundEnable, off},
        {.key = "FileXferMode", .form = F::Enumeration, .field = &winTerm::FileXferMode, .resetTo = 0, .converter = &C::FileXferMode},
        {"AutoRunMacro", F::Text, &winTerm::AutoRunMacro, empty},
        {"AutoPrefixMacro", F::Text, &winTerm::AutoPrefixMacro, empty},
        {"AutoPostfixMacro", F::Text, &winTerm::AutoPostfixMacro, empty},
        {.key = "TextFont", .form = F::Text, .field = &winTerm::TextFont, .resetTo = QStringLiteral("Courier"), .read = readTextFont},
        {"TextFontSize", F::Integer, &winTerm::TextFontSize, 0},
        {"InputFontSize", F::Integer, &winTerm::InputFontSize, 0},
        {"TextFontColor", F::Colour, &winTerm::TextFontColor, QColor(0x00, 0x00, 0x00)},
        {"ColorizeLocalEcho", F::Boolean, &winTerm::ColorizeLocalEcho, off},
        {"LocalEchoColor", F::Colour, &winTerm::LocalEchoColor, QColor(0xAA, 0x33, 0x33)},
        {"CondenseLines", F::Boolean, &winTerm::CondenseLines, off},
        {"TextBackgroundColor", F::Colour, &winTerm::TextBackgroundColor, QColor(0xFF, 0xFF, 0xFF)},
        {.key = "HexFont", .form = F::Text, .field = &winTerm::HexFont, .resetTo = QStringLiteral("Courier"), .read = readHexFont},
        {"HexFontSize", F::Integer, &winTerm::HexFontSize, 0},
        {.key = "ShowToolbar", .form = F::Custom, .read = readShowToolbar, .write = writeShowToolbar, .reset = resetShowToolbar},
        {"ShowToolbarButtonLabels", F::Boolean, &winTerm::ShowToolbarButtonLabels, on},
        {"ToolbarConfig", F::Text, &winTerm::ToolbarConfig, kToolbarDefault},
        {"AutoConnect", F::Boolean, &winTerm::AutoConnect, off},
        {"SkipPortCheck", F::Boolean, &winTerm::SkipPortCheck, off},
        {"AutoDisconnect", F::Boolean, &winTerm::AutoDisconnect, off},
        {"AutoReconnect", F::Boolean, &winTerm::AutoReconnect, on},
        {"AutoReconnectDelay", F::Integer, &winTerm::AutoReconnectDelay, 100},
        {"UseConnectionErrorNotifications", F::Boolean, &winTerm::UseConnectionErrorNotifications, off},
        {"ErrorsLogToWindow", F::Boolean, &winTerm::ErrorsLogToWindow, off},
        {"ErrorsLogToCaptureFile", F::Boolean, &winTerm::ErrorsLogToCaptureFile, off},
        {.key = "RefreshInterval", .form = F::Custom, .read = readRefreshInterval, .write = writeRefreshInterval, .reset = resetRefreshInterval,
         .olderNames = {{"ReduceRefreshRate", readReduceRefreshRate}, {"UseMaxRefreshRate", readUseMaxRefreshRate}}},
        {"ShowConnectionTimer", F::Boolean, &winTerm::ShowConnectionTimer, on},
        {"ShowRxTxByteCounts", F::Boolean, &winTerm::ShowRxTxByteCounts, on},
        {"ResetStatisticsWhenPortOpens", F::Boolean, &winTerm::ResetStatisticsWhenPortOpens, on},
        {"ShowCaptureFileName", F::Boolean, &winTerm::ShowCaptureFileName, off},
        {"UnpauseOnSend", F::Boolean, &winTerm::UnpauseOnSend, off},
        {"ChartShowLegend", F::Boolean, &winTerm::ChartShowLegend, on},
        {.key = "ChartXAxisDataSource", .form = F::Enumeration, .field = &winTerm::ChartXAxisDataSource, .resetTo = 0, .converter = &C::ChartXAxisDataSource},
        {"ChartTitle", F::Text, &winTerm::ChartTitle, empty},
        {"ChartXAxisLabel", F::Text, &winTerm::ChartXAxisLabel, empty},
        {"ChartYAxisLabel", F::Text, &winTerm::ChartYAxisLabel, empty},
        {"ChartXAutoLimits", F::Boolean, &winTerm::ChartXAutoLimits, on},
        {"ChartYAutoLimits", F::Boolean, &winTerm::ChartYAutoLimits, on},
        {"ChartXLimitMin", F::Real, &winTerm::ChartXLimitMin, 0.0},
        {"ChartXLimitMax", F::Real, &winTerm::ChartXLimitMax, 10.0},
        {"ChartYLimitMin", F::Real, &winTerm::ChartYLimitMin, 0.0},
        {"ChartYLimitMax", F::Real, &winTerm::ChartYLimitMax, 10.0},
        {"ChartXDataColumn", F::Integer, &winTerm::ChartXDataColumn, 1},
        {.key = "ChartTimeReference", .form = F::Enumeration, .field = &winTerm::ChartTimeReference, .resetTo = 0, .converter = &C::TimeReference},
        {"ChartXAxisScaleRatio", F::Real, &winTerm::ChartXAxisScaleRatio, 1.0},
        {"ChartTimeStampSeparator", F::SpacedHex, &winTerm::ChartTimeStampSeparator, QString::fromLatin1(kStampSeparator)},
        {"ChartRestrictNoOfDatapoints", F::Boolean, &winTerm::ChartRestrictNoOfDatapoints, off},
        {"ChartNoOfDatapoints", F::Integer, &winTerm::ChartNoOfDatapoints, 1},
        {.key = "ChartTraceProperties", .form = F::Custom, .written = W::PerEntry, .read = readTraceProperties, .write = writeTraceProperties, .repeatable = true},
        {.key = "TxMacro", .form = F::Custom, .read = readTxMacro, .write = writeTxMacros, .reset = resetTxMacros, .repeatable = true},
        {"KeepOnTop", F::Boolean, &winTerm::KeepOnTop, off},
        {"PreventWindowClosure", F::Boolean, &winTerm::PreventWindowClosure, off},
        {.key = "WindowPosition", .form = F::Custom, .written = W::UnlessWindowPosExcluded, .read = readWindowPosition, .write = writeWindowPosition},
    };
}

// ---- reading and writing by value form ----

template <class T>
auto memberOf(const SettingField& f) -> T winTerm::*
{
    return std::get<T winTerm::*>(f);
}

QString valueText(const SettingKey& k, winTerm& w)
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
        if (std::holds_alternative<QString winTerm::*>(k.field))
            return V::bytesToHex((w.*memberOf<QString>(k.field)).toLatin1());
        return V::bytesToHex(w.*memberOf<QByteArray>(k.field));
    case F::Text:
        if (std::holds_alternative<QByteArray winTerm::*>(k.field))
            return V::withoutBreaks(QString::fromUtf8(w.*memberOf<QByteArray>(k.field)));
        return V::withoutBreaks(w.*memberOf<QString>(k.field));
    case F::TabList: {
        QStringList entries = w.*memberOf<QStringList>(k.field);
        for (QString& e : entries)
            e = V::withoutBreaks(e);
        return entries.join(u'\t');
    }
    case F::Custom:
        break;
    }
    return QString();
}

void setFromText(const SettingKey& k, winTerm& w, const QString& v)
{
    switch (k.form) {
    case F::Boolean:
        w.*memberOf<bool>(k.field) = C::textToBool(v);
        break;
    case F::Integer:
        // A number that sizes memory or time is held to its row of the bounds table.
        w.*memberOf<int>(k.field) = SettingBounds::clampInt(QLatin1StringView(k.key), V::readInteger(v));
        break;
    case F::Real:
        w.*memberOf<double>(k.field) = V::readNumber(v);
        break;
    case F::Colour:
        w.*memberOf<QColor>(k.field) = V::colourFromNumber(quint64(V::readInteger(v)));
        break;
    case F::Enumeration:
        w.*memberOf<int>(k.field) = k.converter->fromText(v);
        break;
    case F::HexBytes:
        w.*memberOf<QByteArray>(k.field) = V::hexToBytes(v);
        break;
    case F::SpacedHex:
        if (std::holds_alternative<QString winTerm::*>(k.field))
            w.*memberOf<QString>(k.field) = QString::fromLatin1(QByteArray::fromHex(v.toLatin1()));
        else
            w.*memberOf<QByteArray>(k.field) = QByteArray::fromHex(v.toLatin1());
        break;
    case F::Text:
        if (std::holds_alternative<QByteArray winTerm::*>(k.field))
            w.*memberOf<QByteArray>(k.field) = v.toUtf8();
        else
            w.*memberOf<QString>(k.field) = v;
        break;
    case F::TabList:
        w.*memberOf<QStringList>(k.field) = tabList(v);
        break;
    case F::Custom:
        break;
    }
}

struct ResetVisitor {
    const SettingKey& k;
    winTerm& w;
    void operator()(NotReset) const {}
    void operator()(bool b) const { w.*memberOf<bool>(k.field) = b; }
    void operator()(int i) const { w.*memberOf<int>(k.field) = i; }
    void operator()(double d) const { w.*memberOf<double>(k.field) = d; }
    void operator()(const QString& s) const { w.*memberOf<QString>(k.field) = s; }
    void operator()(const QByteArray& b) const { w.*memberOf<QByteArray>(k.field) = b; }
    void operator()(const QColor& c) const { w.*memberOf<QColor>(k.field) = c; }
    void operator()(EmptyList) const { (w.*memberOf<QStringList>(k.field)).clear(); }
};

}  // namespace

bool SettingKey::matches(const QString& k) const
{
    return k.compare(QLatin1StringView(key), Qt::CaseInsensitive) == 0;
}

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
    static const std::vector<SettingKey> table = buildTable();
    return table;
}

namespace SettingsKeys {

QStringList linesOf(const SettingKey& k, winTerm& w, const WriteOptions& options)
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
        if (!k.condition(w))
            return {};
        break;
    case W::Always:
    case W::PerEntry:
        break;
    }
    QStringList values;
    if (k.write)
        k.write(w, values);
    else
        values << valueText(k, w);
    QStringList lines;
    for (const QString& v : std::as_const(values))
        lines << SettingsText::line(k.name(), v);
    return lines;
}

void apply(const SettingKey& k, winTerm& w, const QString& key, const QString& value)
{
    const SettingKey::Reader custom = k.readerFor(key);
    if (custom)
        custom(w, value);
    else
        setFromText(k, w, value);
}

void reset(const SettingKey& k, winTerm& w)
{
    if (k.reset)
        k.reset(w);
    else
        std::visit(ResetVisitor{k, w}, k.resetTo);
}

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

}  // namespace SettingsKeys
