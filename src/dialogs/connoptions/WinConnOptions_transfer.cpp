// Moving the settings between the terminal and the controls: SetGUI fills the controls from
// the terminal's settings when the dialog opens; on OK GetGUI writes the controls into a copy
// of them, section by section in one fixed order, and hands the copy to the terminal. The
// check boxes that copy one Boolean field each come from one table; the other rows are
// written out.
#include "dialogs/connoptions/WinConnOptions.h"

#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "controls/OptionsWidgets.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "formats/HexText.h"
#include "formats/SettingBounds.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppServices.h"
#include "prefs/EncodingsStore.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/settings/KeywordFormatSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <limits>

namespace connopt_transfer {

// The sections of the transfer, in the order both procedures run them.
enum Section { Serial, Terminal, DataHandling, Receive, Forwarding, Capture, Advanced, Transmit, MiscBeforeRefresh,
               MiscAfterRefresh };

struct BoolSetting {
    const char* control;
    Section section;
    bool TerminalSettings::*field;
};

#define QM_FIELD(part, name) &TerminalSettings::name
// clang-format off
const BoolSetting kBoolSettings[] = {
    {"chkUseSoftwareSupportedFlowControl", Serial, QM_FIELD(connection, UseSoftwareSupportedFlowControl)},
    {"chkBlockKeystrokesWhileFlowHalted", Serial, QM_FIELD(transmit, BlockKeystrokesWhileFlowHalted)},
    {"chkSaveTXHistory", Terminal, QM_FIELD(transmit, SaveTXHistory)},
    {"chkEcho", Terminal, QM_FIELD(transmit, LocalEcho)},
    {"chkReplaceTAB", Terminal, QM_FIELD(receive, ReplaceTAB)},
    {"chkEmulateSpecialKeys", Terminal, QM_FIELD(transmit, EmulateSpecialKeys)},
    {"chkUseKeywordFormatting", Terminal, QM_FIELD(receive, UseKeywordFormatting)},
    {"chkFormatTABtext", DataHandling, QM_FIELD(receive, FormatTABtext)},
    {"chkReplaceSpacesWithTAB", DataHandling, QM_FIELD(receive, ReplaceSpacesWithTAB)},
    {"chkFilterASCIIescapes", DataHandling, QM_FIELD(receive, FilterASCIIescapeSequences)},
    {"chkEscHome", DataHandling, QM_FIELD(receive, HandleEscHome)},
    {"chkEscClear", DataHandling, QM_FIELD(receive, HandleEscClear)},
    {"chkEscEnd", DataHandling, QM_FIELD(receive, HandleEscEnd)},
    {"chkHandleANSIFormatting", DataHandling, QM_FIELD(receive, HandleANSIFormatting)},
    {"chkConvertESCD", DataHandling, QM_FIELD(transmit, ConvertESCD)},
    {"chkConvertNonPrint", DataHandling, QM_FIELD(receive, ConvertNonPrint)},
    {"chkRemoveHighBit", DataHandling, QM_FIELD(receive, RemoveHighBit)},
    {"chkEnableBackspace", DataHandling, QM_FIELD(receive, EnableBackspace)},
    {"chkBell", DataHandling, QM_FIELD(receive, EnableBell)},
    {"chkFF", DataHandling, QM_FIELD(receive, EnableFormFeed)},
    {"chkEOT", DataHandling, QM_FIELD(receive, EnableEOT)},
    {"chkETX", DataHandling, QM_FIELD(receive, EnableETX)},
    {"chkLF", DataHandling, QM_FIELD(receive, IgnoreLineFeed)},
    {"chkCR", DataHandling, QM_FIELD(receive, CombineCR)},
    {"chkUseRealCR", DataHandling, QM_FIELD(receive, UseRealCR)},
    {"chkLoopbackRXData", Receive, QM_FIELD(receive, LoopbackRXData)},
    {"chkIgnoreFramingErrors", Receive, QM_FIELD(connection, IgnoreFramingErrors)},
    {"chkIgnoreBreakCondition", Receive, QM_FIELD(connection, IgnoreBreakCondition)},
    {"chkDirectRXtoTextDisplay", Receive, QM_FIELD(receive, DirectRXtoTextDisplay)},
    {"chkRXDataTimeStamp", Receive, QM_FIELD(receive, RXDataTimeStamp)},
    // "Wait for line ending" before "Wait for termination string": the second one wins.
    {"chkRXDataTimeStampWaitForEOL", Receive, QM_FIELD(receive, RXDataTimeStampWaitForEOL)},
    {"chkRXDataTimeStampWaitForTerminationString", Receive, QM_FIELD(receive, RXDataTimeStampWaitForTerminationString)},
    {"chkRXDataTimeStampRetainTerminationString", Receive, QM_FIELD(receive, RXDataTimeStampRetainTerminationString)},
    {"chkForwardTimestamps", Receive, QM_FIELD(window, ForwardTimestamps)},
    {"chkPlayRXsound", Receive, QM_FIELD(receive, PlayRXsound)},
    {"chkOpenForwardPorts", Forwarding, QM_FIELD(window, OpenForwardPorts)},
    {"chkCaptureFormatHexData", Capture, QM_FIELD(capture, CaptureFormatHexData)},
    {"chkCaptureTimeStamp", Capture, QM_FIELD(capture, CaptureTimeStamp)},
    {"chkCaptureWaitForTerminationStringString", Capture, QM_FIELD(capture, CaptureWaitForTerminationString)},
    {"chkRetainTerminationString", Capture, QM_FIELD(capture, CaptureRetainTerminationString)},
    {"chkCaptureLocalEcho", Capture, QM_FIELD(capture, CaptureLocalEcho)},
    {"chkCaptureLabelRXTX", Capture, QM_FIELD(capture, CaptureLabelRXTX)},
    {"chkCaptureFileStaysOpen", Capture, QM_FIELD(capture, CaptureFileStaysOpen)},
    {"chkCaptureAutostart", Capture, QM_FIELD(capture, CaptureAutostart)},
    {"chkCaptureAppend", Capture, QM_FIELD(capture, CaptureAutoAppend)},
    {"chkAskForFilename", Capture, QM_FIELD(capture, CaptureAskForFilename)},
    {"chkCaptureStartTriggerEnable", Advanced, QM_FIELD(capture, CaptureStartTriggerEnable)},
    {"chkCaptureStopTriggerEnable", Advanced, QM_FIELD(capture, CaptureStopTriggerEnable)},
    {"chkTXCharDelayEnabled", Transmit, QM_FIELD(transmit, TXCharDelayEnabled)},
    {"chkTXLineDelayEnabled", Transmit, QM_FIELD(transmit, TXLineDelayEnabled)},
    {"chkTXLineDelayMatchAll", Transmit, QM_FIELD(transmit, TXLineDelayMatchAllChars)},
    {"chkTXPacketDelayEnabled", Transmit, QM_FIELD(transmit, TXPacketDelayEnabled)},
    {"chkWaitForRemoteEcho", Transmit, QM_FIELD(transmit, WaitForRemoteEcho)},
    {"chkTerminateSendString", Transmit, QM_FIELD(transmit, TerminateSendString)},
    {"chkSendTextSoundEnable", Transmit, QM_FIELD(transmit, SendTextSoundEnable)},
    {"chkSkipPortCheck", MiscBeforeRefresh, QM_FIELD(connection, SkipPortCheck)},
    {"chkAutoConnect", MiscBeforeRefresh, QM_FIELD(connection, AutoConnect)},
    {"chkAutoDisconnect", MiscBeforeRefresh, QM_FIELD(connection, AutoDisconnect)},
    {"chkAutoReconnect", MiscBeforeRefresh, QM_FIELD(connection, AutoReconnect)},
    {"chkUseConnErrorNotifications", MiscBeforeRefresh, QM_FIELD(connection, UseConnectionErrorNotifications)},
    {"chkErrorsLogToWindow", MiscBeforeRefresh, QM_FIELD(capture, ErrorsLogToWindow)},
    {"chkErrorsLogToCaptureFile", MiscBeforeRefresh, QM_FIELD(capture, ErrorsLogToCaptureFile)},
    {"chkUnpauseOnSend", MiscAfterRefresh, QM_FIELD(transmit, UnpauseOnSend)},
    {"chkPreventWindowClosure", MiscAfterRefresh, QM_FIELD(window, PreventWindowClosure)},
    {"chkShowConnectionTimer", MiscAfterRefresh, QM_FIELD(connection, ShowConnectionTimer)},
    {"chkShowRxTxByteCounts", MiscAfterRefresh, QM_FIELD(connection, ShowRxTxByteCounts)},
    {"chkResetStatsWhenPortOpens", MiscAfterRefresh, QM_FIELD(connection, ResetStatisticsWhenPortOpens)},
    {"chkShowCaptureFile", MiscAfterRefresh, QM_FIELD(capture, ShowCaptureFileName)},
};
// clang-format on
#undef QM_FIELD

}  // namespace connopt_transfer

