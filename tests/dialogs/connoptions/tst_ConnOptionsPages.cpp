// The pages of the connection options dialog against a fake terminal and fake sub-dialogs:
// what each page shows, what OK stores and applies, and the page logic (port list, custom
// baud rate, flow control, keyword, macro, forwarding and toolbar lists, fonts, the size
// checks and their warnings).
#include "FakeSerialDevices.h"
#include "TestMain.h"
#include "controls/TerminalFont.h"
#include "TestWidgets.h"
#include "controls/BetterToolBar.h"
#include "controls/BetterToolbarButton.h"
#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "controls/NewBevelButton.h"
#include "controls/Resources.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "prefs/AppPorts.h"
#include "system/SerialPortList.h"
#include "terminal/settings/KeywordFormatSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// What OK left the window's connection: 0 a serial port, 1 TCP, 2 the NULL device.
int kindOf(const DataConnection& connection)
{
    const Transport& t = connection.transport();
    // The order matters: a serial port is recognised as a device before sends() is asked, and
    // sends() then only tells TCP, which passes data on, from the NULL device, which does not.
    return t.isDevice() ? 0 : t.sends() ? 1 : 2;
}

}  // namespace

// Takes settings on a round trip: a test fills the fake terminal, opens the dialog, checks what
// the controls show, changes some, presses OK and compares the terminal's fields and its log of
// calls. Serial ports come from a fake enumerator, answers to sub-dialogs from m_sub, and warnings
// from the prompter seam. Several tests go round more than once, because what one OK stored is the
// starting point for the next open().
class tst_ConnOptionsPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void serialSettingsShownAndStored();
    void portOptionsReachOnlyAnOpenSerialPort_data();
    void portOptionsReachOnlyAnOpenSerialPort();
    void flowControlBoxesExcludeEachOther();
    void customBaudRate_data();
    void customBaudRate();
    void rowPassedByKeysKeepsTheSetting_data();
    void rowPassedByKeysKeepsTheSetting();
    void portRowsAndChoices();
    void customPortAndTcpFlows_data();
    void customPortAndTcpFlows();
    void rescanKeepsTheChoiceByName();
    void portInformationMenu();
    void terminalPage();
    void keywordList();
    void dataHandlingMarksTheDisplay();
    void receivePageChecksAndExclusion();
    void transmitPageConversions();
    void macrosPage();
    void forwardingPage();
    void toolbarPage();
    void fontsPage();
    void miscellaneousPage();

private:
    // Called again within one test after OK has closed the earlier dialog; m_d then follows the
    // new one.
    WinConnOptions* open()
    {
        m_d = new WinConnOptions(*m_t, m_t->host.get());
        return m_d;
    }
    // Looks only at the terminal after the click, as the dialog is on its way out. A failed check
    // in here leaves this helper but not the calling test, which goes on to its own checks.
    void pressOK()
    {
        m_d->btnOK()->click();
        QVERIFY(!m_t->mWinConnOptions);
    }
    // Gives -1 when no row has exactly this text, which some tests use to show that a row is
    // absent.
    static int rowOf(QComboBox* popup, const QString& text) { return popup->findText(text, Qt::MatchExactly); }
    static QStringList rows(QComboBox* popup)
    {
        QStringList r;
        for (int i = 0; i < popup->count(); ++i)
            r << popup->itemText(i);
        return r;
    }
    // Swaps the source of the port list and has it read again. Call it before open() so that the
    // dialog is filled from the new list.
    void setPorts(const QList<SerialDevice>& devices)
    {
        auto fake = std::make_unique<FakeSerialDevices>();
        fake->devices = devices;
        AppPorts::current()->serialPortList().setEnumerator(std::move(fake));
        AppPorts::current()->GetSerialPorts(false, true);
    }
    // The texts of the message boxes since the last TestSeams::reset(). A test with several rounds
    // resets in between, so each round sees its own warnings.
    QStringList warnings() const
    {
        QStringList w;
        for (const Prompter::Message& m : TestSeams::prompter()->messages())
            w << m.text;
        return w;
    }
    std::unique_ptr<FakeOptionsTerminal> m_t;
    std::unique_ptr<FakeSubDialogsScope> m_sub;
    QPointer<WinConnOptions> m_d;
};

void tst_ConnOptionsPages::init()
{
    TestSeams::reset();
    m_t = std::make_unique<FakeOptionsTerminal>();
    m_sub = std::make_unique<FakeSubDialogsScope>();
    // Starts with no ports at all, so the rows in the tests do not depend on the serial ports of
    // the machine they run on.
    setPorts({});
}

void tst_ConnOptionsPages::cleanup()
{
    // As in use, the dialog has to go before the sub-dialogs and the terminal it works with.
    delete m_d;
    m_sub.reset();
    m_t.reset();
}

// ---- Serial Port ----

void tst_ConnOptionsPages::serialSettingsShownAndStored()
{
    // The baud rate is kept as the rate itself, while data bits, parity and stop bits are kept as
    // row numbers: 2 is the row "7" in the first list, "Even" in the second and "2" in the third.
    m_t->BaudRate = 57600;
    m_t->DataBits = 2;
    m_t->Parity = 2;
    m_t->StopBits = 2;
    m_t->FlowControlCTS = true;
    m_t->DTRDefaultState = false;
    m_t->UseSoftwareSupportedFlowControl = false;
    WinConnOptions* d = open();
    QCOMPARE(d->PopBaudrate()->currentText(), QString("57600"));
    // The list ends with an empty row and then the action row; the rates come before them.
    QCOMPARE(rows(d->PopBaudrate()).mid(rows(d->PopBaudrate()).size() - 2), QStringList({"", "Custom..."}));
    QCOMPARE(d->PopDataBits()->currentText(), QString("7"));
    QCOMPARE(d->PopParity()->currentText(), QString("Even"));
    QCOMPARE(d->PopStopBits()->currentText(), QString("2"));
    QVERIFY(d->chkFlowControl(0)->isChecked());
    // Of each pair of state buttons index 0 stands for true and index 1 for false, so a DTR state
    // of false checks the second one.
    QVERIFY(d->radioDTR(1)->isChecked() && !d->radioDTR(0)->isChecked());
    QVERIFY(d->radioRTS(0)->isChecked());
    QVERIFY(!d->chkUseSoftwareSupportedFlowControl()->isChecked());
    QVERIFY(!d->PortSettingsChanged);  // filling sets nothing

    d->PopDataBits()->setCurrentIndex(0);
    d->PopParity()->setCurrentIndex(4);
    d->PopStopBits()->setCurrentIndex(1);
    d->radioRTS(1)->setChecked(true);
    pressOK();
    // Rate and DTR state were not touched in the dialog and have to come back unchanged beside the
    // edited values.
    QCOMPARE(m_t->BaudRate, 57600);
    QCOMPARE(m_t->DataBits, 0);
    QCOMPARE(m_t->Parity, 4);
    QCOMPARE(m_t->StopBits, 1);
    QVERIFY(!m_t->RTSDefaultState);
    QVERIFY(!m_t->DTRDefaultState);
    // OK hands the port name to the terminal even when the port was not changed.
    QVERIFY(m_t->calls.contains("usePortName " + m_t->PortName));
    QCOMPARE(kindOf(m_t->portConnection), 0);
}

