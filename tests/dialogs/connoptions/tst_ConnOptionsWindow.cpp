// The connection options dialog on real terminal windows: every setting survives OK
// unchanged, each page's controls reach their settings (a table of keys), Cancel changes
// nothing, the window cannot go while the dialog is open and the dialog goes with it, and
// end to end: a new baud rate on a running pty, a pty named in "ports.ini", a TCP choice
// that connects to a listener, forwarding set up between two windows.
#include "PtyPair.h"
#include "TestMain.h"
#include "connection/DataConnection.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "platform/PrefsFolder.h"
#include "prefs/AppContext.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/window/winTerm.h"
#include "TestWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>

namespace {

struct KeyEdit {
    const char* key;      // the settings key the control carries
    const char* control;  // name, or name$index
    const char* action;   // "toggle", "check", "select:<row>", "text:<text>"
    QVariant expected;    // invalid: the Boolean flipped
    QVariant (*get)(winTerm&);
};

#define G(expr) [](winTerm& w) -> QVariant { return QVariant::fromValue(expr); }
// clang-format off
const QList<KeyEdit>& keyEdits()
{
    static const QList<KeyEdit> edits{
        {"BaudRate", "PopBaudrate", "select:115200", 115200, G(w.settings().BaudRate)},
        {"DataBits", "PopDataBits", "select:7", 2, G(w.settings().DataBits)},
        {"Parity", "PopParity", "select:Odd", 1, G(w.settings().Parity)},
        {"StopBits", "PopStopBits", "select:2", 2, G(w.settings().StopBits)},
        {"FlowControlDTR", "chkFlowControl$1", "toggle", {}, G(w.settings().FlowControlDTR)},
        {"DTRDefaultState", "radioDTR$1", "check", false, G(w.settings().DTRDefaultState)},
        {"RTSDefaultState", "radioRTS$1", "check", false, G(w.settings().RTSDefaultState)},
        {"UseSoftwareSupportedFlowControl", "chkUseSoftwareSupportedFlowControl", "toggle", {}, G(w.settings().UseSoftwareSupportedFlowControl)},
        {"BlockKeystrokesWhileFlowHalted", "chkBlockKeystrokesWhileFlowHalted", "toggle", {}, G(w.settings().BlockKeystrokesWhileFlowHalted)},
        {"TerminalMode", "radioMode$1", "check", 1, G(w.settings().TerminalMode)},
        {"SaveTXHistory", "chkSaveTXHistory", "toggle", {}, G(w.settings().SaveTXHistory)},
        {"EnterKeyEmulation", "popEnterKeyEmulation", "select:LF", 2, G(w.settings().EnterKeyEmulation)},
        {"EnterKeyEmulationCustomSequence", "txtCustomSequence", "text:41 42", QByteArray("AB"), G(w.settings().EnterKeyEmulationCustomSequence)},
        {"NumPadEnterKeyEmulation", "popNumPadEnterKeyEmulation", "select:None", 4, G(w.settings().NumPadEnterKeyEmulation)},
        {"NumPadEnterKeyEmulationCustomSequence", "txtNumPadCustomSequence", "text:0d", QByteArray("\r"), G(w.settings().NumPadEnterKeyEmulationCustomSequence)},
        {"LocalEcho", "chkEcho", "toggle", {}, G(w.settings().LocalEcho)},
        {"ReplaceTAB", "chkReplaceTAB", "toggle", {}, G(w.settings().ReplaceTAB)},
        {"TABSpaces", "txtNoOfSpaces", "text:7", 7, G(w.settings().TABSpaces)},
        {"EmulateSpecialKeys", "chkEmulateSpecialKeys", "toggle", {}, G(w.settings().EmulateSpecialKeys)},
        {"UseKeywordFormatting", "chkUseKeywordFormatting", "toggle", {}, G(w.settings().UseKeywordFormatting)},
        {"FormatTABtext", "chkFormatTABtext", "toggle", {}, G(w.settings().FormatTABtext)},
        {"FormatTABtextColumnWidth", "txtFormatTABtextColumnWidth", "text:5", 5, G(w.settings().FormatTABtextColumnWidth)},
        {"ReplaceSpacesWithTAB", "chkReplaceSpacesWithTAB", "toggle", {}, G(w.settings().ReplaceSpacesWithTAB)},
        {"ReplaceSpacesWithTABthreshold", "txtReplaceSpacesWithTABthreshold", "text:6", 6, G(w.settings().ReplaceSpacesWithTABthreshold)},
        {"FilterASCIIescapeSequences", "chkFilterASCIIescapes", "toggle", {}, G(w.settings().FilterASCIIescapeSequences)},
        {"HandleEscHome", "chkEscHome", "toggle", {}, G(w.settings().HandleEscHome)},
        {"HandleEscClear", "chkEscClear", "toggle", {}, G(w.settings().HandleEscClear)},
        {"HandleEscEnd", "chkEscEnd", "toggle", {}, G(w.settings().HandleEscEnd)},
        {"HandleANSIFormatting", "chkHandleANSIFormatting", "toggle", {}, G(w.settings().HandleANSIFormatting)},
        {"ConvertESCD", "chkConvertESCD", "toggle", {}, G(w.settings().ConvertESCD)},
        {"ConvertNonPrint", "chkConvertNonPrint", "toggle", {}, G(w.settings().ConvertNonPrint)},
        {"RemoveHighBit", "chkRemoveHighBit", "toggle", {}, G(w.settings().RemoveHighBit)},
        {"EnableBackspace", "chkEnableBackspace", "toggle", {}, G(w.settings().EnableBackspace)},
        {"EnableBell", "chkBell", "toggle", {}, G(w.settings().EnableBell)},
        {"EnableFormFeed", "chkFF", "toggle", {}, G(w.settings().EnableFormFeed)},
        {"EnableEndOfText", "chkEOT", "toggle", {}, G(w.settings().EnableEOT)},
        {"EnableETX", "chkETX", "toggle", {}, G(w.settings().EnableETX)},
        {"IgnoreLineFeed", "chkLF", "toggle", {}, G(w.settings().IgnoreLineFeed)},
        {"CombineCR", "chkCR", "toggle", {}, G(w.settings().CombineCR)},
        {"UseRealCR", "chkUseRealCR", "toggle", {}, G(w.settings().UseRealCR)},
        {"PlainTextEncoding", "popTextEncoding", "select:UTF8", QString("UTF8"), G(w.settings().PlainTextEncoding)},
        {"LoopbackRXData", "chkLoopbackRXData", "toggle", {}, G(w.settings().LoopbackRXData)},
        {"IgnoreRXSignalErrors", "chkIgnoreFramingErrors", "toggle", {}, G(w.settings().IgnoreFramingErrors)},
        {"IgnoreBreakCondition", "chkIgnoreBreakCondition", "toggle", {}, G(w.settings().IgnoreBreakCondition)},
        {"RXBufferSize", "txtRXBuffer", "text:4096", 4096, G(w.settings().RXBufferSize)},
        {"DirectRXtoTextDisplay", "chkDirectRXtoTextDisplay", "toggle", {}, G(w.settings().DirectRXtoTextDisplay)},
        {"RXDataTimeStamp", "chkRXDataTimeStamp", "toggle", {}, G(w.settings().RXDataTimeStamp)},
        {"RXDataTimeStampFormat", "popRXDataTimeStampFormat", "select:Time only", 1, G(w.settings().RXDataTimeStampFormat)},
        {"RXDataTimeStampWaitForEOL", "chkRXDataTimeStampWaitForEOL", "toggle", {}, G(w.settings().RXDataTimeStampWaitForEOL)},
        {"RXDataTimeStampSeparator", "txtRXDataTimeStampSeparator", "text:|", QByteArray("|"), G(w.settings().RXDataTimeStampSeparator)},
        {"RXDataTimeStampTerminationString", "txtRXDataTimeStampTerminationString", "text:0A", QByteArray("\n"), G(w.settings().RXDataTimeStampTerminationString)},
        {"RXDataTimeStampRetainTerminationString", "chkRXDataTimeStampRetainTerminationString", "toggle", {}, G(w.settings().RXDataTimeStampRetainTerminationString)},
        {"ForwardTimestamps", "chkForwardTimestamps", "toggle", {}, G(w.settings().ForwardTimestamps)},
        {"PlayRXsound", "chkPlayRXsound", "toggle", {}, G(w.settings().PlayRXsound)},
        {"OpenForwardPorts", "chkOpenForwardPorts", "toggle", {}, G(w.settings().OpenForwardPorts)},
        {"CaptureFormat", "popCaptureFormat", "select:Plain Text", 2, G(w.settings().CaptureFormat)},
        {"CaptureFormatHexData", "chkCaptureFormatHexData", "toggle", {}, G(w.settings().CaptureFormatHexData)},
        {"CaptureTimeStamp", "chkCaptureTimeStamp", "toggle", {}, G(w.settings().CaptureTimeStamp)},
        {"CaptureTimeStampFormat", "popTimeStampFormat", "select:Time + Milliseconds", 2, G(w.settings().CaptureTimeStampFormat)},
        {"CaptureWaitForTerminationString", "chkCaptureWaitForTerminationStringString", "toggle", {}, G(w.settings().CaptureWaitForTerminationString)},
        {"CaptureTerminationString", "txtCaptureTerminationString", "text:0A 00", QByteArray("\n\0", 2), G(w.settings().CaptureTerminationString)},
        {"CaptureRetainTerminationString", "chkRetainTerminationString", "toggle", {}, G(w.settings().CaptureRetainTerminationString)},
        {"CaptureLocalEcho", "chkCaptureLocalEcho", "toggle", {}, G(w.settings().CaptureLocalEcho)},
        {"CaptureLabelRXTX", "chkCaptureLabelRXTX", "toggle", {}, G(w.settings().CaptureLabelRXTX)},
        {"CaptureFileStaysOpen", "chkCaptureFileStaysOpen", "toggle", {}, G(w.settings().CaptureFileStaysOpen)},
        {"CaptureAutostart", "chkCaptureAutostart", "toggle", {}, G(w.settings().CaptureAutostart)},
        {"CaptureAutoAppend", "chkCaptureAppend", "toggle", {}, G(w.settings().CaptureAutoAppend)},
        {"CaptureAutoFilename", "txtCaptureFilename", "text:log %1:2.txt", QString("log %1:2.txt"), G(w.settings().CaptureAutoFilename)},
        {"CaptureAskForFilename", "chkAskForFilename", "toggle", {}, G(w.settings().CaptureAskForFilename)},
        {"CaptureStartTriggerEnable", "chkCaptureStartTriggerEnable", "toggle", {}, G(w.settings().CaptureStartTriggerEnable)},
        {"CaptureStartTrigger", "txtCaptureStartTrigger", "text:0D", QByteArray("0D"), G(w.settings().CaptureStartTrigger)},
        {"CaptureStopTriggerEnable", "chkCaptureStopTriggerEnable", "toggle", {}, G(w.settings().CaptureStopTriggerEnable)},
        {"CaptureStopTrigger", "txtCaptureStopTrigger", "text:END", QByteArray("END"), G(w.settings().CaptureStopTrigger)},
        {"TXCharDelayEnabled", "chkTXCharDelayEnabled", "toggle", {}, G(w.settings().TXCharDelayEnabled)},
        {"TXCharDelay", "txtTXCharDelay", "text:1.5", 1500, G(w.settings().TXCharDelay)},
        {"TXLineDelayEnabled", "chkTXLineDelayEnabled", "toggle", {}, G(w.settings().TXLineDelayEnabled)},
        {"TXLineDelay", "txtTXLineDelay", "text:2.5", 2500, G(w.settings().TXLineDelay)},
        {"TXLineDelayChars", "txtTXLineDelayChars", "text:3B", QByteArray(";"), G(w.settings().TXLineDelayChars)},
        {"TXLineDelayMatchAllChars", "chkTXLineDelayMatchAll", "toggle", {}, G(w.settings().TXLineDelayMatchAllChars)},
        {"TXPacketDelayEnabled", "chkTXPacketDelayEnabled", "toggle", {}, G(w.settings().TXPacketDelayEnabled)},
        {"TXPacketDelay", "txtTXPacketDelay", "text:4", 4000, G(w.settings().TXPacketDelay)},
        {"TXPacketSize", "txtTXPacketSize", "text:512", 512, G(w.settings().TXPacketSize)},
        {"WaitForRemoteEcho", "chkWaitForRemoteEcho", "toggle", {}, G(w.settings().WaitForRemoteEcho)},
        {"RemoteEchoTimeout", "txtRemoteEchoTimeout", "text:0.25", 250, G(w.settings().RemoteEchoTimeout)},
        {"TerminateSendString", "chkTerminateSendString", "toggle", {}, G(w.settings().TerminateSendString)},
        {"TerminationString", "txtTerminationString", "text:03", QByteArray("\x03"), G(w.settings().TerminationString)},
        {"SendTextSoundEnable", "chkSendTextSoundEnable", "toggle", {}, G(w.settings().SendTextSoundEnable)},
        {"TextFontSize", "popTextSize", "select:18", 18, G(w.settings().TextFontSize)},
        {"InputFontSize", "pSizeLineMode", "select:20", 20, G(w.settings().InputFontSize)},
        {"HexFontSize", "popHexSize", "select:9", 9, G(w.settings().HexFontSize)},
        {"CondenseLines", "chkCondenseLines", "toggle", {}, G(w.settings().CondenseLines)},
        {"ColorizeLocalEcho", "chkColorizeLocalEcho", "toggle", {}, G(w.settings().ColorizeLocalEcho)},
        {"ShowToolbar", "chkShowToolbar", "toggle", {}, G(w.ShowToolbar())},
        {"ShowToolbarButtonLabels", "chkShowToolbarButtonLabels", "toggle", {}, G(w.settings().ShowToolbarButtonLabels)},
        {"SkipPortCheck", "chkSkipPortCheck", "toggle", {}, G(w.settings().SkipPortCheck)},
        {"AutoConnect", "chkAutoConnect", "toggle", {}, G(w.settings().AutoConnect)},
        {"AutoDisconnect", "chkAutoDisconnect", "toggle", {}, G(w.settings().AutoDisconnect)},
        {"AutoReconnect", "chkAutoReconnect", "toggle", {}, G(w.settings().AutoReconnect)},
        {"AutoReconnectDelay", "txtAutoReconnectDelay", "text:750", 750, G(w.settings().AutoReconnectDelay)},
        {"UseConnectionErrorNotifications", "chkUseConnErrorNotifications", "toggle", {}, G(w.settings().UseConnectionErrorNotifications)},
        {"ErrorsLogToWindow", "chkErrorsLogToWindow", "toggle", {}, G(w.settings().ErrorsLogToWindow)},
        {"ErrorsLogToCaptureFile", "chkErrorsLogToCaptureFile", "toggle", {}, G(w.settings().ErrorsLogToCaptureFile)},
        {"RefreshInterval", "txtRefreshInterval", "text:250", 250, G(w.RefreshInterval())},
        {"UnpauseOnSend", "chkUnpauseOnSend", "toggle", {}, G(w.settings().UnpauseOnSend)},
        {"KeepOnTop", "chkKeepOnTop", "toggle", {}, G(w.settings().KeepOnTop)},
        {"PreventWindowClosure", "chkPreventWindowClosure", "toggle", {}, G(w.settings().PreventWindowClosure)},
        {"ShowConnectionTimer", "chkShowConnectionTimer", "toggle", {}, G(w.settings().ShowConnectionTimer)},
        {"ShowRxTxByteCounts", "chkShowRxTxByteCounts", "toggle", {}, G(w.settings().ShowRxTxByteCounts)},
        {"ResetStatisticsWhenPortOpens", "chkResetStatsWhenPortOpens", "toggle", {}, G(w.settings().ResetStatisticsWhenPortOpens)},
        {"ShowCaptureFileName", "chkShowCaptureFile", "toggle", {}, G(w.settings().ShowCaptureFileName)},
    };
    return edits;
}
// clang-format on
#undef G

QWidget* controlNamed(WinConnOptions* d, const QString& name)
{
    const int dollar = name.indexOf(u'$');
    return dollar < 0 ? d->control(name) : d->control(name.left(dollar), name.mid(dollar + 1).toInt());
}

// Does what a row's action says to its control.
void applyEdit(WinConnOptions* d, const KeyEdit& e)
{
    QWidget* w = controlNamed(d, QString::fromLatin1(e.control));
    const QString action = QString::fromLatin1(e.action);
    if (action == QLatin1String("toggle")) {
        auto* box = qobject_cast<QCheckBox*>(w);
        box->setChecked(!box->isChecked());
    } else if (action == QLatin1String("check")) {
        qobject_cast<QRadioButton*>(w)->setChecked(true);
    } else if (action.startsWith(QLatin1String("select:"))) {
        auto* popup = qobject_cast<QComboBox*>(w);
        popup->setCurrentIndex(popup->findText(action.mid(7), Qt::MatchExactly));
    } else if (action.startsWith(QLatin1String("text:"))) {
        qobject_cast<QLineEdit*>(w)->setText(action.mid(5));
    }
}

QStringList settingsLines(winTerm* w)
{
    return w->RetrieveSettings(true, false).split(u'\n');
}

}  // namespace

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
    WinConnOptions* openOptions(winTerm* w)
    {
        w->DoOptions(false);
        return qobject_cast<WinConnOptions*>(w->mWinConnOptions.data());
    }
    QPointer<winTerm> m_w;
    std::unique_ptr<FakeSubDialogsScope> m_sub;
};

