// The connection options dialog on real terminal windows: every setting survives OK
// unchanged, each page's controls reach their settings (a table of keys), Cancel changes
// nothing, the window cannot go while the dialog is open and the dialog goes with it, and
// end to end: a new baud rate on a running pty, a pty named in "ports.ini", a TCP choice
// that connects to a listener, forwarding set up between two windows.
#include "PtyPair.h"
#include "TestPython.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/frame/TerminalCommands.h"
#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "platform/PrefsFolder.h"
#include "prefs/AppPorts.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TerminalSettings.h"
#include "TestWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QFile>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

namespace {

// One row of the table that drives two tests: eachControlReachesItsKey applies a single row to a
// fresh window and presses OK, cancelLeavesTheWindowUnchanged applies them all to one dialog and
// presses Cancel. A new control is covered by both as soon as it has a row.
struct KeyEdit {
    // Serves as the name of the data row, so it must be unique. It is not used to look the setting
    // up; that is the job of get, whose member may be spelled differently: "EnableEndOfText" reads
    // EnableEOT.
    const char* key;      // the settings key the control carries
    const char* control;  // name, or name$index
    const char* action;   // "toggle", "check", "select:<row>", "text:<text>"
    // A valid value must differ from what a new window starts with, because the test also demands
    // that the setting has changed. Rows with the action "toggle" leave it as {} and need no
    // knowledge of the default.
    QVariant expected;    // invalid: the Boolean flipped
    // A plain function pointer, so the lambda behind it cannot capture anything and gets the
    // window as its argument. That lets one static table serve the new window of each test.
    QVariant (*get)(TerminalControl&);
};

// Turns a settings expression into a captureless lambda. The expression has to name its window w,
// the lambda's parameter. The macro is undefined again right after the table.
#define G(expr) [](TerminalControl& w) -> QVariant { return QVariant::fromValue(expr); }
// clang-format off
const QList<KeyEdit>& keyEdits()
{
    // Expected values are in the form the setting stores, not the form shown. "7" data bits is
    // stored as 2; a delay typed as 1.5 is stored as 1500 and an echo timeout of 0.25 as 250. Some
    // text fields take hex, so "41 42" becomes "AB", while the capture start trigger keeps "0D" as
    // two characters. A value with a zero byte needs its length spelled out, as in
    // QByteArray("\n\0", 2), or it would end at the zero.
    static const QList<KeyEdit> edits{
        {"BaudRate", "PopBaudrate", "select:115200", 115200, G(w.terminalSettings().BaudRate)},
        {"DataBits", "PopDataBits", "select:7", 2, G(w.terminalSettings().DataBits)},
        {"Parity", "PopParity", "select:Odd", 1, G(w.terminalSettings().Parity)},
        {"StopBits", "PopStopBits", "select:2", 2, G(w.terminalSettings().StopBits)},
        {"FlowControlDTR", "chkFlowControl$1", "toggle", {}, G(w.terminalSettings().FlowControlDTR)},
        {"DTRDefaultState", "radioDTR$1", "check", false, G(w.terminalSettings().DTRDefaultState)},
        {"RTSDefaultState", "radioRTS$1", "check", false, G(w.terminalSettings().RTSDefaultState)},
        {"UseSoftwareSupportedFlowControl", "chkUseSoftwareSupportedFlowControl", "toggle", {}, G(w.terminalSettings().UseSoftwareSupportedFlowControl)},
        {"BlockKeystrokesWhileFlowHalted", "chkBlockKeystrokesWhileFlowHalted", "toggle", {}, G(w.terminalSettings().BlockKeystrokesWhileFlowHalted)},
        {"TerminalMode", "radioMode$1", "check", 1, G(w.terminalSettings().TerminalMode)},
        {"SaveTXHistory", "chkSaveTXHistory", "toggle", {}, G(w.terminalSettings().SaveTXHistory)},
        {"EnterKeyEmulation", "popEnterKeyEmulation", "select:LF", 2, G(w.terminalSettings().EnterKeyEmulation)},
        {"EnterKeyEmulationCustomSequence", "txtCustomSequence", "text:41 42", QByteArray("AB"), G(w.terminalSettings().EnterKeyEmulationCustomSequence)},
        {"NumPadEnterKeyEmulation", "popNumPadEnterKeyEmulation", "select:None", 4, G(w.terminalSettings().NumPadEnterKeyEmulation)},
        {"NumPadEnterKeyEmulationCustomSequence", "txtNumPadCustomSequence", "text:0d", QByteArray("\r"), G(w.terminalSettings().NumPadEnterKeyEmulationCustomSequence)},
        {"LocalEcho", "chkEcho", "toggle", {}, G(w.terminalSettings().LocalEcho)},
        {"ReplaceTAB", "chkReplaceTAB", "toggle", {}, G(w.terminalSettings().ReplaceTAB)},
        {"TABSpaces", "txtNoOfSpaces", "text:7", 7, G(w.terminalSettings().TABSpaces)},
        {"EmulateSpecialKeys", "chkEmulateSpecialKeys", "toggle", {}, G(w.terminalSettings().EmulateSpecialKeys)},
        {"UseKeywordFormatting", "chkUseKeywordFormatting", "toggle", {}, G(w.terminalSettings().UseKeywordFormatting)},
        {"FormatTABtext", "chkFormatTABtext", "toggle", {}, G(w.terminalSettings().FormatTABtext)},
        {"FormatTABtextColumnWidth", "txtFormatTABtextColumnWidth", "text:5", 5, G(w.terminalSettings().FormatTABtextColumnWidth)},
        {"ReplaceSpacesWithTAB", "chkReplaceSpacesWithTAB", "toggle", {}, G(w.terminalSettings().ReplaceSpacesWithTAB)},
        {"ReplaceSpacesWithTABthreshold", "txtReplaceSpacesWithTABthreshold", "text:6", 6, G(w.terminalSettings().ReplaceSpacesWithTABthreshold)},
        {"FilterASCIIescapeSequences", "chkFilterASCIIescapes", "toggle", {}, G(w.terminalSettings().FilterASCIIescapeSequences)},
        {"HandleEscHome", "chkEscHome", "toggle", {}, G(w.terminalSettings().HandleEscHome)},
        {"HandleEscClear", "chkEscClear", "toggle", {}, G(w.terminalSettings().HandleEscClear)},
        {"HandleEscEnd", "chkEscEnd", "toggle", {}, G(w.terminalSettings().HandleEscEnd)},
        {"HandleANSIFormatting", "chkHandleANSIFormatting", "toggle", {}, G(w.terminalSettings().HandleANSIFormatting)},
        {"ConvertESCD", "chkConvertESCD", "toggle", {}, G(w.terminalSettings().ConvertESCD)},
        {"ConvertNonPrint", "chkConvertNonPrint", "toggle", {}, G(w.terminalSettings().ConvertNonPrint)},
        {"RemoveHighBit", "chkRemoveHighBit", "toggle", {}, G(w.terminalSettings().RemoveHighBit)},
        {"EnableBackspace", "chkEnableBackspace", "toggle", {}, G(w.terminalSettings().EnableBackspace)},
        {"EnableBell", "chkBell", "toggle", {}, G(w.terminalSettings().EnableBell)},
        {"EnableFormFeed", "chkFF", "toggle", {}, G(w.terminalSettings().EnableFormFeed)},
        {"EnableEndOfText", "chkEOT", "toggle", {}, G(w.terminalSettings().EnableEOT)},
        {"EnableETX", "chkETX", "toggle", {}, G(w.terminalSettings().EnableETX)},
        {"IgnoreLineFeed", "chkLF", "toggle", {}, G(w.terminalSettings().IgnoreLineFeed)},
        {"CombineCR", "chkCR", "toggle", {}, G(w.terminalSettings().CombineCR)},
        {"UseRealCR", "chkUseRealCR", "toggle", {}, G(w.terminalSettings().UseRealCR)},
        {"PlainTextEncoding", "popTextEncoding", "select:UTF8", QString("UTF8"), G(w.terminalSettings().PlainTextEncoding)},
        {"LoopbackRXData", "chkLoopbackRXData", "toggle", {}, G(w.terminalSettings().LoopbackRXData)},
        {"IgnoreRXSignalErrors", "chkIgnoreFramingErrors", "toggle", {}, G(w.terminalSettings().IgnoreFramingErrors)},
        {"IgnoreBreakCondition", "chkIgnoreBreakCondition", "toggle", {}, G(w.terminalSettings().IgnoreBreakCondition)},
        {"RXBufferSize", "txtRXBuffer", "text:4096", 4096, G(w.terminalSettings().RXBufferSize)},
        {"DirectRXtoTextDisplay", "chkDirectRXtoTextDisplay", "toggle", {}, G(w.terminalSettings().DirectRXtoTextDisplay)},
        {"RXDataTimeStamp", "chkRXDataTimeStamp", "toggle", {}, G(w.terminalSettings().RXDataTimeStamp)},
        {"RXDataTimeStampFormat", "popRXDataTimeStampFormat", "select:Time only", 1, G(w.terminalSettings().RXDataTimeStampFormat)},
        {"RXDataTimeStampWaitForEOL", "chkRXDataTimeStampWaitForEOL", "toggle", {}, G(w.terminalSettings().RXDataTimeStampWaitForEOL)},
        {"RXDataTimeStampSeparator", "txtRXDataTimeStampSeparator", "text:|", QByteArray("|"), G(w.terminalSettings().RXDataTimeStampSeparator)},
        {"RXDataTimeStampTerminationString", "txtRXDataTimeStampTerminationString", "text:0A", QByteArray("\n"), G(w.terminalSettings().RXDataTimeStampTerminationString)},
        {"RXDataTimeStampRetainTerminationString", "chkRXDataTimeStampRetainTerminationString", "toggle", {}, G(w.terminalSettings().RXDataTimeStampRetainTerminationString)},
        {"ForwardTimestamps", "chkForwardTimestamps", "toggle", {}, G(w.terminalSettings().ForwardTimestamps)},
        {"PlayRXsound", "chkPlayRXsound", "toggle", {}, G(w.terminalSettings().PlayRXsound)},
        {"OpenForwardPorts", "chkOpenForwardPorts", "toggle", {}, G(w.terminalSettings().OpenForwardPorts)},
        {"CaptureFormat", "popCaptureFormat", "select:Plain Text", 2, G(w.terminalSettings().CaptureFormat)},
        {"CaptureFormatHexData", "chkCaptureFormatHexData", "toggle", {}, G(w.terminalSettings().CaptureFormatHexData)},
        {"CaptureTimeStamp", "chkCaptureTimeStamp", "toggle", {}, G(w.terminalSettings().CaptureTimeStamp)},
        {"CaptureTimeStampFormat", "popTimeStampFormat", "select:Time + Milliseconds", 2, G(w.terminalSettings().CaptureTimeStampFormat)},
        {"CaptureWaitForTerminationString", "chkCaptureWaitForTerminationStringString", "toggle", {}, G(w.terminalSettings().CaptureWaitForTerminationString)},
        {"CaptureTerminationString", "txtCaptureTerminationString", "text:0A 00", QByteArray("\n\0", 2), G(w.terminalSettings().CaptureTerminationString)},
        {"CaptureRetainTerminationString", "chkRetainTerminationString", "toggle", {}, G(w.terminalSettings().CaptureRetainTerminationString)},
        {"CaptureLocalEcho", "chkCaptureLocalEcho", "toggle", {}, G(w.terminalSettings().CaptureLocalEcho)},
        {"CaptureLabelRXTX", "chkCaptureLabelRXTX", "toggle", {}, G(w.terminalSettings().CaptureLabelRXTX)},
        {"CaptureFileStaysOpen", "chkCaptureFileStaysOpen", "toggle", {}, G(w.terminalSettings().CaptureFileStaysOpen)},
        {"CaptureAutostart", "chkCaptureAutostart", "toggle", {}, G(w.terminalSettings().CaptureAutostart)},
        {"CaptureAutoAppend", "chkCaptureAppend", "toggle", {}, G(w.terminalSettings().CaptureAutoAppend)},
        {"CaptureAutoFilename", "txtCaptureFilename", "text:log %1:2.txt", QString("log %1:2.txt"), G(w.terminalSettings().CaptureAutoFilename)},
        {"CaptureAskForFilename", "chkAskForFilename", "toggle", {}, G(w.terminalSettings().CaptureAskForFilename)},
        {"CaptureStartTriggerEnable", "chkCaptureStartTriggerEnable", "toggle", {}, G(w.terminalSettings().CaptureStartTriggerEnable)},
        {"CaptureStartTrigger", "txtCaptureStartTrigger", "text:0D", QByteArray("0D"), G(w.terminalSettings().CaptureStartTrigger)},
        {"CaptureStopTriggerEnable", "chkCaptureStopTriggerEnable", "toggle", {}, G(w.terminalSettings().CaptureStopTriggerEnable)},
        {"CaptureStopTrigger", "txtCaptureStopTrigger", "text:END", QByteArray("END"), G(w.terminalSettings().CaptureStopTrigger)},
        {"TXCharDelayEnabled", "chkTXCharDelayEnabled", "toggle", {}, G(w.terminalSettings().TXCharDelayEnabled)},
        {"TXCharDelay", "txtTXCharDelay", "text:1.5", 1500, G(w.terminalSettings().TXCharDelay)},
        {"TXLineDelayEnabled", "chkTXLineDelayEnabled", "toggle", {}, G(w.terminalSettings().TXLineDelayEnabled)},
        {"TXLineDelay", "txtTXLineDelay", "text:2.5", 2500, G(w.terminalSettings().TXLineDelay)},
        {"TXLineDelayChars", "txtTXLineDelayChars", "text:3B", QByteArray(";"), G(w.terminalSettings().TXLineDelayChars)},
        {"TXLineDelayMatchAllChars", "chkTXLineDelayMatchAll", "toggle", {}, G(w.terminalSettings().TXLineDelayMatchAllChars)},
        {"TXPacketDelayEnabled", "chkTXPacketDelayEnabled", "toggle", {}, G(w.terminalSettings().TXPacketDelayEnabled)},
        {"TXPacketDelay", "txtTXPacketDelay", "text:4", 4000, G(w.terminalSettings().TXPacketDelay)},
        {"TXPacketSize", "txtTXPacketSize", "text:512", 512, G(w.terminalSettings().TXPacketSize)},
        {"WaitForRemoteEcho", "chkWaitForRemoteEcho", "toggle", {}, G(w.terminalSettings().WaitForRemoteEcho)},
        {"RemoteEchoTimeout", "txtRemoteEchoTimeout", "text:0.25", 250, G(w.terminalSettings().RemoteEchoTimeout)},
        {"TerminateSendString", "chkTerminateSendString", "toggle", {}, G(w.terminalSettings().TerminateSendString)},
        {"TerminationString", "txtTerminationString", "text:03", QByteArray("\x03"), G(w.terminalSettings().TerminationString)},
        {"SendTextSoundEnable", "chkSendTextSoundEnable", "toggle", {}, G(w.terminalSettings().SendTextSoundEnable)},
        {"TextFontSize", "popTextSize", "select:18", 18, G(w.terminalSettings().TextFontSize)},
        {"InputFontSize", "pSizeLineMode", "select:20", 20, G(w.terminalSettings().InputFontSize)},
        {"HexFontSize", "popHexSize", "select:9", 9, G(w.terminalSettings().HexFontSize)},
        {"CondenseLines", "chkCondenseLines", "toggle", {}, G(w.terminalSettings().CondenseLines)},
        {"ColorizeLocalEcho", "chkColorizeLocalEcho", "toggle", {}, G(w.terminalSettings().ColorizeLocalEcho)},
        {"ShowToolbar", "chkShowToolbar", "toggle", {}, G(w.terminalSettings().ShowToolbar)},
        {"ShowToolbarButtonLabels", "chkShowToolbarButtonLabels", "toggle", {}, G(w.terminalSettings().ShowToolbarButtonLabels)},
        {"SkipPortCheck", "chkSkipPortCheck", "toggle", {}, G(w.terminalSettings().SkipPortCheck)},
        {"AutoConnect", "chkAutoConnect", "toggle", {}, G(w.terminalSettings().AutoConnect)},
        {"AutoDisconnect", "chkAutoDisconnect", "toggle", {}, G(w.terminalSettings().AutoDisconnect)},
        {"AutoReconnect", "chkAutoReconnect", "toggle", {}, G(w.terminalSettings().AutoReconnect)},
        {"AutoReconnectDelay", "txtAutoReconnectDelay", "text:750", 750, G(w.terminalSettings().AutoReconnectDelay)},
        {"UseConnectionErrorNotifications", "chkUseConnErrorNotifications", "toggle", {}, G(w.terminalSettings().UseConnectionErrorNotifications)},
        {"ErrorsLogToWindow", "chkErrorsLogToWindow", "toggle", {}, G(w.terminalSettings().ErrorsLogToWindow)},
        {"ErrorsLogToCaptureFile", "chkErrorsLogToCaptureFile", "toggle", {}, G(w.terminalSettings().ErrorsLogToCaptureFile)},
        {"RefreshInterval", "txtRefreshInterval", "text:250", 250, G(w.terminalSettings().RefreshInterval)},
        {"UnpauseOnSend", "chkUnpauseOnSend", "toggle", {}, G(w.terminalSettings().UnpauseOnSend)},
        {"KeepOnTop", "chkKeepOnTop", "toggle", {}, G(w.terminalSettings().KeepOnTop)},
        {"PreventWindowClosure", "chkPreventWindowClosure", "toggle", {}, G(w.terminalSettings().PreventWindowClosure)},
        {"ShowConnectionTimer", "chkShowConnectionTimer", "toggle", {}, G(w.terminalSettings().ShowConnectionTimer)},
        {"ShowRxTxByteCounts", "chkShowRxTxByteCounts", "toggle", {}, G(w.terminalSettings().ShowRxTxByteCounts)},
        {"ResetStatisticsWhenPortOpens", "chkResetStatsWhenPortOpens", "toggle", {}, G(w.terminalSettings().ResetStatisticsWhenPortOpens)},
        {"ShowCaptureFileName", "chkShowCaptureFile", "toggle", {}, G(w.terminalSettings().ShowCaptureFileName)},
    };
    // The list is static, so the reference stays good for the whole run and a row index handed out
    // by the _data function still points to the same row later.
    return edits;
}
// clang-format on
#undef G

// Finds a control by the name used in the table, with or without an index, through the dialog's
// two forms of control().
QWidget* controlNamed(WinConnOptions* d, const QString& name)
{
    const int dollar = name.indexOf(u'$');
    // "chkFlowControl$1" has its dollar at 14 and becomes control("chkFlowControl", 1); "chkEcho"
    // has none, indexOf gives -1 and the name is passed whole.
    return dollar < 0 ? d->control(name) : d->control(name.left(dollar), name.mid(dollar + 1).toInt());
}

// Does what a row's action says to its control.
void applyEdit(WinConnOptions* d, const KeyEdit& e)
{
    // The control must exist and be of the class its action implies, since the casts below are
    // used without a test. Setting a value from code also works on a disabled control, so a row
    // need not first switch on an option that its control depends on.
    QWidget* w = controlNamed(d, QString::fromLatin1(e.control));
    const QString action = QString::fromLatin1(e.action);
    if (action == QLatin1String("toggle")) {
        // Flipping the present state, rather than setting a fixed one, makes the edit a real
        // change whatever the default is.
        auto* box = qobject_cast<QCheckBox*>(w);
        box->setChecked(!box->isChecked());
    } else if (action == QLatin1String("check")) {
        // Checking one button of an exclusive group clears the others, so a row picks the button
        // that is off at the start.
        qobject_cast<QRadioButton*>(w)->setChecked(true);
    } else if (action.startsWith(QLatin1String("select:"))) {
        auto* popup = qobject_cast<QComboBox*>(w);
        // 7 is the length of "select:". The whole entry has to match, so "2" cannot land on a
        // longer text that contains it. A text that is not in the list gives -1, which leaves the
        // popup with no selection. Qt sends currentIndexChanged here but not activated, which it
        // keeps for a choice by the user.
        popup->setCurrentIndex(popup->findText(action.mid(7), Qt::MatchExactly));
    } else if (action.startsWith(QLatin1String("text:"))) {
        // Skips the 5 characters of "text:" and keeps the rest as it stands, further colons
        // included: "text:log %1:2.txt" types "log %1:2.txt".
        qobject_cast<QLineEdit*>(w)->setText(action.mid(5));
    }
}

// The settings as saved text, cut into lines so that a failed QCOMPARE of two lists can report the
// index of the first line that differs instead of two long strings.
QStringList settingsLines(TerminalControl* w)
{
    return w->settingsText(true, false).split(u'\n');
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so every
// row of the key table also gets its own window and its own fakes.
class tst_ConnOptionsWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void okWithoutEditsKeepsEverySetting();
    void eachControlReachesItsKey_data();
    void eachControlReachesItsKey();
    void cancelLeavesTheWindowUnchanged();
    void shrinkingTheReceiveBufferKeepsTheNewestBytes();
    void windowCannotCloseUnderTheDialog();
    void dialogGoesWithItsWindow();
    void windowGoneWhileASubDialogRuns();
    void baudRateReachesARunningPort();
    void ptyNamedInPortsIniIsListed();
    void tcpChoiceConnectsToAListener();
    void forwardingBetweenTwoWindows();

private:
    // Returns while the dialog is still open, so the caller can work its controls and press a
    // button itself. The result is null if no dialog is up or it is of another class.
    WinConnOptions* openOptions(TerminalControl* w)
    {
        TestTerminal::openOptions(w, false);
        return qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(w));
    }
    // Looks the object up through m_window on each call, so it is for use while the window exists.
    DialogTerminal* dialogs() const { return DialogTerminal::of(m_window); }
    // Not cleared when the window goes. Check m_window before using it wherever a test may have
    // deleted the window.
    TerminalControl* m_w = nullptr;
    // Becomes null by itself when the widget is destroyed, whoever destroys it; cleanup() and the
    // tests that delete the window rely on this.
    QPointer<QWidget> m_window;
    // Held by pointer so that cleanup() can end the scope at a chosen moment, after the window,
    // rather than when the test object dies.
    std::unique_ptr<FakeSubDialogsScope> m_sub;
};