// The options go to the port straight away only if it is a serial port, it is open, and a setting
// of the line itself changed. Each row that expects no call breaks one of these three conditions.
void tst_ConnOptionsPages::portOptionsReachOnlyAnOpenSerialPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("type");
    QTest::newRow("open serial, data bits") << "/dev/ttyS9" << true << "databits" << true << 0;
    QTest::newRow("open serial, baud rate") << "/dev/ttyS9" << true << "baud" << true << 0;
    // The DTR choice is the state to use by default and not an option of the running line, so
    // changing it alone sends nothing to the port.
    QTest::newRow("open serial, DTR state only") << "/dev/ttyS9" << true << "dtr" << false << 0;
    QTest::newRow("open serial, display only") << "/dev/ttyS9" << true << "display" << false << 0;
    QTest::newRow("closed serial") << "/dev/ttyS9" << false << "databits" << false << 0;
    QTest::newRow("TCP") << "TCP:127.0.0.1:23" << true << "databits" << false << 1;
    QTest::newRow("NULL") << "NULL" << true << "databits" << false << 2;
}

void tst_ConnOptionsPages::portOptionsReachOnlyAnOpenSerialPort()
{
    QFETCH(QString, port);
    QFETCH(bool, open);
    QFETCH(QString, change);
    QFETCH(bool, applied);
    QFETCH(int, type);
    m_t->PortName = port;
    m_t->CustomPortName = port;
    m_t->PortOpen = open;
    m_t->mPauseDisplay = true;
    // The local variable open hides the method of that name, hence this->.
    WinConnOptions* d = this->open();
    // The port cannot be exchanged while it is open, but its rate can still be changed.
    QCOMPARE(d->PopPort()->isEnabled(), !open);
    QCOMPARE(d->LabPort()->isEnabled(), !open);
    QVERIFY(d->PopBaudrate()->isEnabled());
    // Filling the dialog may have set the flag; cleared, it tells only of the change made next.
    d->DisplayRefreshRequired = false;
    if (change == QLatin1String("databits"))
        d->PopDataBits()->setCurrentIndex(1);
    else if (change == QLatin1String("baud"))
        d->PopBaudrate()->setCurrentIndex(rowOf(d->PopBaudrate(), "115200"));
    else if (change == QLatin1String("dtr"))
        d->radioDTR(1)->setChecked(true);
    else
        d->chkLF()->setChecked(!d->chkLF()->isChecked());
    pressOK();
    QCOMPARE(m_t->calls.contains("setPortOptions"), applied);
    QVERIFY(m_t->calls.contains("usePortName " + port));
    QCOMPARE(kindOf(m_t->portConnection), type);
    // Of the four kinds of change only the display one sets the display going again on OK.
    QCOMPARE(m_t->calls.contains("pauseDisplay 0"), change == QLatin1String("display"));
    QCOMPARE(m_t->PortName, port);
}

// XON excludes both CTS and DTR, whereas CTS and DTR may be on together. The clicks go through
// each of these cases in turn.
void tst_ConnOptionsPages::flowControlBoxesExcludeEachOther()
{
    m_t->FlowControlCTS = true;
    m_t->FlowControlXON = true;
    WinConnOptions* d = open();
    // Settings holding XON with CTS show XON alone.
    QVERIFY(!d->chkFlowControl(0)->isChecked());
    QVERIFY(d->chkFlowControl(2)->isChecked());
    // Dropping CTS while the dialog is filled is no change by the user and must not count as one.
    QVERIFY(!d->PortSettingsChanged);
    d->chkFlowControl(0)->click();
    QVERIFY(!d->chkFlowControl(2)->isChecked());
    d->chkFlowControl(1)->click();
    QVERIFY(d->chkFlowControl(0)->isChecked() && d->chkFlowControl(1)->isChecked());
    // One click on XON clears the two others together.
    d->chkFlowControl(2)->click();
    QVERIFY(!d->chkFlowControl(0)->isChecked() && !d->chkFlowControl(1)->isChecked());
    QVERIFY(d->PortSettingsChanged);
    pressOK();
    QVERIFY(!m_t->FlowControlCTS && !m_t->FlowControlDTR && m_t->FlowControlXON);
}

// An answer of zero or less counts as cancelled: the earlier rate is selected again and the
// terminal's custom rate stays at -1.
void tst_ConnOptionsPages::customBaudRate_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("custom");  // the terminal's custom rate afterwards
    QTest::addColumn<bool>("changed");
    QTest::newRow("250000 added last") << QVariant(250000) << "250000" << 250000 << true;
    QTest::newRow("a listed rate adds no row") << QVariant(9600) << "9600" << 9600 << true;
    // Reselecting the rate chosen before counts as a choice, as any selection does.
    QTest::newRow("cancel") << QVariant(-1) << "57600" << -1 << true;
    QTest::newRow("zero") << QVariant(0) << "57600" << -1 << true;
    QTest::newRow("negative") << QVariant(-5) << "57600" << -1 << true;
}

void tst_ConnOptionsPages::customBaudRate()
{
    QFETCH(QVariant, answer);
    QFETCH(QString, selected);
    QFETCH(int, custom);
    QFETCH(bool, changed);
    m_t->BaudRate = 57600;
    WinConnOptions* d = open();
    const int before = d->PopBaudrate()->count();
    // The answer has to be in place before the row is chosen, since the sub-dialog takes it as
    // soon as it is run.
    m_sub->fake->answers = {answer};
    TestWidgets::chooseRow(d->PopBaudrate(), rowOf(d->PopBaudrate(), "Custom..."));
    // The sub-dialog is offered the rate selected so far, 57600, and not the text of the action
    // row.
    QTRY_COMPARE(m_sub->fake->calls, QStringList{"baud 57600"});
    QCOMPARE(d->PopBaudrate()->currentText(), selected);
    QCOMPARE(m_t->CustomBaudrate, custom);
    QCOMPARE(d->PortSettingsChanged, changed);
    // 230400 is the highest rate listed beforehand, so 250000 adds a row, while 9600 finds its own
    // and the -1 of a cancelled entry adds none.
    QCOMPARE(d->PopBaudrate()->count(), before + (custom > 230400 ? 1 : 0));
    if (custom == 250000) {
        QCOMPARE(m_t->BaudRates.last(), 250000);
        // The custom rate is placed directly below the highest listed one, before the rows that
        // end the list.
        QCOMPARE(rowOf(d->PopBaudrate(), "250000"), rowOf(d->PopBaudrate(), "230400") + 1);
        // A second custom rate takes the first one's place.
        m_sub->fake->answers = {500000};
        TestWidgets::chooseRow(d->PopBaudrate(), rowOf(d->PopBaudrate(), "Custom..."));
        QTRY_COMPARE(d->PopBaudrate()->currentText(), QString("500000"));
        // Only one custom rate is kept: 500000 takes the row of 250000, and the terminal's list
        // loses the old value.
        QVERIFY(!m_t->BaudRates.contains(250000));
        // Cancel keeps the custom rate; the terminal's rate is untouched.
        d->btnCancel()->click();
        // The custom rate reaches the terminal when the sub-dialog is confirmed, not on OK, so
        // Cancel does not take it back. The rate in use is set on OK only.
        QCOMPARE(m_t->CustomBaudrate, 500000);
        QCOMPARE(m_t->BaudRate, 57600);
    }
}