void tst_ConnOptionsWindow::init()
{
    TestSeams::reset();
    m_sub = std::make_unique<FakeSubDialogsScope>();
    m_w = new winTerm;
    m_w->settings().PortName = QStringLiteral("NULL");
}

void tst_ConnOptionsWindow::cleanup()
{
    if (m_w)
        m_w->isClosing = true;
    delete m_w;
    m_sub.reset();
}

void tst_ConnOptionsWindow::okWithoutEditsKeepsEverySetting()
{
    winTerm* w = m_w;
    // Settings away from their defaults on every page.
    w->settings().BaudRate = 57600;
    w->settings().DataBits = 1;
    w->settings().Parity = 3;
    w->settings().StopBits = 1;
    w->settings().FlowControlDTR = true;
    w->settings().DTRDefaultState = false;
    w->settings().TerminalMode = 1;
    w->settings().EnterKeyEmulation = 3;
    w->settings().EnterKeyEmulationCustomSequence = "\x1b[A";
    w->settings().TABSpaces = 9;
    w->settings().KeywordFormats = {std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR\tColor=&hFF0000\tBold=true"))};
    w->settings().FormatTABtextColumnWidth = 12;
    w->settings().RXBufferSize = 4096;
    w->settings().RXDataTimeStampFormat = 2;
    w->settings().RXDataTimeStampSeparator = " \t ";
    w->settings().RXDataTimeStampTerminationString = "\r\n";
    w->settings().ForwardTerminals = {"Other"};
    w->settings().ForwardSources = {"RT"};
    w->settings().ForwardDestinations = {"T"};
    w->settings().CaptureFormat = 1;
    w->settings().CaptureAutoFilename = "cap %d.txt";
    w->settings().CaptureStartTriggerEnable = true;
    w->settings().CaptureStartTrigger = "BEGIN";
    w->settings().TXCharDelay = 1001;
    w->settings().TXPacketSize = 4096;
    w->settings().RemoteEchoTimeout = 250;
    w->settings().TxMacros = {"ATZ\tReset", "AT\tPing"};
    w->settings().AutoRunMacro = "Ping";
    w->settings().TextFontSize = 15;
    w->settings().TextFontColor = QColor(0x12, 0x34, 0x56);
    w->settings().LocalEchoColor = QColor(0xAB, 0xCD, 0xEF);
    w->settings().ToolbarConfig = QString();
    w->InitializeToolbar();
    w->settings().AutoReconnectDelay = 1234;
    w->RefreshInterval(250);
    const QStringList before = settingsLines(w);
    QVERIFY(!w->Changed());

    WinConnOptions* d = openOptions(w);
    QVERIFY(d);
    d->btnOK()->click();
    QCOMPARE(settingsLines(w), before);
    QVERIFY(w->Changed());  // every OK marks the settings as changed
    QVERIFY(!w->mWinConnOptions);
    QVERIFY(!w->CurrentModalWindow);
}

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
    const QVariant before = e.get(*m_w);
    WinConnOptions* d = openOptions(m_w);
    applyEdit(d, e);
    d->btnOK()->click();
    const QVariant after = e.get(*m_w);
    if (e.expected.isValid()) {
        QCOMPARE(after, e.expected);
        QVERIFY(after != before);
    } else {
        QCOMPARE(after.toBool(), !before.toBool());
    }
}