void tst_ConnOptionsWindow::init()
{
    TestSeams::reset();
    // The fakes are in place before there is a window, and so before any options dialog can ask
    // for a sub-dialog.
    m_sub = std::make_unique<FakeSubDialogsScope>();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    // A common starting point for all tests. Those that need a real port overwrite the name
    // directly or choose one in the dialog.
    m_w->terminalSettings().PortName = QStringLiteral("NULL");
}

void tst_ConnOptionsWindow::cleanup()
{
    // A test may have deleted the window already. m_w would then dangle, so the closing flag is
    // set only if the widget is still there. The delete below needs no such guard, as deleting
    // null does nothing.
    if (m_window)
        TestTerminal::setClosing(m_w, true);
    delete m_window.data();
    // Comes after the window: a dialog left open by a failed test goes with its window, and the
    // fakes it may refer to should outlast it.
    m_sub.reset();
}

// Compares the saved text before and after an OK with no edits. A control that rounds, trims or
// reorders its value while the dialog loads and stores it shows up as a changed line.
void tst_ConnOptionsWindow::okWithoutEditsKeepsEverySetting()
{
    TerminalControl* w = m_w;
    // Settings away from their defaults on every page.
    w->terminalSettings().BaudRate = 57600;
    // A stored code, not a count of bits: in the key table, choosing "7" stores 2.
    w->terminalSettings().DataBits = 1;
    w->terminalSettings().Parity = 3;
    w->terminalSettings().StopBits = 1;
    w->terminalSettings().FlowControlDTR = true;
    w->terminalSettings().DTRDefaultState = false;
    w->terminalSettings().TerminalMode = 1;
    w->terminalSettings().EnterKeyEmulation = 3;
    // Starts with an unprintable byte, which the dialog has to carry through a text field and
    // back.
    w->terminalSettings().EnterKeyEmulationCustomSequence = "\x1b[A";
    w->terminalSettings().TABSpaces = 9;
    w->terminalSettings().KeywordFormats = {std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR\tColor=&hFF0000\tBold=true"))};
    w->terminalSettings().FormatTABtextColumnWidth = 12;
    w->terminalSettings().RXBufferSize = 4096;
    w->terminalSettings().RXDataTimeStampFormat = 2;
    // Made of white space alone, so any trimming on the way through the field would lose it.
    w->terminalSettings().RXDataTimeStampSeparator = " \t ";
    w->terminalSettings().RXDataTimeStampTerminationString = "\r\n";
    // The three lists belong together: entry 0 of each describes the same forwarding row, so they
    // need equal lengths. "RT" has both source letters set, where forwardingBetweenTwoWindows
    // checks a single one.
    w->terminalSettings().ForwardTerminals = {"Other"};
    w->terminalSettings().ForwardSources = {"RT"};
    w->terminalSettings().ForwardDestinations = {"T"};
    w->terminalSettings().CaptureFormat = 1;
    w->terminalSettings().CaptureAutoFilename = "cap %d.txt";
    w->terminalSettings().CaptureStartTriggerEnable = true;
    w->terminalSettings().CaptureStartTrigger = "BEGIN";
    // Needs three decimals in the dialog: the field works in thousandths, as 1.5 stands for 1500,
    // so 1001 has to appear as 1.001. Rounding to two places would bring back 1000.
    w->terminalSettings().TXCharDelay = 1001;
    w->terminalSettings().TXPacketSize = 4096;
    w->terminalSettings().RemoteEchoTimeout = 250;
    // Each macro is its text, a tab and its name. AutoRunMacro below refers to the second one by
    // name, so a dialog that fell back to the first entry would be noticed.
    w->terminalSettings().TxMacros = {"ATZ\tReset", "AT\tPing"};
    w->terminalSettings().AutoRunMacro = "Ping";
    w->terminalSettings().TextFontSize = 15;
    w->terminalSettings().TextFontColor = QColor(0x12, 0x34, 0x56);
    w->terminalSettings().LocalEchoColor = QColor(0xAB, 0xCD, 0xEF);
    w->terminalSettings().ToolbarConfig = QString();
    // Runs after ToolbarConfig is emptied and before the snapshot, so whatever it writes to the
    // settings counts as part of the starting state.
    TestTerminal::commands(w).initializeToolbar();
    w->terminalSettings().AutoReconnectDelay = 1234;
    TestTerminal::setRefreshInterval(w, 250);
    // Taken after the last assignment; a setting changed below this line would look like damage
    // done by the dialog.
    const QStringList before = settingsLines(w);
    // Assigning settings directly does not raise the flag. This must hold here, or the check after
    // OK could not tell that OK raised it.
    QVERIFY(!w->settingsChanged());

    WinConnOptions* d = openOptions(w);
    QVERIFY(d);
    // click() runs the connected slots before it returns, so the results can be checked on the
    // next line without waiting.
    d->btnOK()->click();
    QCOMPARE(settingsLines(w), before);
    QVERIFY(w->settingsChanged());  // every OK marks the settings as changed
    QVERIFY(!TestTerminal::optionsDialog(w));
    QVERIFY(!dialogs()->boundDialog());
}

// Passes the row index rather than the row itself, since KeyEdit is not a type that Qt Test can
// carry in a column. With the key as tag, a single setting can be run by name from the command
// line.
void tst_ConnOptionsWindow::eachControlReachesItsKey_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < keyEdits().size(); ++i)
        QTest::newRow(keyEdits().at(i).key) << i;
}