using connopt_transfer::Section;

namespace {

void connoptSetBools(WinConnOptions& d, Section section)
{
    const TerminalSettings& values = d.mWinTerm().settings();
    for (const auto& s : connopt_transfer::kBoolSettings)
        if (s.section == section)
            static_cast<QCheckBox*>(d.control(QString::fromLatin1(s.control)))->setChecked(values.*s.field);
}

void connoptGetBools(const WinConnOptions& d, Section section, TerminalSettings& values)
{
    for (const auto& s : connopt_transfer::kBoolSettings)
        if (s.section == section)
            values.*s.field = static_cast<QCheckBox*>(d.control(QString::fromLatin1(s.control)))->isChecked();
}

// A pop-up of fixed rows stores its row; no selection leaves the setting as it is.
void connoptStoreRow(const QComboBox* popup, int& setting)
{
    if (popup->currentIndex() >= 0)
        setting = popup->currentIndex();
}

const EncodingsStore& connoptEncodings()
{
    static const EncodingsStore store;
    return store;
}

}  // namespace

// ---- the two procedures ----

void WinConnOptions::SetGUI()
{
    GUISet = true;
    QListWidget* pages = lbPages();
    if (mWinTerm().expertMode() && pages->item(pages->count() - 1)->text() != QLatin1String("Advanced"))
        pages->addItem(OptionsRules::pageName(OptionsRules::kAdvancedPage));
    setSerialPage();
    setTerminalPage();
    setKeywordList();
    setDataHandlingPage();
    setReceivePage();
    setForwardingPage();
    setCapturePages();
    setTransmitPage();
    UpdateMacrosList();
    setFontsPage();
    setToolbarPage();
    setMiscPage();
    if (mWinTerm().portOpen()) {
        LabPort()->setEnabled(false);
        PopPort()->setEnabled(false);
    }
    GUISet = false;
}