void tst_ConnOptionsWindow::cancelLeavesTheWindowUnchanged()
{
    const QStringList before = settingsLines(m_w);
    WinConnOptions* d = openOptions(m_w);
    for (const KeyEdit& e : keyEdits())
        applyEdit(d, e);
    d->lbPages()->setCurrentRow(7);
    d->btnCancel()->click();
    QCOMPARE(settingsLines(m_w), before);
    QVERIFY(!m_w->Changed());
    QCOMPARE(m_w->LastPrefTab, 7);
    QVERIFY(!m_w->mWinConnOptions);
}

void tst_ConnOptionsWindow::shrinkingTheReceiveBufferKeepsTheNewestBytes()
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += QByteArray::number(i % 10);
    m_w->RXBuffer->append(data);
    WinConnOptions* d = openOptions(m_w);
    QCOMPARE(d->txtRXBuffer()->text(), QString("10000"));
    d->txtRXBuffer()->setText("100");
    d->btnOK()->click();
    QCOMPARE(m_w->settings().RXBufferSize, 100);
    QCOMPARE(m_w->RXBuffer->capacity(), 100);
    QCOMPARE(m_w->RXBuffer->data(), data.right(100));
}

void tst_ConnOptionsWindow::windowCannotCloseUnderTheDialog()
{
    QPointer<WinConnOptions> d = openOptions(m_w);
    QCOMPARE(m_w->CurrentModalWindow.data(), d.data());
    QVERIFY(!m_w->closeTerminal(false));  // the bound dialog keeps the window open
    QVERIFY(d && d->isVisible());
    d->btnCancel()->click();
    QVERIFY(m_w->closeTerminal(false));
}