void tst_ConnOptionsWindow::eachControlReachesItsKey()
{
    QFETCH(int, row);
    const KeyEdit& e = keyEdits().at(row);
    // Read before the dialog opens, as the reference for both kinds of row.
    const QVariant before = e.get(*m_w);
    WinConnOptions* d = openOptions(m_w);
    applyEdit(d, e);
    d->btnOK()->click();
    const QVariant after = e.get(*m_w);
    if (e.expected.isValid()) {
        QCOMPARE(after, e.expected);
        // Guards the table itself: if an expected value equalled the default, the row would pass
        // even with a control that is not connected to anything.
        QVERIFY(after != before);
    } else {
        // A row without an expected value is a toggle, so the Boolean must be the opposite of what
        // it was.
        QCOMPARE(after.toBool(), !before.toBool());
    }
}

// Edits everything in one dialog, so that a control which writes straight to the settings, instead
// of waiting for OK, shows up in the comparison.
void tst_ConnOptionsWindow::cancelLeavesTheWindowUnchanged()
{
    const QStringList before = settingsLines(m_w);
    WinConnOptions* d = openOptions(m_w);
    for (const KeyEdit& e : keyEdits())
        applyEdit(d, e);
    // The page shown last is the one thing that outlives Cancel: row 7 is remembered for the
    // window although no setting changes.
    d->lbPages()->setCurrentRow(7);
    d->btnCancel()->click();
    QCOMPARE(settingsLines(m_w), before);
    QVERIFY(!m_w->settingsChanged());
    QCOMPARE(TestTerminal::lastOptionsPage(m_w), 7);
    QVERIFY(!TestTerminal::optionsDialog(m_w));
}