void tst_ConnOptionsPages::rowPassedByKeysKeepsTheSetting_data()
{
    QTest::addColumn<QString>("list");
    // These four lists end with a row that opens a sub-dialog when it is chosen with the mouse.
    for (const char* list : {"PopBaudrate", "popTextSize", "pSizeLineMode", "popHexSize"})
        QTest::newRow(list) << list;
}

// Down to the last row ("Custom..." or "Other...") opens nothing, and OK with it selected
// keeps the terminal's value.
void tst_ConnOptionsPages::rowPassedByKeysKeepsTheSetting()
{
    QFETCH(QString, list);
    m_t->BaudRate = 57600;
    m_t->TextFontSize = 15;
    m_t->InputFontSize = 12;
    m_t->HexFontSize = 10;
    // The object names of the controls equal their accessor names, so the list can be found by the
    // text in the data row.
    auto* box = open()->findChild<QComboBox*>(list);
    QVERIFY(box);
    // Stops at the last row. The count bounds the number of key presses, so a list in which the
    // key has no effect ends in a failure and not in an endless loop.
    for (int i = 0; i < box->count() && box->currentIndex() != box->count() - 1; ++i) {
        QTest::keyClick(box, Qt::Key_Down);
        QCoreApplication::processEvents();  // as between a person's keys
    }
    QCOMPARE(box->currentIndex(), box->count() - 1);
    QVERIFY(m_sub->fake->calls.isEmpty());
    pressOK();
    // All four values are compared for each list, so an OK that kept the list under test but
    // changed one of the others fails too.
    const QMap<QString, int> kept{{"baud", m_t->BaudRate}, {"text", m_t->TextFontSize},
                                  {"input", m_t->InputFontSize}, {"hex", m_t->HexFontSize}};
    QCOMPARE(kept, (QMap<QString, int>{{"baud", 57600}, {"text", 15}, {"input", 12}, {"hex", 10}}));
    QVERIFY(m_sub->fake->calls.isEmpty());
}

void tst_ConnOptionsPages::portRowsAndChoices()
{
    // A device with a description is listed as "name (description)", one without by its name
    // alone. The three fixed rows follow the devices.
    setPorts({FakeSerialDevices::device("/dev/ttyFAKE0", "USB Serial Port", 115200),
              FakeSerialDevices::device("/dev/ttyFAKE1")});
    m_t->PortName = "/dev/TTYfake0";  // letter case ignored
    WinConnOptions* d = open();
    QCOMPARE(rows(d->PopPort()), QStringList({"/dev/ttyFAKE0 (USB Serial Port)", "/dev/ttyFAKE1", "Custom...",
                                              "TCP Connection...", "NULL Device"}));
    QCOMPARE(d->PopPort()->currentIndex(), 0);
    d->PopPort()->setCurrentIndex(1);
    QVERIFY(d->PortSettingsChanged);
    pressOK();
    // The name is stored without the description that the list shows.
    QCOMPARE(m_t->PortName, QString("/dev/ttyFAKE1"));

    // A port the list does not hold: no row, and OK keeps the port name.
    m_t->PortName = "/dev/gone";
    m_t->LostPort = true;
    open();
    // No row is selected, instead of the first one, so OK cannot quietly switch the terminal to
    // another port.
    QCOMPARE(m_d->PopPort()->currentIndex(), -1);
    pressOK();
    QCOMPARE(m_t->PortName, QString("/dev/gone"));
    QVERIFY(m_t->LostPort);

    // An action row left selected by code counts as no choice.
    m_t->PortName = "NULL";
    open();
    QCOMPARE(m_d->PopPort()->currentText(), QString("NULL Device"));
    // GUISet is raised around the selection to mark it as made by code. The empty call log at the
    // end shows that no sub-dialog was opened for it.
    m_d->GUISet = true;
    m_d->PopPort()->setCurrentIndex(rowOf(m_d->PopPort(), "Custom..."));
    m_d->GUISet = false;
    pressOK();
    QCOMPARE(m_t->PortName, QString("NULL"));
    QVERIFY(m_sub->fake->calls.isEmpty());
}

// A custom name gets its row above "Custom...", a TCP address gets its row above "TCP
// Connection...". An empty answer means the sub-dialog was cancelled.
void tst_ConnOptionsPages::customPortAndTcpFlows_data()
{
    QTest::addColumn<QString>("terminal");  // the terminal's port
    QTest::addColumn<QString>("row");       // the action row chosen
    QTest::addColumn<QString>("answer");    // the sub-dialog's result
    QTest::addColumn<QStringList>("rows");  // PopPort afterwards
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("stored");    // PortName after OK
    QTest::addColumn<int>("type");
    const QString p0 = "/dev/ttyFAKE0 (USB Serial Port)";
    QTest::newRow("custom name") << "/dev/ttyFAKE0" << "Custom..." << "COM9"
                                 << QStringList{p0, "COM9", "Custom...", "TCP Connection...", "NULL Device"} << "COM9"
                                 << "COM9" << 0;
    QTest::newRow("custom name with a blank") << "/dev/ttyFAKE0" << "Custom..." << "My Port"
        << QStringList{p0, "My Port", "Custom...", "TCP Connection...", "NULL Device"} << "My Port" << "My Port" << 0;
    // Cancelled: the list as it was, on the terminal's row.
    QTest::newRow("custom cancelled on a listed port") << "/dev/ttyFAKE0" << "Custom..." << ""
        << QStringList{p0, "Custom...", "TCP Connection...", "NULL Device"} << p0 << "/dev/ttyFAKE0" << 0;
    QTest::newRow("custom cancelled on NULL") << "NULL" << "Custom..." << ""
        << QStringList{p0, "Custom...", "TCP Connection...", "NULL Device"} << "NULL Device" << "NULL" << 2;
    QTest::newRow("TCP client") << "/dev/ttyFAKE0" << "TCP Connection..." << "TCP:10.0.0.2:23"
        << QStringList{p0, "Custom...", "TCP:10.0.0.2:23", "TCP Connection...", "NULL Device"} << "TCP:10.0.0.2:23"
        << "TCP:10.0.0.2:23" << 1;
    QTest::newRow("TCP server") << "NULL" << "TCP Connection..." << "TCPSERVER:5000"
        << QStringList{p0, "Custom...", "TCPSERVER:5000", "TCP Connection...", "NULL Device"} << "TCPSERVER:5000"
        << "TCPSERVER:5000" << 1;
    QTest::newRow("TCP cancelled on a serial port") << "/dev/ttyFAKE0" << "TCP Connection..." << ""
        << QStringList{p0, "Custom...", "TCP Connection...", "NULL Device"} << p0 << "/dev/ttyFAKE0" << 0;
    // The TCP row was there from the start, since the terminal's port is that address; cancelling
    // must bring the selection back to it.
    QTest::newRow("TCP cancelled on a TCP port") << "TCP:1.2.3.4:5" << "TCP Connection..." << ""
        << QStringList{p0, "Custom...", "TCP:1.2.3.4:5", "TCP Connection...", "NULL Device"} << "TCP:1.2.3.4:5"
        << "TCP:1.2.3.4:5" << 1;
    // A custom name the list holds already: that row, none added.
    QTest::newRow("custom name of a listed port") << "NULL" << "Custom..." << "/dev/ttyfake0"
        << QStringList{p0, "Custom...", "TCP Connection...", "NULL Device"} << p0 << "/dev/ttyFAKE0" << 0;
    QTest::newRow("custom name of the TCP row") << "TCP:1.2.3.4:5" << "Custom..." << "TCP:1.2.3.4:5"
        << QStringList{p0, "Custom...", "TCP:1.2.3.4:5", "TCP Connection...", "NULL Device"} << "TCP:1.2.3.4:5"
        << "TCP:1.2.3.4:5" << 1;
}