void tst_ConnOptionsWindow::dialogGoesWithItsWindow()
{
    QPointer<WinConnOptions> d = openOptions(m_w);
    QVERIFY(d);
    delete m_w.data();
    QVERIFY(!d);
}

void tst_ConnOptionsWindow::windowGoneWhileASubDialogRuns()
{
    QPointer<WinConnOptions> d = openOptions(m_w);
    m_sub->fake->answers = {250000};
    m_sub->fake->whileOpen = [this](WinConnOptions&) { delete m_w.data(); };
    d->PopBaudrate()->setCurrentIndex(d->PopBaudrate()->findText("Custom..."));
    QTRY_VERIFY(!m_w);
    QVERIFY(!d);
    QCOMPARE(m_sub->fake->calls.size(), 1);
}

void tst_ConnOptionsWindow::baudRateReachesARunningPort()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    m_w->settings().PortName = pair.pathA();
    m_w->settings().BaudRate = 9600;
    m_w->DoConnect();
    QVERIFY2(m_w->PortOpen, qPrintable(m_w->LastConnectionErrorMessage));

    WinConnOptions* d = openOptions(m_w);
    QVERIFY(!d->PopPort()->isEnabled());  // the port of an open connection is fixed
    d->PopBaudrate()->setCurrentIndex(d->PopBaudrate()->findText("115200"));
    d->btnOK()->click();
    QCOMPARE(m_w->settings().BaudRate, 115200);

    QProcess stty;
    stty.start("stty", {"-F", pair.pathA()});
    QVERIFY(stty.waitForFinished(5000));
    const QByteArray out = stty.readAllStandardOutput();
    QVERIFY2(out.contains("speed 115200 baud"), out.constData());

    QSerialPort peer(pair.pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("from peer");
    QTRY_VERIFY_WITH_TIMEOUT(m_w->RXBuffer && m_w->RXBuffer->data().contains("from peer"), 5000);
    m_w->transmitState().TxBuffer = "to peer";
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).contains("to peer"), 5000);
    m_w->DoDisconnect();
}