void tst_ConnOptionsWindow::shrinkingTheReceiveBufferKeepsTheNewestBytes()
{
    QByteArray data;
    // The remainder keeps each number to one digit, so 1000 rounds give exactly 1000 bytes.
    for (int i = 0; i < 1000; ++i)
        data += QByteArray::number(i % 10);
    m_w->receiveBuffer()->append(data);
    WinConnOptions* d = openOptions(m_w);
    // The buffer starts with room for 10000 bytes, so the 1000 appended above are all still there
    // when the dialog opens.
    QCOMPARE(d->txtRXBuffer()->text(), QString("10000"));
    d->txtRXBuffer()->setText("100");
    d->btnOK()->click();
    QCOMPARE(m_w->terminalSettings().RXBufferSize, 100);
    // Checked apart from the setting, because OK has to resize the buffer in use and not just
    // store the number for later. With 1000 bytes held and room for 100, 900 have to go.
    QCOMPARE(m_w->receiveBuffer()->capacity(), 100);
    QCOMPARE(m_w->receiveBuffer()->data(), data.right(100));
}

void tst_ConnOptionsWindow::windowCannotCloseUnderTheDialog()
{
    // Held in a QPointer so that the check after the close attempt can tell a dialog that was
    // destroyed from one that was merely hidden.
    QPointer<WinConnOptions> d = openOptions(m_w);
    QCOMPARE(dialogs()->boundDialog().data(), d.data());
    QVERIFY(!m_w->closeWindow(false));  // the bound dialog keeps the window open
    QVERIFY(d && d->isVisible());
    d->btnCancel()->click();
    // The same call now succeeds, which shows that the open dialog was the reason for the refusal.
    // cleanup() copes with the window whether or not closing has deleted it.
    QVERIFY(m_w->closeWindow(false));
}