void WinConnOptions::GetGUI()
{
    // A warning runs a nested event loop in which the dialog (and its window) may go; the
    // copy is then dropped unassigned.
    QPointer<WinConnOptions> self(this);
    TerminalSettings edited = mWinTerm().settings();
    getSerialPage(edited);
    getTerminalPage(edited);
    getKeywordList(edited);
    getDataHandlingPage(edited);
    getReceivePage(edited);
    if (!self)
        return;
    getForwardingPage(edited);
    getCapturePages(edited);
    getTransmitPage(edited);
    if (!self)
        return;
    getMacrosPage(edited);
    getFontsPage(edited);
    getToolbarPage(edited);
    getMiscPage(edited);
    mWinTerm().assignSettings(edited, {DisplayRefreshRequired, PortSettingsChanged});
}

// ---- Serial Port ----

void WinConnOptions::setSerialPage()
{
    const TerminalSettings& c = mWinTerm().settings();
    if (const int row = OptionsRules::portRowFor(m_portRows, c.PortName); row >= 0)
        PopPort()->setCurrentIndex(row);
    UpdatePortBevelButton();
    PopBaudrate()->setCurrentIndex(int(mWinTerm().baudRates().indexOf(c.BaudRate)));
    BaudRate = c.BaudRate;
    PopDataBits()->setCurrentIndex(c.DataBits >= 0 && c.DataBits < PopDataBits()->count() ? c.DataBits : -1);
    if (const int row = PopParity()->findText(SettingConverters::ParityLong.toText(c.Parity)); row >= 0)
        PopParity()->setCurrentIndex(row);
    if (const int row = PopStopBits()->findText(SettingConverters::StopBits.toText(c.StopBits)); row >= 0)
        PopStopBits()->setCurrentIndex(row);
    chkFlowControl(0)->setChecked(c.FlowControlCTS);
    chkFlowControl(1)->setChecked(c.FlowControlDTR);
    chkFlowControl(2)->setChecked(c.FlowControlXON);
    radioDTR(c.DTRDefaultState ? 0 : 1)->setChecked(true);
    radioRTS(c.RTSDefaultState ? 0 : 1)->setChecked(true);
    connoptSetBools(*this, Section::Serial);
}