void tst_ConnOptionsWindow::ptyNamedInPortsIniIsListed()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    QVERIFY(ensurePrefsFolder());
    QFile ports(prefsFolderPath() + "/ports.ini");
    QVERIFY(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ports.write(pair.pathA().toUtf8() + "\n");
    ports.close();
    AppContext* app = AppContext::current();
    const bool refresh = app->Pref_AutoRefreshSerialPorts;
    app->Pref_AutoRefreshSerialPorts = true;  // the dialog scans as it opens

    WinConnOptions* d = openOptions(m_w);
    const int row = d->PopPort()->findText(pair.pathA());
    QVERIFY2(row >= 0, "the pty is not listed");
    d->PopPort()->setCurrentIndex(row);
    d->btnOK()->click();
    QCOMPARE(m_w->settings().PortName, pair.pathA());
    m_w->DoConnect();
    QVERIFY2(m_w->PortOpen, qPrintable(m_w->LastConnectionErrorMessage));
    m_w->DoDisconnect();

    app->Pref_AutoRefreshSerialPorts = refresh;
    QFile::remove(ports.fileName());
    app->GetSerialPorts(false, true);
}

void tst_ConnOptionsWindow::tcpChoiceConnectsToAListener()
{
    // A listener on 127.0.0.1 that prints its port, then everything it receives.
    QProcess listener;
    listener.start("python3", {"-u", "-c",
                               "import socket,sys\n"
                               "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
                               "print(s.getsockname()[1], flush=True)\n"
                               "c,_=s.accept()\n"
                               "while True:\n"
                               "  d=c.recv(100)\n"
                               "  if not d: break\n"
                               "  sys.stdout.write(d.decode()); sys.stdout.flush()\n"});
    QVERIFY(listener.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(listener.canReadLine(), 10000);
    const int port = listener.readLine().trimmed().toInt();
    QVERIFY(port > 0);

    WinConnOptions* d = openOptions(m_w);
    m_sub->fake->answers = {QStringLiteral("TCP:127.0.0.1:%1").arg(port)};
    d->PopPort()->setCurrentIndex(d->PopPort()->findText("TCP Connection..."));
    QTRY_COMPARE(d->PopPort()->currentText(), QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    d->btnOK()->click();
    QCOMPARE(m_w->settings().PortName, QStringLiteral("TCP:127.0.0.1:%1").arg(port));
    QCOMPARE(m_w->tPort()->ConnectionType(), int(DataConnection::TCP));

    m_w->DoConnect();
    QTRY_VERIFY_WITH_TIMEOUT(m_w->PortOpen, 5000);
    m_w->transmitState().TxBuffer = "typed text";
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += listener.readAllStandardOutput()).contains("typed text"), 5000);
    m_w->DoDisconnect();
    listener.kill();
    listener.waitForFinished(5000);
}