void tst_ConnOptionsWindow::dialogGoesWithItsWindow()
{
    QPointer<WinConnOptions> d = openOptions(m_w);
    QVERIFY(d);
    // Sets m_window to null as well, so cleanup() will not touch the window again.
    delete m_window.data();
    QVERIFY(!d);
}

// The hardest order of destruction: the window, and the options dialog with it, die while the
// dialog's own code is still waiting for a sub-dialog to return. That code must notice and leave
// its members alone, even though an answer of 250000 comes back.
void tst_ConnOptionsWindow::windowGoneWhileASubDialogRuns()
{
    QPointer<WinConnOptions> d = openOptions(m_w);
    m_sub->fake->answers = {250000};
    // The dialog reference passed in is dead once the window is deleted, so the callback leaves it
    // unnamed and does nothing afterwards.
    m_sub->fake->whileOpen = [this](WinConnOptions&) { delete m_window.data(); };
    TestWidgets::chooseRow(d->PopBaudrate(), d->PopBaudrate()->findText("Custom..."));
    // Runs the event loop while it waits, because the sub-dialog may open after chooseRow has
    // returned.
    QTRY_VERIFY(!m_window);
    QVERIFY(!d);
    // The fake belongs to the test and not to the window, so its record can still be read here.
    QCOMPARE(m_sub->fake->calls.size(), 1);
}