void WinConnOptions::getSerialPage(TerminalSettings& c)
{
    // No row, or an action row left selected by code: the port stays as it is. (A new port
    // clears the window's lost-port state when the copy is assigned.)
    if (const std::optional<QString> name = OptionsRules::storedPortName(m_portRows, PopPort()->currentIndex()))
        c.PortName = *name;
    const QList<int> rates = mWinTerm().baudRates();
    if (const int row = PopBaudrate()->currentIndex(); row >= 0 && row < rates.size())
        c.BaudRate = rates.at(row);
    connoptStoreRow(PopDataBits(), c.DataBits);
    if (PopParity()->currentIndex() >= 0)
        c.Parity = SettingConverters::ParityLong.fromText(PopParity()->currentText());
    if (PopStopBits()->currentIndex() >= 0)
        c.StopBits = SettingConverters::StopBits.fromText(PopStopBits()->currentText());
    c.FlowControlCTS = chkFlowControl(0)->isChecked();
    c.FlowControlDTR = chkFlowControl(1)->isChecked();
    c.FlowControlXON = chkFlowControl(2)->isChecked();
    c.DTRDefaultState = radioDTR(0)->isChecked();
    c.RTSDefaultState = radioRTS(0)->isChecked();
    connoptGetBools(*this, Section::Serial, c);
}

// ---- Terminal ----

void WinConnOptions::setTerminalPage()
{
    const TerminalSettings& x = mWinTerm().settings();
    if (QRadioButton* mode = radioMode(x.TerminalMode))
        mode->setChecked(true);
    popEnterKeyEmulation()->setCurrentIndex(x.EnterKeyEmulation);
    txtCustomSequence()->setText(hexText(x.EnterKeyEmulationCustomSequence));
    popNumPadEnterKeyEmulation()->setCurrentIndex(x.NumPadEnterKeyEmulation);
    txtNumPadCustomSequence()->setText(hexText(x.NumPadEnterKeyEmulationCustomSequence));
    txtNoOfSpaces()->setText(QString::number(x.TABSpaces));
    connoptSetBools(*this, Section::Terminal);
}

void WinConnOptions::getTerminalPage(TerminalSettings& x)
{
    for (int i = 0; QRadioButton* mode = radioMode(i); ++i) {
        if (mode->isChecked()) {
            x.TerminalMode = i;
            break;
        }
    }
    connoptGetBools(*this, Section::Terminal, x);
    x.TABSpaces = SettingBounds::stored("TABSpaces", OptionsRules::wholeNumber(txtNoOfSpaces()->text()));
    connoptStoreRow(popEnterKeyEmulation(), x.EnterKeyEmulation);
    x.EnterKeyEmulationCustomSequence = bytesFromHexText(txtCustomSequence()->text());
    connoptStoreRow(popNumPadEnterKeyEmulation(), x.NumPadEnterKeyEmulation);
    x.NumPadEnterKeyEmulationCustomSequence = bytesFromHexText(txtNumPadCustomSequence()->text());
}

void WinConnOptions::setKeywordList()
{
    OptionsList* list = lKeywords();
    for (const KeywordFormatRef& rule : mWinTerm().settings().KeywordFormats) {
        list->insertRow(-1, {QString(), QString()});
        list->setRowTag(list->RowCount() - 1, QVariant::fromValue(rule));
    }
    UpdateKeywordsList();
}