void tst_ConnOptionsWindow::forwardingBetweenTwoWindows()
{
    QPointer<winTerm> other = new winTerm;
    other->setWindowTitle(QStringLiteral("Destination *"));
    other->settings().PortName = QStringLiteral("NULL");
    m_w->setWindowTitle(QStringLiteral("Source"));
    m_w->show();
    other->show();

    WinConnOptions* d = openOptions(m_w);
    QStringList offered;
    d->btnAddTerm()->PopUp = [&](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            offered << a->text();
        return menu->actions().value(0);
    };
    TestWidgets::mouse(d->btnAddTerm()->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    QVERIFY(offered.contains("Destination"));
    QVERIFY(!offered.contains("Source"));  // never the window itself
    OptionsList* list = d->lTerminals();
    const int row = list->RowCount() - 1;
    QCOMPARE(list->cell(row, 2), QString("Destination"));
    list->setCellCheck(row, 0, true);  // what this window receives
    list->setCellCheck(row, 3, true);  // arrives there as received data
    d->btnOK()->click();
    QCOMPARE(m_w->settings().ForwardTerminals, QStringList{"Destination"});
    QCOMPARE(m_w->settings().ForwardSources, QStringList{"R"});
    QCOMPARE(m_w->settings().ForwardDestinations, QStringList{"R"});
    other->isClosing = true;
    delete other.data();
}

QUILLMAR_TEST_MAIN(tst_ConnOptionsWindow)
#include "tst_ConnOptionsWindow.moc"