// The window opens one end of a pty pair and the test the other. The rate is changed while the
// port is open, then read back from outside, and then data is sent both ways to show that the
// connection survived the change.
void tst_ConnOptionsWindow::baudRateReachesARunningPort()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    m_w->terminalSettings().PortName = pair.pathA();
    m_w->terminalSettings().BaudRate = 9600;
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(TestTerminal::connection(m_w).LastConnectionErrorMessage));

    WinConnOptions* d = openOptions(m_w);
    QVERIFY(!d->PopPort()->isEnabled());  // the port of an open connection is fixed
    d->PopBaudrate()->setCurrentIndex(d->PopBaudrate()->findText("115200"));
    d->btnOK()->click();
    QCOMPARE(m_w->terminalSettings().BaudRate, 115200);

    // A second process asks the system for the speed of the terminal device. This shows that the
    // rate reached the device itself and not just the settings or a value cached by the port
    // object.
    QProcess stty;
    stty.start("stty", {"-F", pair.pathA()});
    QVERIFY(stty.waitForFinished(5000));
    const QByteArray out = stty.readAllStandardOutput();
    QVERIFY2(out.contains("speed 115200 baud"), out.constData());

    QSerialPort peer(pair.pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("from peer");
    // The condition is evaluated again and again while events run, and asks for the buffer afresh
    // each time, with a test for null before use.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->receiveBuffer() && m_w->receiveBuffer()->data().contains("from peer"), 5000);
    // Puts the text straight into the transmit buffer, past the keyboard and its settings. It goes
    // out while the next wait runs the event loop.
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "to peer";
    QByteArray got;
    // The += is evaluated on each attempt and collects the pieces, so "to p" followed by "eer"
    // still counts as a match.
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).contains("to peer"), 5000);
    // Closes the port before pair goes out of scope and takes the pty away.
    m_w->disconnectPort();
}