void WinConnOptions::getKeywordList(TerminalSettings& s)
{
    OptionsList* list = lKeywords();
    QList<KeywordFormatRef>& rules = s.KeywordFormats;
    rules.clear();
    for (int row = 0; row < list->RowCount(); ++row)
        if (KeywordFormatRef rule = list->rowTag(row).value<KeywordFormatRef>())
            rules.append(rule);
}

// ---- Data Handling ----

void WinConnOptions::setDataHandlingPage()
{
    const TerminalSettings& r = mWinTerm().settings();
    connoptSetBools(*this, Section::DataHandling);
    txtFormatTABtextColumnWidth()->setText(QString::number(r.FormatTABtextColumnWidth));
    txtReplaceSpacesWithTABthreshold()->setText(QString::number(r.ReplaceSpacesWithTABthreshold));
    popTextEncoding()->setCurrentIndex(int(connoptEncodings().GetIndexFromName(r.PlainTextEncoding)));
}

void WinConnOptions::getDataHandlingPage(TerminalSettings& r)
{
    connoptGetBools(*this, Section::DataHandling, r);
    r.FormatTABtextColumnWidth =
        SettingBounds::stored("FormatTABtextColumnWidth", OptionsRules::wholeNumber(txtFormatTABtextColumnWidth()->text()));
    r.ReplaceSpacesWithTABthreshold = SettingBounds::stored(
        "ReplaceSpacesWithTABthreshold", OptionsRules::wholeNumber(txtReplaceSpacesWithTABthreshold()->text()));
    if (popTextEncoding()->currentIndex() >= 0)
        r.PlainTextEncoding = popTextEncoding()->currentText();
}

void WinConnOptions::GetEncodings()
{
    setRows(popTextEncoding(), connoptEncodings().Names());
}

// ---- Receive ----

void WinConnOptions::setReceivePage()
{
    const TerminalSettings& r = mWinTerm().settings();
    connoptSetBools(*this, Section::Receive);
    txtRXBuffer()->setText(QString::number(r.RXBufferSize));
    popRXDataTimeStampFormat()->setCurrentIndex(r.RXDataTimeStampFormat);
    txtRXDataTimeStampTerminationString()->setText(hexText(r.RXDataTimeStampTerminationString));
    txtRXDataTimeStampSeparator()->setText(QString::fromUtf8(r.RXDataTimeStampSeparator));
}

void WinConnOptions::getReceivePage(TerminalSettings& r)
{
    OptionsTerminal& t = mWinTerm();
    connoptGetBools(*this, Section::Receive, r);
    QPointer<WinConnOptions> self(this);
    const OptionsRules::CheckedSize size = OptionsRules::receiveBufferSize(txtRXBuffer()->text(), txtRXBuffer()->MaxVal);
    if (!size.warning.isEmpty()) {
        showWarning(size.warning);
        if (!self)
            return;
    }
    // Over the limit is refused as a size there is no memory for is.
    if (size.value > SettingBounds::kMaxRXBufferSize || !t.resizeReceiveBuffer(size.value)) {
        const SettingsRules::BufferSizeWarning w = SettingsRules::refusedBufferSize(size.value);
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(OptionsRules::kWarningTitle, w.message, w.explanation, nullptr, false, 3);
        if (!self)
            return;
    }
    r.RXBufferSize = int(std::min<qint64>(t.receiveBufferSize(), std::numeric_limits<int>::max()));
    connoptStoreRow(popRXDataTimeStampFormat(), r.RXDataTimeStampFormat);
    r.RXDataTimeStampSeparator = txtRXDataTimeStampSeparator()->text().toUtf8();
    r.RXDataTimeStampTerminationString = bytesFromHexText(txtRXDataTimeStampTerminationString()->text());
}

void WinConnOptions::chkRXDataTimeStampWaitForEOL_Action(QWidget*)
{
    if (chkRXDataTimeStampWaitForEOL()->isChecked())
        chkRXDataTimeStampWaitForTerminationString()->setChecked(false);
}

void WinConnOptions::chkRXDataTimeStampWaitForTerminationString_Action(QWidget*)
{
    if (chkRXDataTimeStampWaitForTerminationString()->isChecked())
        chkRXDataTimeStampWaitForEOL()->setChecked(false);
}