void tst_ConnOptionsPages::customPortAndTcpFlows()
{
    QFETCH(QString, terminal);
    QFETCH(QString, row);
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    QFETCH(QString, stored);
    QFETCH(int, type);
    setPorts({FakeSerialDevices::device("/dev/ttyFAKE0", "USB Serial Port")});
    m_t->PortName = terminal;
    WinConnOptions* d = open();
    m_sub->fake->answers = {answer};
    TestWidgets::chooseRow(d->PopPort(), rowOf(d->PopPort(), row));
    QTRY_COMPARE(m_sub->fake->calls.size(), 1);
    // The local variable rows hides the helper of that name, hence this->.
    QCOMPARE(this->rows(d->PopPort()), rows);
    QCOMPARE(d->PopPort()->currentText(), selected);
    // Coming back to the old row after a cancelled sub-dialog is not a change, unlike in the baud
    // rate list.
    QCOMPARE(d->PortSettingsChanged, !answer.isEmpty());
    pressOK();
    QCOMPARE(m_t->PortName, stored);
    QVERIFY(m_t->calls.contains("usePortName " + stored));
    // The connection is made to fit the stored name: a name with "TCP:" or "TCPSERVER:" gives TCP,
    // "NULL" gives the NULL device, and the other names here give a serial port.
    QCOMPARE(kindOf(m_t->portConnection), type);
}

void tst_ConnOptionsPages::rescanKeepsTheChoiceByName()
{
    setPorts({FakeSerialDevices::device("/dev/ttyFAKE0"), FakeSerialDevices::device("/dev/ttyFAKE1")});
    m_t->PortName = "/dev/ttyFAKE1";
    m_t->CustomPortName = "/dev/custom";
    m_t->PortOpen = false;
    WinConnOptions* d = open();
    QCOMPARE(d->PopPort()->currentIndex(), 1);
    // Only the enumerator is exchanged here and the list is not read again, so the dialog can
    // learn of it through its Rescan button alone.
    auto fake = std::make_unique<FakeSerialDevices>();
    fake->devices = {FakeSerialDevices::device("/dev/ttyFAKE1")};  // the port above went
    AppPorts::current()->serialPortList().setEnumerator(std::move(fake));
    d->btnRescan()->click();
    // The port moved from row 1 to row 0. Keeping the row number would have selected
    // "/dev/custom", which is now in row 1.
    QCOMPARE(d->PopPort()->currentText(), QString("/dev/ttyFAKE1"));
    QCOMPARE(rows(d->PopPort()).mid(1, 2), QStringList({"/dev/custom", "Custom..."}));
    // The controls must be usable again once the scan is over.
    QVERIFY(d->btnOK()->isEnabled() && d->GroupSerialOptions()->isEnabled());
    QVERIFY(!d->PortSettingsChanged);
    QVERIFY(m_sub->fake->calls.isEmpty());

    fake = std::make_unique<FakeSerialDevices>();  // now the chosen port went too
    AppPorts::current()->serialPortList().setEnumerator(std::move(fake));
    d->btnRescan()->click();
    // With its port gone the list shows no choice, although the custom port still has a row that
    // could have been taken.
    QCOMPARE(d->PopPort()->currentIndex(), -1);
}