void tst_ConnOptionsWindow::ptyNamedInPortsIniIsListed()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    QVERIFY(ensurePrefsFolder());
    QFile ports(prefsFolderPath() + "/ports.ini");
    // Truncate replaces any earlier content, leaving the pty's path as the one line in the file.
    QVERIFY(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ports.write(pair.pathA().toUtf8() + "\n");
    // Closing flushes the line to disk; the dialog opened below has to find it when it scans.
    ports.close();
    AppPrefs* app = AppPrefs::current();
    const bool refresh = app->Pref_AutoRefreshSerialPorts;
    app->Pref_AutoRefreshSerialPorts = true;  // the dialog scans as it opens

    WinConnOptions* d = openOptions(m_w);
    const int row = d->PopPort()->findText(pair.pathA());
    // findText gives -1 for a missing entry. Without this stop the next line would clear the popup
    // and the failure would appear later as a wrong port name.
    QVERIFY2(row >= 0, "the pty is not listed");
    d->PopPort()->setCurrentIndex(row);
    d->btnOK()->click();
    QCOMPARE(m_w->terminalSettings().PortName, pair.pathA());
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(TestTerminal::connection(m_w).LastConnectionErrorMessage));
    m_w->disconnectPort();

    // The preference and the port list are shared by the whole program, not held by the window, so
    // cleanup() would not put them back.
    app->Pref_AutoRefreshSerialPorts = refresh;
    QFile::remove(ports.fileName());
    // Scans again after the file is gone, so that the list is built without the pty's path.
    AppPorts::current()->GetSerialPorts(false, true);
}