bool WinConnOptions::txtRXDataTimeStampSeparator_KeyDown(QWidget* sender, const QString& key)
{
    if (key != QLatin1String("\t"))
        return false;
    static_cast<QLineEdit*>(sender)->insert(QStringLiteral("\t"));
    return true;
}

// ---- Forwarding ----

void WinConnOptions::setForwardingPage()
{
    const TerminalSettings& w = mWinTerm().settings();
    OptionsList* list = lTerminals();
    for (const OptionsRules::ForwardRow& f :
         OptionsRules::forwardRows(w.ForwardTerminals, w.ForwardSources, w.ForwardDestinations)) {
        list->insertRow(-1, {QString(), QString(), f.terminal, QString(), QString()});
        const int row = list->RowCount() - 1;
        list->setCellCheck(row, 0, f.sourceR);
        list->setCellCheck(row, 1, f.sourceT);
        list->setCellAlignment(row, 2, Qt::AlignLeft);
        list->setCellCheck(row, 3, f.destinationR);
        list->setCellCheck(row, 4, f.destinationT);
    }
    connoptSetBools(*this, Section::Forwarding);
}

void WinConnOptions::getForwardingPage(TerminalSettings& w)
{
    OptionsList* list = lTerminals();
    QList<OptionsRules::ForwardRow> rows;
    for (int row = 0; row < list->RowCount(); ++row)
        rows.append({list->cellCheck(row, 0), list->cellCheck(row, 1), list->cell(row, 2), list->cellCheck(row, 3),
                     list->cellCheck(row, 4)});
    const OptionsRules::ForwardLists lists = OptionsRules::forwardLists(rows);
    w.ForwardTerminals = lists.terminals;
    w.ForwardSources = lists.sources;
    w.ForwardDestinations = lists.destinations;
    connoptGetBools(*this, Section::Forwarding, w);
}

// ---- File Capture and Advanced ----

void WinConnOptions::setCapturePages()
{
    const TerminalSettings& c = mWinTerm().settings();
    popCaptureFormat()->setCurrentIndex(c.CaptureFormat);
    popTimeStampFormat()->setCurrentIndex(c.CaptureTimeStampFormat);
    txtCaptureTerminationString()->setText(hexText(c.CaptureTerminationString));
    txtCaptureFilename()->setText(c.CaptureAutoFilename);
    txtCapturePath()->setText(c.CapturePath);
    connoptSetBools(*this, Section::Capture);
    connoptSetBools(*this, Section::Advanced);
    txtCaptureStartTrigger()->setText(QString::fromUtf8(c.CaptureStartTrigger));
    txtCaptureStopTrigger()->setText(QString::fromUtf8(c.CaptureStopTrigger));
}

void WinConnOptions::getCapturePages(TerminalSettings& c)
{
    connoptStoreRow(popCaptureFormat(), c.CaptureFormat);
    connoptStoreRow(popTimeStampFormat(), c.CaptureTimeStampFormat);
    connoptGetBools(*this, Section::Capture, c);
    c.CaptureTerminationString = bytesFromHexText(txtCaptureTerminationString()->text());
    c.CaptureAutoFilename = txtCaptureFilename()->text();
    c.CapturePath = txtCapturePath()->text();
    connoptGetBools(*this, Section::Advanced, c);
    c.CaptureStartTrigger = txtCaptureStartTrigger()->text().toUtf8();
    c.CaptureStopTrigger = txtCaptureStopTrigger()->text().toUtf8();
}

void WinConnOptions::btnCapturePath_Action(QWidget*)
{
    QMetaObject::invokeMethod(this, [this] { capturePathFlow(); }, Qt::QueuedConnection);
}

void WinConnOptions::capturePathFlow()
{
    if (isClosing)
        return;
    Prompter::FileRequest request;
    request.title = QStringLiteral("Capture File Path");
    request.prompt = QStringLiteral("Select a location");
    request.acceptCaption = QStringLiteral("Select");
    const QFileInfo start(txtCapturePath()->text());
    if (!txtCapturePath()->text().isEmpty() && start.isDir())
        request.directory = start.absoluteFilePath();
    request.parent = this;
    QPointer<WinConnOptions> self(this);
    const QString folder = seams().prompter().selectFolder(request);
    if (!self || isClosing || folder.isEmpty())
        return;
    txtCapturePath()->setText(QDir::toNativeSeparators(folder));
}