void tst_ConnOptionsPages::portInformationMenu()
{
    setPorts({FakeSerialDevices::device("/dev/ttyFAKE0", "USB Serial Port", 115200)});
    m_t->PortName = "/dev/ttyFAKE0";
    WinConnOptions* d = open();
    NewBevelButton* info = d->BevelPortInfo();
    QStringList texts;
    for (QAction* a : info->Menu()->actions())
        texts << a->text();
    QCOMPARE(texts, QStringList({"Input Driver Name: /dev/ttyFAKE0", "Output Driver Name: /dev/ttyFAKE0",
                                 "Rated Speed: 115200", "Maximum Speed: unavailable", "Description: USB Serial Port"}));
    // PopUp takes the place of showing the menu and returns the action the user would pick, here
    // the third, the rated speed.
    info->PopUp = [](QMenu* menu, const QPoint&) { return menu->actions().at(2); };
    TestWidgets::mouse(info->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    // Picking a speed in the menu selects that rate in the baud rate list, and it counts as a
    // change like any other choice there.
    QCOMPARE(d->PopBaudrate()->currentText(), QString("115200"));
    QVERIFY(d->PortSettingsChanged);

    d->PopPort()->setCurrentIndex(rowOf(d->PopPort(), "NULL Device"));
    // The menu is rebuilt for the newly chosen port; the NULL device has no details, so a single
    // line says so.
    QCOMPARE(info->Menu()->actions().size(), 1);
    QCOMPARE(info->Menu()->actions().at(0)->text(), QString("Serial Port information unavailable"));
}

// ---- Terminal ----

void tst_ConnOptionsPages::terminalPage()
{
    m_t->TABSpaces = 4;
    // Byte sequences are shown as hex pairs: CR and LF appear as "0D 0A" and are turned back into
    // the two bytes on OK.
    m_t->EnterKeyEmulationCustomSequence = "\r\n";
    m_t->NumPadEnterKeyEmulation = 4;
    WinConnOptions* d = open();
    QCOMPARE(d->txtNoOfSpaces()->text(), QString("4"));
    QCOMPARE(d->txtCustomSequence()->text(), QString("0D 0A"));
    // Row 4 of this list is "None".
    QCOMPARE(d->popNumPadEnterKeyEmulation()->currentText(), QString("None"));
    QVERIFY(d->radioMode(0)->isChecked());
    d->radioMode(1)->setChecked(true);
    d->txtNoOfSpaces()->setText("40");
    // Lower-case digits are accepted: 1b and 5b give the escape byte and "[".
    d->txtNumPadCustomSequence()->setText("1b 5b");
    d->popEnterKeyEmulation()->setCurrentIndex(1);
    pressOK();
    QCOMPARE(m_t->TerminalMode, 1);
    // The mode is not just stored: the terminal is also told to switch to it.
    QVERIFY(m_t->calls.contains("SetTerminalMode 1"));
    QCOMPARE(m_t->TABSpaces, 40);  // as typed: a typed TAB sends at most 32 blanks
    QCOMPARE(m_t->EnterKeyEmulation, 1);
    QCOMPARE(m_t->EnterKeyEmulationCustomSequence, QByteArray("\r\n"));
    QCOMPARE(m_t->NumPadEnterKeyEmulationCustomSequence, QByteArray("\x1b["));
    QCOMPARE(m_t->NumPadEnterKeyEmulation, 4);
}

void tst_ConnOptionsPages::keywordList()
{
    // The rules are shared objects. The list rows hold references to them, so the test can follow
    // a single rule from the terminal through the list and back.
    QList<KeywordFormatRef> rules;
    for (const char* text : {"one", "two", "three", "four", "five"}) {
        auto r = std::make_shared<KeywordFormatSet>();
        r->Text = text;
        rules << r;
    }
    rules[1]->FormatLine = true;
    rules[2]->TextColor = Qt::red;
    rules[2]->Bold = true;
    m_t->KeywordFormats = rules;
    WinConnOptions* d = open();
    OptionsList* list = d->lKeywords();
    QCOMPARE(list->RowCount(), 5);
    QCOMPARE(list->cell(1, 0), QString("two"));
    // The second column shows a bullet when the rule formats the whole line and is empty
    // otherwise.
    QCOMPARE(list->cell(1, 1), QString("\u2022"));
    QCOMPARE(list->cell(0, 1), QString());
    OptionsCellStyle style;
    // Asked without a painter and with an empty rectangle: only the style that the rule gives its
    // row is wanted, and nothing is drawn.
    list->CellTextPaint(nullptr, 2, 0, QRect(), style);
    QVERIFY(style.bold && style.color == QColor(Qt::red));
    QVERIFY(!d->btnDeleteKeyword()->isEnabled());

    // Delete rows 1 and 3: three rows are left and the row now at 1 is selected.
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    d->btnDeleteKeyword()->setEnabled(true);
    // Raises the button's signal directly, so the handler is tested without the mouse handling.
    // "two" and "four" go; "one", "three" and "five" stay.
    emit d->btnDeleteKeyword()->Action();
    QCOMPARE(list->RowCount(), 3);
    QCOMPARE(list->selectedRows(), QList<int>{1});
    QCOMPARE(list->cell(1, 0), QString("three"));

    // Add above the selected row, selection cleared; the editor gets the new rule.
    emit d->btnAddKeyword()->Action();
    QCOMPARE(list->RowCount(), 4);
    QCOMPARE(list->selectedRows(), QList<int>{});
    QVERIFY(m_sub->fake->lastRule);
    // The row and the editor hold the same object. That is why a text set by the editor needs only
    // a refresh of the list to appear.
    QCOMPARE(list->rowTag(1).value<KeywordFormatRef>(), m_sub->fake->lastRule);
    m_sub->fake->lastRule->Text = "new";
    d->UpdateKeywordsList();  // what the editor's OK calls
    QCOMPARE(list->cell(1, 0), QString("new"));

    // A row moved to the top stays with its rule.
    QTreeWidgetItem* last = list->takeTopLevelItem(3);
    list->insertTopLevelItem(0, last);
    // Backspace in the list deletes the selected rows.
    list->setListIndex(2);
    QTest::keyClick(list, Qt::Key_Backspace);
    pressOK();
    QStringList texts;
    for (const KeywordFormatRef& r : m_t->KeywordFormats)
        texts << r->Text;
    QCOMPARE(texts, QStringList({"five", "one", "three"}));
    QCOMPARE(m_t->KeywordFormats.at(1), rules.at(0));  // the terminal's own objects
}

// ---- Data Handling ----

void tst_ConnOptionsPages::dataHandlingMarksTheDisplay()
{
    m_t->PlainTextEncoding = "No Such Encoding";
    m_t->FormatTABtextColumnWidth = 8;
    WinConnOptions* d = open();
    // An encoding the list does not know falls back to the first row instead of leaving nothing
    // selected.
    QCOMPARE(d->popTextEncoding()->currentIndex(), 0);
    // The boxes that change how received data looks. Each must ask for the display to be drawn
    // again.
    const QStringList touching{"chkEnableBackspace", "chkConvertNonPrint", "chkBell", "chkEOT",
                               "chkFilterASCIIescapes", "chkLF", "chkFormatTABtext", "chkReplaceSpacesWithTAB",
                               "chkRemoveHighBit", "chkCR", "chkUseRealCR", "chkFF", "chkEscClear", "chkEscEnd",
                               "chkConvertESCD", "chkETX", "chkEscHome", "chkHandleANSIFormatting"};
    for (const QString& name : touching) {
        // Cleared before each click, so a box cannot pass on the mark left by the one before it.
        d->DisplayRefreshRequired = false;
        // The cast is not checked at run time: the names in the list must be those of check boxes.
        auto* box = static_cast<QCheckBox*>(d->control(name));
        box->click();
        QVERIFY2(d->DisplayRefreshRequired, qPrintable(name));
    }
    // The counterpart: boxes that do not affect the text already shown must leave the flag alone.
    for (const QString name : {"chkEcho", "chkPlayRXsound", "chkAutoConnect", "chkCaptureTimeStamp"}) {
        d->DisplayRefreshRequired = false;
        static_cast<QCheckBox*>(d->control(name))->click();
        QVERIFY2(!d->DisplayRefreshRequired, qPrintable(name));
    }
    d->DisplayRefreshRequired = false;
    d->popTextEncoding()->setCurrentIndex(1);
    QVERIFY(d->DisplayRefreshRequired);
    d->txtFormatTABtextColumnWidth()->setText("40");
    d->txtReplaceSpacesWithTABthreshold()->setText("-3");
    // Read before OK, since the dialog may not be used after it has closed.
    const QString encoding = d->popTextEncoding()->currentText();
    pressOK();
    QCOMPARE(m_t->FormatTABtextColumnWidth, 40);
    QCOMPARE(m_t->ReplaceSpacesWithTABthreshold, -3);  // below 1: nothing is replaced
    QCOMPARE(m_t->PlainTextEncoding, encoding);
    QVERIFY(m_t->calls.contains("pauseDisplay 0"));
}

// ---- Receive ----

void tst_ConnOptionsPages::receivePageChecksAndExclusion()
{
    // Waiting for the end of a line and waiting for a termination string exclude each other, yet
    // stored settings can hold both. The dialog has to settle that when it opens.
    m_t->RXDataTimeStampWaitForEOL = true;
    m_t->RXDataTimeStampWaitForTerminationString = true;
    m_t->RXDataTimeStampSeparator = " \t ";
    m_t->RXDataTimeStampTerminationString = "\r\n";
    WinConnOptions* d = open();
    // Both on in the settings: "Wait for termination string" wins.
    QVERIFY(!d->chkRXDataTimeStampWaitForEOL()->isChecked());
    QVERIFY(d->chkRXDataTimeStampWaitForTerminationString()->isChecked());
    QCOMPARE(d->txtRXDataTimeStampTerminationString()->text(), QString("0D 0A"));
    d->chkRXDataTimeStampWaitForEOL()->click();
    QVERIFY(!d->chkRXDataTimeStampWaitForTerminationString()->isChecked());
    // The two may both be off: unlike radio buttons, clearing one does not switch the other on.
    d->chkRXDataTimeStampWaitForEOL()->click();  // clearing one sets nothing
    QVERIFY(!d->chkRXDataTimeStampWaitForTerminationString()->isChecked());
    d->chkRXDataTimeStampWaitForTerminationString()->click();
    // Zero is below the smallest size, so OK warns, corrects it to 1 and still closes.
    d->txtRXBuffer()->setText("0");
    pressOK();
    QVERIFY(!m_t->RXDataTimeStampWaitForEOL && m_t->RXDataTimeStampWaitForTerminationString);
    QCOMPARE(m_t->RXDataTimeStampSeparator, QByteArray(" \t "));
    QCOMPARE(m_t->RXDataTimeStampTerminationString, QByteArray("\r\n"));
    QCOMPARE(warnings(), QStringList{"The size of the receive buffer must be larger than zero."});
    QCOMPARE(TestSeams::prompter()->messages().at(0).title, QString("Quillmar - Warning"));
    QCOMPARE(m_t->RXBufferSize, 1);

    // Above the field's maximum: corrected with the other warning, then refused as over the
    // buffer's limit; the buffer keeps its size.
    TestSeams::reset();
    open();
    // One more than 2,147,483,647, the largest value the field takes. It is first cut to that,
    // which is still above the buffer's 268,435,456, so two warnings follow each other.
    m_d->txtRXBuffer()->setText("2147483648");
    pressOK();
    QCOMPARE(warnings(), QStringList({"The size of the receive buffer must not exceed the maximum of 2,147,483,647.",
                                      "The size of the receive buffer must not exceed the maximum of 268,435,456."}));
    QCOMPARE(m_t->RXBufferSize, 1);

    // Over the buffer's limit alone: refused with the stop icon, the limit named.
    TestSeams::reset();
    open();
    // One byte over the limit of 268,435,456 and far below the field's own maximum, so only the
    // second check speaks up.
    m_d->txtRXBuffer()->setText("268435457");
    pressOK();
    QCOMPARE(warnings(), QStringList{"The size of the receive buffer must not exceed the maximum of 268,435,456."});
    QCOMPARE(TestSeams::prompter()->messages().at(0).icon, Prompter::Icon::Stop);
    QCOMPARE(m_t->RXBufferSize, 1);

    // Memory that cannot be had: the buffer keeps its size, and says so.
    TestSeams::reset();
    // The buffer starts with a size of 100 and the fake is told to refuse the next resize. 5000
    // passes the size checks and fails only when the memory is asked for.
    m_t->bufferSize = 100;
    m_t->RXBufferSize = 100;
    m_t->resizeFails = true;
    open();
    m_d->txtRXBuffer()->setText("5000");
    pressOK();
    QCOMPARE(warnings(), QStringList{"Out of Memory."});
    // The stored size must go on matching the buffer that really exists.
    QCOMPARE(m_t->RXBufferSize, 100);
}

// ---- Transmit ----

void tst_ConnOptionsPages::transmitPageConversions()
{
    // Delays are stored in thousandths of the milliseconds shown: 1001 appears as 1.001 and 1500
    // as 1.5, without trailing zeros.
    m_t->TXCharDelay = 1001;
    m_t->TXLineDelay = 1500;
    m_t->TXPacketDelay = 20000000;
    m_t->RemoteEchoTimeout = 0;
    m_t->TXPacketSize = 2000000;
    m_t->TerminationString = "\r\n";
    WinConnOptions* d = open();
    QCOMPARE(d->txtTXCharDelay()->text(), QString("1.001"));
    QCOMPARE(d->txtTXLineDelay()->text(), QString("1.5"));
    // Settings out of range are shown as they are; only OK brings them into range.
    QCOMPARE(d->txtTXPacketDelay()->text(), QString("20000"));
    QCOMPARE(d->txtTXPacketSize()->text(), QString("2000000"));
    QCOMPARE(d->txtTerminationString()->text(), QString("0D 0A"));
    // Nothing was edited, so what changes below is the work of the range checks alone.
    pressOK();
    QCOMPARE(m_t->TXCharDelay, 1001);         // exactly, without a floating-point product
    QCOMPARE(m_t->TXLineDelay, 1500);
    QCOMPARE(m_t->TXPacketDelay, 10000000);   // capped at 10000 ms
    QCOMPARE(m_t->RemoteEchoTimeout, 0);
    // 2,000,000 is cut to the maximum of 1,048,576 with a warning, whereas the delay above is
    // capped without one: the list of warnings has a single entry.
    QCOMPARE(m_t->TXPacketSize, 1048576);
    QCOMPARE(warnings(), QStringList{"The transmit packet size must not exceed the maximum of 1,048,576."});

    TestSeams::reset();
    open();
    // An empty field counts as less than one: it is stored as 1 with the warning for sizes that
    // are too small.
    m_d->txtTXPacketSize()->clear();
    m_d->txtTXLineDelay()->setText("2.5");
    pressOK();
    QCOMPARE(m_t->TXPacketSize, 1);
    QCOMPARE(m_t->TXLineDelay, 2500);
    QCOMPARE(warnings(), QStringList{"The transmit packet size must be larger than zero."});
}

// ---- Macros ----

void tst_ConnOptionsPages::macrosPage()
{
    // A macro is its text, optionally followed by a TAB and a label. The label is shown if there
    // is one, otherwise the text, as with "hello". The list has a repeated label and one equal to
    // the fixed row "None", so a search by name alone could go wrong.
    m_t->TxMacros = {"ATZ\tReset", "hello", "x\tReset", "y\tNone"};
    m_t->AutoRunMacro = "reset";
    m_t->AutoPrefixMacro = "gone";
    m_t->AutoPostfixMacro = "hello";
    WinConnOptions* d = open();
    QCOMPARE(d->lTxMacros()->RowCount(), 4);
    QCOMPARE(d->lTxMacros()->cell(0, 0), QString("Reset"));
    // In the three popups macro n, counted from 0, stands at row n + 2, so the "Reset" at index 2
    // is row 4. "reset" finds it although the letter case differs.
    QCOMPARE(d->popAutoStartTxMacro()->currentIndex(), 4);  // the later "Reset"
    // A stored name that no macro has any more is shown as "None".
    QCOMPARE(d->popAutoPrefixTxMacro()->currentText(), QString("None"));
    QCOMPARE(d->popAutoPostfixTxMacro()->currentText(), QString("hello"));
    d->popAutoPostfixTxMacro()->setCurrentIndex(5);  // the macro labelled "None"

    // The macro manager's OK rebuilds the lists and reselects the stored choices.
    emit d->btnManageMacros()->Action();
    QCOMPARE(m_sub->fake->calls, QStringList{"macros"});
    // Does by hand what the manager would have done: the terminal's macros change first, then the
    // dialog is told to fill its lists again.
    m_t->TxMacros = {"ATZ\tReset"};
    d->UpdateMacrosList();
    QCOMPARE(d->popAutoPostfixTxMacro()->currentText(), QString("None"));
    QCOMPARE(d->popAutoStartTxMacro()->currentText(), QString("Reset"));
    d->popAutoPrefixTxMacro()->setCurrentIndex(2);
    pressOK();
    // The stored name takes the spelling of the label in the list, "Reset" in place of "reset".
    QCOMPARE(m_t->AutoRunMacro, QString("Reset"));
    QCOMPARE(m_t->AutoPrefixMacro, QString("Reset"));
    // The row "None" is stored as an empty name.
    QCOMPARE(m_t->AutoPostfixMacro, QString());
}

// ---- Forwarding ----

void tst_ConnOptionsPages::forwardingPage()
{
    // Three lists side by side: entry n of the sources and destinations belongs to terminal n. The
    // letters R and T in an entry are its check marks.
    m_t->ForwardTerminals = {"A", "B", "C"};
    m_t->ForwardSources = {"R", "TR"};  // one entry short
    m_t->ForwardDestinations = {"T", "", "RT"};
    m_t->names = {"Untitled_3", "A", "D", "untitled_3", "E"};
    WinConnOptions* d = open();
    OptionsList* list = d->lTerminals();
    QCOMPARE(list->RowCount(), 3);
    // Columns 0 and 1 are R and T of the source, column 2 the name, columns 3 and 4 R and T of the
    // destination. "A" has source R and destination T, so columns 0 and 4 are checked.
    QVERIFY(list->cellCheck(0, 0) && !list->cellCheck(0, 1) && list->cellCheck(0, 4));
    QVERIFY(list->cellCheck(1, 0) && list->cellCheck(1, 1));
    // The sources have no entry for "C", which reads as no marks; its destination "RT" is still
    // taken from its own list.
    QVERIFY(!list->cellCheck(2, 0) && !list->cellCheck(2, 1) && list->cellCheck(2, 3));

    // The Add menu offers the other terminals not yet listed.
    NewBevelButton* add = d->btnAddTerm();
    QStringList offered;
    add->PopUp = [&](QMenu* menu, const QPoint&) -> QAction* {
        // "A" is listed already, and both spellings of the terminal's own name are left out, which
        // leaves "D" and "E".
        for (QAction* a : menu->actions())
            offered << a->text();
        return menu->actions().value(0);
    };
    // Row 1 is selected, so "D" goes in above "B" and the rows become A, D, B, C.
    list->setListIndex(1);
    TestWidgets::mouse(add->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    QCOMPARE(offered, QStringList({"D", "E"}));
    QCOMPARE(list->RowCount(), 4);
    QCOMPARE(list->cell(1, 2), QString("D"));   // above the selected row
    QVERIFY(!list->cellCheck(1, 0));
    // Delete the last row: the new last row is selected.
    list->setListIndex(3);
    emit d->btnDeleteTerm()->Action();
    QCOMPARE(list->RowCount(), 3);
    QCOMPARE(list->selectedRows(), QList<int>{2});
    list->setCellCheck(1, 1, true);
    pressOK();
    QCOMPARE(m_t->ForwardTerminals, QStringList({"A", "D", "B"}));
    // The marks are written anew from the check boxes in the order R, T, so the "TR" of "B" comes
    // back as "RT".
    QCOMPARE(m_t->ForwardSources, QStringList({"R", "T", "RT"}));
    QCOMPARE(m_t->ForwardDestinations, QStringList({"T", "", ""}));
}

// ---- Toolbar ----

void tst_ConnOptionsPages::toolbarPage()
{
    BetterToolBar bar;
    QList<BetterToolbarButton*> buttons;
    for (const char* name : {"New", "Open", "SendFiles"}) {
        // The buttons are children of bar, which is declared in this test and destroys them when
        // the test ends.
        auto* b = new BetterToolbarButton(name, &bar);
        b->Label = QString(name) + " label";
        b->setHelpTag(b->Label);
        b->setIcon(BetterToolbarButton::CreateIcon(Resources::_x_icon_connect(), false));
        buttons << b;
    }
    // Yields the two buttons used below, "New" and "SendFiles": the repeated "New" and the unknown
    // "Bogus" are passed over, and "SendFile" is accepted for "SendFiles".
    bar.InitializeButtons("New,New,Bogus,SendFile", buttons);
    m_t->ToolBarButtons = buttons;
    m_t->items = {bar.ButtonAt(0), bar.ButtonAt(1)};
    m_t->ShowToolbarButtonLabels = false;
    WinConnOptions* d = open();
    OptionsList* list = d->lToolbarButtons();
    QCOMPARE(list->RowCount(), 2);
    QCOMPARE(list->cell(1, 0), QString("SendFiles"));
    QCOMPARE(buttons[0]->HelpTag(), QString());  // no tool tips while the dialog is open

    // Each icon lies whole in the room left of its text, clear of the list's left edge.
    d->lbPages()->setCurrentRow(9);
    // The icons are checked in the painted picture, so the page has to be chosen and the window on
    // screen before the list is grabbed.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const QImage shot = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    int drawnIcons = 0;
    for (int row = 0; row < list->RowCount(); ++row) {
        // visualRect() is in the viewport's coordinates, the same as in the picture, which was
        // taken of the viewport and not of the whole list.
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // Both start at the wrong ends, so a row in which no drawn pixel is found leaves right
        // smaller than left and can be told from a row with an icon.
        int left = cell.right(), right = cell.left() - 1;
        for (int y = cell.top(); y < cell.bottom() - 1; ++y)
            for (int x = cell.left(); x < cell.left() + 42; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts as drawn when its three channels together differ from the
                // background by more than 60: 20 in each is still background, 21 in each is not.
                if (qAbs(c.red() - base.red()) + qAbs(c.green() - base.green()) + qAbs(c.blue() - base.blue()) > 60) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        // No icon was drawn in this row, so there is no place to check.
        if (right < left)
            continue;
        ++drawnIcons;
        QVERIFY2(left >= cell.left() + 2, qPrintable(QStringLiteral("row %1 icon starts at %2").arg(row).arg(left)));
        QVERIFY(right < cell.left() + 42);
    }
    // Rows without an icon are skipped above, so a list that painted none at all would pass
    // without this check.
    QVERIFY(drawnIcons > 0);

    QStringList offered;
    d->btnAdd()->PopUp = [&](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* a : menu->actions())
            offered << a->text();
        return menu->actions().value(1);  // "Separator"
    };
    TestWidgets::mouse(d->btnAdd()->mCanvas(), QEvent::MouseButtonPress, {5, 5});
    // Buttons already in the toolbar are not offered again, while the separator and the two spaces
    // end the menu.
    QCOMPARE(offered, QStringList({"Open", "Separator", "Space", "FlexSpace"}));
    // No row is selected, so the new entry goes to the end.
    QCOMPARE(list->cell(2, 0), QString("Separator"));
    d->chkShowToolbar()->setChecked(true);
    pressOK();
    // The configuration is the names of the rows in their order, joined by commas.
    QCOMPARE(m_t->ToolbarConfig, QString("New,SendFiles,Separator"));
    QVERIFY(m_t->showToolbar);
    QVERIFY(m_t->calls.contains("initializeToolbar"));
    QCOMPARE(buttons[0]->HelpTag(), QString("New label"));  // given back on close
}

// ---- Fonts ----

void tst_ConnOptionsPages::fontsPage()
{
    // A font that is not installed, a size that is not a usual one, and a size of 0: what the
    // lists cannot hold as it stands must still come back unchanged on OK.
    m_t->TextFont = "No Such Font";
    m_t->TextFontSize = 15;
    m_t->HexFontSize = 0;
    m_t->TextFontColor = Qt::blue;
    m_t->CondenseLines = true;
    WinConnOptions* d = open();
    // Not installed: the list shows the font used in its place.
    QCOMPARE(d->popFont()->currentIndex(),
             d->popFont()->findText(terminalFont("No Such Font").family(), Qt::MatchFixedString));
    QCOMPARE(d->popTextSize()->currentText(), QString("15"));
    // The terminal's text size of 15 has its place in the hex size list as well, in numerical
    // order.
    QCOMPARE(rowOf(d->popHexSize(), "15"), rowOf(d->popHexSize(), "14") + 1);
    QCOMPARE(d->popHexSize()->currentText(), QString("0"));
    QCOMPARE(d->popTextSize()->itemText(d->popTextSize()->count() - 1), QString("Other..."));
    QCOMPARE(d->cTextColor()->ColorSelected, QColor(Qt::blue));
    QCOMPARE(d->lSource()->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(d->lSource()->toPlainText().size(), 224);
    // 15 x 0.79 is 11.85, and the fraction is dropped, not rounded.
    QCOMPARE(d->lSource()->property("lineHeight").toInt(), 11);  // 15 x 0.79
    QCOMPARE(d->lHex()->RowCount(), 16);
    // Sixteen rows of sixteen bytes: the last row starts at 15 x 16 = 240, which is F0 in hex.
    QCOMPARE(d->lHex()->cell(15, 0), QString("00F0"));
    // The first sixteen codes are control characters, so the text column shows a dot for each.
    QCOMPARE(d->lHex()->cell(0, 2), QString(16, u'.'));

    // "Other..." with 17: the list gains 17 and selects it; the preview takes the size.
    m_sub->fake->answers = {17, -1};
    TestWidgets::chooseRow(d->popTextSize(), rowOf(d->popTextSize(), "Other..."));
    QTRY_COMPARE(d->popTextSize()->currentText(), QString("17"));
    QCOMPARE(m_sub->fake->calls.last(), QString("fontsize 15"));
    // The preview follows the choice at once, before OK.
    QCOMPARE(d->lSource()->font().pointSize(), 17);
    // Cancelled in the hex size: back to the stored size.
    TestWidgets::chooseRow(d->popHexSize(), rowOf(d->popHexSize(), "Other..."));
    QTRY_COMPARE(d->popHexSize()->currentText(), QString("0"));
    QCOMPARE(rowOf(d->popHexSize(), "17"), -1);  // not rebuilt
    pressOK();
    QCOMPARE(m_t->TextFont, QString("No Such Font"));  // a missing font stays
    QCOMPARE(m_t->TextFontSize, 17);
    QCOMPARE(m_t->HexFontSize, 0);
    QVERIFY(m_t->calls.contains("ApplyFontSettings"));
}

// ---- Miscellaneous ----

void tst_ConnOptionsPages::miscellaneousPage()
{
    // The refresh interval and the reconnect delay are both shown as stored, without conversion.
    m_t->refresh = 100;
    m_t->KeepOnTop = false;
    m_t->AutoReconnectDelay = 250;
    WinConnOptions* d = open();
    QCOMPARE(d->txtRefreshInterval()->text(), QString("100"));
    QCOMPARE(d->txtAutoReconnectDelay()->text(), QString("250"));
    // Below the smallest interval: 5 is raised to 10, without a message being checked here.
    d->txtRefreshInterval()->setText("5");
    // The fraction is cut off, so 12.9 becomes 12 and not 13.
    d->txtAutoReconnectDelay()->setText("12.9");
    d->chkKeepOnTop()->setChecked(true);
    pressOK();
    QCOMPARE(m_t->refresh, 10);
    QCOMPARE(m_t->AutoReconnectDelay, 12);
    QVERIFY(m_t->KeepOnTop);
    // The window's stacking is changed once, because the box went from off to on.
    QCOMPARE(TestSeams::desktop()->calls, QStringList{"onTop 1"});
    // The status is brought up to date before the window is marked as changed.
    QVERIFY(m_t->calls.indexOf("showStatus") < m_t->calls.indexOf("setChanged 1"));

    // OK without a change: no stacking call, the window is still marked changed.
    TestSeams::reset();
    // The terminal's log goes on from one round to the next and is not touched by
    // TestSeams::reset(), so it is emptied separately.
    m_t->calls.clear();
    open();
    QCOMPARE(TestSeams::desktop()->calls, QStringList{"onTop 1"});  // the dialog itself stays on top
    // Drops the call that opening the dialog made for itself, so what is left after OK belongs to
    // OK.
    TestSeams::desktop()->calls.clear();
    pressOK();
    QVERIFY(TestSeams::desktop()->calls.isEmpty());
    QVERIFY(m_t->calls.contains("setChanged 1"));
}

// As the class is declared in a source file, the code moc makes for it is included right after
// this line.
QUILLMAR_TEST_MAIN(tst_ConnOptionsPages)
#include "tst_ConnOptionsPages.moc"