void tst_ConnOptionsWindow::tcpChoiceConnectsToAListener()
{
    // A listener on 127.0.0.1 that prints its port, then everything it receives.
    QProcess listener;
    // Binding to port 0 lets the system pick a free one, which avoids clashes with other programs;
    // the script reports the number on its first line. Output is unbuffered, as text held back in
    // a pipe would keep the waits below from ending.
    listener.start(testPython(), {"-u", "-c",
                               "import socket,sys\n"
                               "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                               "print(s.getsockname()[1], flush=True)\n"
                               "c,_=s.accept()\n"
                               "while True:\n"
                               "  d=c.recv(100)\n"
                               "  if not d: break\n"
                               "  sys.stdout.write(d.decode()); sys.stdout.flush()\n"});
    QVERIFY(listener.waitForStarted(5000));
    // Waits for a complete line, so that a port number arriving in two pieces is not read half.
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine(), 10000);
    const int port = listener.readLine().trimmed().toInt();
    // toInt gives 0 for anything that is not a number, such as an empty line, so this also catches
    // a script that failed.
    QVERIFY(port > 0);

    WinConnOptions* d = openOptions(m_w);
    // The answer has to be queued before the row is chosen, since choosing it is what opens the
    // faked sub-dialog.
    m_sub->fake->answers = {QStringLiteral("TCP:127.0.0.1:%1").arg(port)};
    TestWidgets::chooseRow(d->PopPort(), d->PopPort()->findText("TCP Connection..."));
    // The popup must end up showing the finished name instead of the "TCP Connection..." entry. It
    // is waited for because the sub-dialog may run from the event loop.
    QTRY_COMPARE(d->PopPort()->currentText(), QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    d->btnOK()->click();
    QCOMPARE(m_w->terminalSettings().PortName, QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    // Checked before connecting: OK alone has to switch the connection to the kind of transport
    // that the new name calls for.
    QVERIFY(m_w->connection()->transport().queuesWrites() && !m_w->connection()->transport().isDevice());
    // The status bar and the menu follow at once: the name alone, no serial line items.
    TestTerminal::indicators(m_w).showStatus();
    QCOMPARE(TestTerminal::statusLabel(m_w, 0)->text(), QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    TestTerminal::updateMenuBar(m_w);
    QVERIFY(!TestTerminal::menuItem(m_w, "ConnectionToggleRTS")->isVisible());

    m_w->connectPort();
    // A TCP connection is completed while events run, so the port is waited for here, unlike the
    // pty tests, which check it at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_w->portOpen(), 5000);
    TestTerminal::transmitQueue(m_w)->state().TxBuffer = "typed text";
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += listener.readAllStandardOutput()).contains("typed text"), 5000);
    m_w->disconnectPort();
    // The script leaves its loop when the connection closes, but killing it also ends one that is
    // stuck. The wait lets the process finish before its QProcess is destroyed.
    listener.kill();
    listener.waitForFinished(5000);
}

void tst_ConnOptionsWindow::forwardingBetweenTwoWindows()
{
    // cleanup() knows only m_w, so this test has to remove the second window itself at the end.
    TerminalControl* otherTerminal = TestTerminal::create();
    QPointer<QWidget> other = otherTerminal->widget();
    // The trailing star must not become part of the name: the menu and the stored setting are
    // expected to say "Destination".
    other->setWindowTitle(QStringLiteral("Destination *"));
    otherTerminal->terminalSettings().PortName = QStringLiteral("NULL");
    m_window->setWindowTitle(QStringLiteral("Source"));
    m_window->show();
    other->show();

    WinConnOptions* d = openOptions(m_w);
    QStringList offered;
    // Stands in for the popup menu, which would otherwise wait for a user. It notes the entries
    // and returns the first as the choice; value(0) gives null for an empty menu, where at(0)
    // would fail. It refers to the local list offered, so it must not be called after this
    // function ends.
    d->btnAddTerm()->PopUp = [&](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            offered << a->text();
        return menu->actions().value(0);
    };
    // The press on the button's canvas is what calls PopUp, so the hook has to be set before this
    // line.
    TestWidgets::mouse(d->btnAddTerm()->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    QVERIFY(offered.contains("Destination"));
    QVERIFY(!offered.contains("Source"));  // never the window itself
    OptionsList* list = d->lTerminals();
    // The terminal just added is expected in the last row; the check of column 2 confirms that it
    // is the right one before any boxes are ticked.
    const int row = list->RowCount() - 1;
    QCOMPARE(list->cell(row, 2), QString("Destination"));
    list->setCellCheck(row, 0, true);  // what this window receives
    list->setCellCheck(row, 3, true);  // arrives there as received data
    d->btnOK()->click();
    // One row gives one entry in each list. Column 0 became the source "R" and column 3 the
    // destination "R"; the boxes left alone add no letters.
    QCOMPARE(m_w->terminalSettings().ForwardTerminals, QStringList{"Destination"});
    QCOMPARE(m_w->terminalSettings().ForwardSources, QStringList{"R"});
    QCOMPARE(m_w->terminalSettings().ForwardDestinations, QStringList{"R"});
    // Same order as in cleanup(): the window is marked as closing first, then its widget is
    // deleted.
    TestTerminal::setClosing(otherTerminal, true);
    delete other.data();
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file;
// its generated code has to be compiled where the class is visible.
QUILLMAR_TEST_MAIN(tst_ConnOptionsWindow)
#include "tst_ConnOptionsWindow.moc"