// ---- Transmit ----

void WinConnOptions::setTransmitPage()
{
    const TerminalSettings& x = mWinTerm().settings();
    connoptSetBools(*this, Section::Transmit);
    txtTXCharDelay()->setText(OptionsRules::millisecondsText(x.TXCharDelay));
    txtTXLineDelay()->setText(OptionsRules::millisecondsText(x.TXLineDelay));
    txtTXLineDelayChars()->setText(hexText(x.TXLineDelayChars));
    txtTXPacketDelay()->setText(OptionsRules::millisecondsText(x.TXPacketDelay));
    txtTXPacketSize()->setText(QString::number(x.TXPacketSize));
    txtRemoteEchoTimeout()->setText(OptionsRules::millisecondsText(x.RemoteEchoTimeout));
    txtTerminationString()->setText(hexText(x.TerminationString));
}

void WinConnOptions::getTransmitPage(TerminalSettings& x)
{
    connoptGetBools(*this, Section::Transmit, x);
    x.TXCharDelay = SettingBounds::stored("TXCharDelay", OptionsRules::microsecondsFromText(txtTXCharDelay()->text()));
    x.TXLineDelay = SettingBounds::stored("TXLineDelay", OptionsRules::microsecondsFromText(txtTXLineDelay()->text()));
    x.TXLineDelayChars = bytesFromHexText(txtTXLineDelayChars()->text());
    x.TXPacketDelay =
        SettingBounds::stored("TXPacketDelay", OptionsRules::microsecondsFromText(txtTXPacketDelay()->text()));
    // A size as a settings text stores it stays when the field was left alone.
    if (txtTXPacketSize()->text() != QString::number(x.TXPacketSize)
        || SettingBounds::stored("TXPacketSize", x.TXPacketSize) != x.TXPacketSize) {
        const OptionsRules::CheckedSize size = OptionsRules::packetSize(txtTXPacketSize()->text(), txtTXPacketSize()->MaxVal);
        if (!size.warning.isEmpty()) {
            QPointer<WinConnOptions> self(this);
            showWarning(size.warning);
            if (!self)
                return;
        }
        x.TXPacketSize = int(size.value);
    }
    x.RemoteEchoTimeout =
        SettingBounds::stored("RemoteEchoTimeout", OptionsRules::microsecondsFromText(txtRemoteEchoTimeout()->text()));
    x.TerminationString = bytesFromHexText(txtTerminationString()->text());
}

// ---- Macros ----

void WinConnOptions::getMacrosPage(TerminalSettings& x)
{
    x.AutoRunMacro = OptionsRules::macroChoice(popAutoStartTxMacro()->currentText());
    x.AutoPrefixMacro = OptionsRules::macroChoice(popAutoPrefixTxMacro()->currentText());
    x.AutoPostfixMacro = OptionsRules::macroChoice(popAutoPostfixTxMacro()->currentText());
}

// ---- Miscellaneous ----

void WinConnOptions::setMiscPage()
{
    const TerminalSettings& s = mWinTerm().settings();
    connoptSetBools(*this, Section::MiscBeforeRefresh);
    txtAutoReconnectDelay()->setText(QString::number(s.AutoReconnectDelay));
    txtRefreshInterval()->setText(QString::number(s.RefreshInterval));
    chkKeepOnTop()->setChecked(s.KeepOnTop);
    connoptSetBools(*this, Section::MiscAfterRefresh);
}

void WinConnOptions::getMiscPage(TerminalSettings& s)
{
    connoptGetBools(*this, Section::MiscBeforeRefresh, s);
    s.AutoReconnectDelay =
        SettingBounds::stored("AutoReconnectDelay", OptionsRules::wholeNumber(txtAutoReconnectDelay()->text()));
    s.RefreshInterval = OptionsRules::refreshInterval(txtRefreshInterval()->text());
    s.KeepOnTop = chkKeepOnTop()->isChecked();
    connoptGetBools(*this, Section::MiscAfterRefresh, s);
}
