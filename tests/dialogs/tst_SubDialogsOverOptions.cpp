// The settings dialogs the connection options dialog opens, each the real window answered
// by a script as a person would answer it: the custom baud rate and font sizes, the TCP
// configuration, the custom port name, the keyword editor and the macro manager, their
// results in the options dialog, the binding handed back when they close, and the options
// dialog or its terminal going away while a modal one is open.
#include "SubDialogScript.h"
#include "TestWidgets.h"
#include "TestMain.h"
#include "controls/NumberField.h"
#include "controls/NewBevelButton.h"
#include "controls/SmartColorWell.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/WinMacros.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "platform/Seams.h"
#include "terminal/settings/KeywordFormatSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace {

// Opens the options dialog over a fake terminal, makes it open a further dialog, and compares what
// reaches the options dialog and the terminal. A modal dialog is answered by a callback queued
// before the row that opens it is chosen; the callback notes what the dialog showed in locals,
// which are compared once answered() reports the answer used. The keyword editor and the macro
// manager are found through CurrentModalWindow and driven directly. That pointer, held by both the
// terminal and the options dialog, is the shared state: it names the open dialog and has to be
// handed back when it closes.
struct OpenedTcp {
    bool server = false;
    QString address, port;
    bool addressEnabled = true;
    QString title;
};

}  // namespace

// init() makes a fresh fake terminal for each row but no options dialog. Tests that need a port
// name, macros or keyword rules put them into m_t first and then call open().
class tst_SubDialogsOverOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void customNumbers_data();
    void customNumbers();
    void numberFieldLimits_data();
    void numberFieldLimits();
    void tcpConfiguration_data();
    void tcpConfiguration();
    void customPortName_data();
    void customPortName();
    void keywordAddThenCancelKeepsABlankRule();
    void keywordEditWritesTheSharedRule();
    void keywordPreviewFollowsTheControls();
    void keywordOkAfterTheOptionsDialogClosed();
    void keywordRefusedWhileThePickerIsOpen();
    void macroManagerWritesTheTerminalsMacros();
    void openerGoneWhileAModalDialogRuns_data();
    void openerGoneWhileAModalDialogRuns();

private:
    // Binds the dialog to the terminal by hand, which the later checks of CurrentModalWindow build
    // on. The pointer returned is not guarded: where the dialog may close itself, test m_d, which
    // turns null.
    WinConnOptions* open()
    {
        m_d = new WinConnOptions(*m_t, m_t->host.get());
        m_t->CurrentModalWindow = m_d;  // as the terminal shows it
        return m_d;
    }
    // Waits until the scripted modal answer has run and the handler after it has finished.
    static bool answered() { return QTest::qWaitFor([] { return TestSeams::prompter()->allAnswersUsed(); }, 5000); }
    // Null when no dialog is open over the options dialog or when it is of another kind. It goes
    // through m_d, so the options dialog must still exist. Callers that close the editor keep the
    // result in a QPointer, since the editor deletes itself.
    winKeywordFormats* keywordEditor() const { return qobject_cast<winKeywordFormats*>(m_d->CurrentModalWindow); }

    std::unique_ptr<FakeOptionsTerminal> m_t;
    QPointer<WinConnOptions> m_d;
};

void tst_SubDialogsOverOptions::init()
{
    TestSeams::reset();
    m_t = std::make_unique<FakeOptionsTerminal>();
    m_t->BaudRate = 9600;
    // Three different sizes, so that a pop-up falling back to another one's size fails its row.
    m_t->TextFontSize = 12;
    m_t->InputFontSize = 11;
    m_t->HexFontSize = 10;
}

// The options dialog works on *m_t and goes first. Where a test has already closed or destroyed
// it, m_d is null and the delete does nothing.
void tst_SubDialogsOverOptions::cleanup()
{
    delete m_d;
    m_t.reset();
}

// ---- custom baud rate and font sizes ----

void tst_SubDialogsOverOptions::customNumbers_data()
{
    // The result is the dialog's raw answer: -1 for Cancel or Escape, the lowest int for a number
    // out of range. The other columns tell what the options dialog made of it. Pasted 12.7, for
    // instance, comes back as 12, becomes the row "12" and is kept as custom value 12.
    QTest::addColumn<QString>("popup");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("result");        // what the dialog handed back
    QTest::addColumn<QString>("selected");  // the pop-up's row afterwards
    QTest::addColumn<int>("custom");        // the custom value kept; -1 the terminal's "none"
    QTest::addColumn<QString>("title");
    const QString baud = "Baudrate (Untitled_3)", font = "Font Size (Untitled_3)";
    const int none = std::numeric_limits<int>::min();
    // OK counts as a choice even when nothing was edited: 9600 becomes the custom rate, though the
    // pop-up already showed it.
    QTest::newRow("baud: OK unedited is a custom rate") << "PopBaudrate" << QStringList{"ok"} << 9600 << "9600"
                                                        << 9600 << baud;
    QTest::newRow("baud: typed, Return") << "PopBaudrate" << QStringList{"type:250000", "return"} << 250000
                                         << "250000" << 250000 << baud;
    QTest::newRow("baud: Cancel") << "PopBaudrate" << QStringList{"type:250000", "cancel"} << -1 << "9600" << -1
                                  << baud;
    QTest::newRow("baud: Escape") << "PopBaudrate" << QStringList{"type:250000", "escape"} << -1 << "9600" << -1
                                  << baud;
    QTest::newRow("baud: pasted 12.7") << "PopBaudrate" << QStringList{"paste:12.7", "ok"} << 12 << "12" << 12 << baud;
    QTest::newRow("baud: pasted letters ignored") << "PopBaudrate" << QStringList{"paste:fast", "ok"} << 9600 << "9600"
                                                  << 9600 << baud;
    // The out-of-range mark must not be taken for a rate. The pop-up stays on 9600 and no custom
    // rate is kept.
    QTest::newRow("baud: pasted beyond 64 bits") << "PopBaudrate"
                                                 << QStringList{"paste:99999999999999999999999", "ok"} << none
                                                 << "9600" << -1 << baud;
    QTest::newRow("text size: typed") << "popTextSize" << QStringList{"type:17", "ok"} << 17 << "17" << 17 << font;
    // An emptied field gives 0, which is kept as the custom size but never becomes a row: the
    // pop-up returns to 12.
    QTest::newRow("text size: emptied is no size") << "popTextSize" << QStringList{"clear", "ok"} << 0 << "12" << 0
                                                   << font;
    // Pasting gets past the limit that typing meets: numberFieldLimits() has a fourth digit
    // refused, while 5000 is taken here.
    QTest::newRow("input size: pasted 5000") << "pSizeLineMode" << QStringList{"paste:5000", "return"} << 5000
                                             << "5000" << 5000 << font;
    // With nothing chosen the custom size stays 0, where the custom rate stays -1.
    QTest::newRow("hex size: Cancel") << "popHexSize" << QStringList{"type:40", "escape"} << -1 << "10" << 0 << font;
    // 12 is in the list already. It is selected and kept as the custom size, and the check for
    // duplicates below makes sure that no second row appears.
    QTest::newRow("hex size: one the list has") << "popHexSize" << QStringList{"type:12", "ok"} << 12 << "12" << 12
                                                << font;
    QTest::newRow("baud: one the list has") << "PopBaudrate" << QStringList{"type:19200", "ok"} << 19200 << "19200"
                                            << 19200 << baud;
}

void tst_SubDialogsOverOptions::customNumbers()
{
    QFETCH(QString, popup);
    QFETCH(QStringList, actions);
    QFETCH(int, result);
    QFETCH(QString, selected);
    QFETCH(int, custom);
    QFETCH(QString, title);
    WinConnOptions* d = open();
    QString shownTitle;
    bool boundWhileOpen = false;
    // Queued before the row is chosen, because choosing it opens the dialog. The callback writes
    // into locals of this function, so the function has to wait for it with answered() before it
    // reads them.
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        shownTitle = sub.windowTitle();
        // Both pointers have to name the dialog while it is open; after it closes, the terminal's
        // goes back to the options dialog and the options dialog's own to null.
        boundWhileOpen = m_t->CurrentModalWindow == &sub && d->CurrentModalWindow == &sub;
        // The three font pop-ups share one dialog class and so one field name.
        auto* field = sub.findChild<NumberField*>(popup == "PopBaudrate" ? "txtBaudRate" : "txtFontSize");
        return SubDialogScript::act(sub, field, actions);
    });
    auto* box = d->findChild<QComboBox*>(popup);
    TestWidgets::chooseRow(box, box->findText(popup == "PopBaudrate" ? "Custom..." : "Other..."));
    QVERIFY(answered());
    // Polled, since the pop-up may settle only after the events still waiting have been handled.
    QTRY_COMPARE(box->currentText(), selected);
    QCOMPARE(shownTitle, title);
    QVERIFY(boundWhileOpen);
    QCOMPARE(m_t->CurrentModalWindow.data(), d);  // handed back when it closed
    QVERIFY(!d->CurrentModalWindow);
    QCOMPARE(popup == "PopBaudrate" ? d->CustomBaudRate : d->CustomFontSize, result);
    if (popup == "PopBaudrate") {
        // The custom rate is looked up on the terminal although the options dialog's OK was never
        // pressed. The custom font sizes are looked up on the options dialog.
        QCOMPARE(m_t->CustomBaudrate, custom);
        QCOMPARE(d->BaudRate, selected.toInt());
    } else {
        // Each font pop-up keeps its custom size in a field of its own.
        const int kept = popup == "popTextSize" ? d->CustomTextFontSize
                         : popup == "pSizeLineMode" ? d->CustomInputFontSize
                                                    : d->CustomHexFontSize;
        QCOMPARE(kept, custom);
    }
    // A value the list offers already is not added again.
    QStringList rows;
    for (int i = 0; i < box->count(); ++i)
        rows << box->itemText(i);
    // removeDuplicates() returns how many entries it took out, so 0 means that every row was there
    // once.
    QCOMPARE(rows.removeDuplicates(), 0);
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
    QVERIFY(d->findChildren<SettingsSubDialog*>().isEmpty());  // deleted after use
}

void tst_SubDialogsOverOptions::numberFieldLimits_data()
{
    // A key whose result would break the field's rule leaves the text as it was. A baud rate has
    // to stay between 1 and 100,000,000 and may not become empty; a font size may be empty or 0
    // but not 1000.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");  // else the caret is at the end
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("baud: last digit kept") << "baud" << "5" << false << int(Qt::Key_Backspace) << "5";
    // The digit would make 1,000,000,001, which is above the limit, so it is dropped.
    QTest::newRow("baud: above 100,000,000") << "baud" << "100000000" << false << int(Qt::Key_1) << "100000000";
    // Judged by the text that would result, not by the key: over a full selection 0 would leave
    // the rate 0 and is refused, while 1 in the next row is taken.
    QTest::newRow("baud: 0 over everything") << "baud" << "9600" << true << int(Qt::Key_0) << "9600";
    QTest::newRow("baud: 1 over everything") << "baud" << "9600" << true << int(Qt::Key_1) << "1";
    // Deleting everything would leave no rate, so the selection survives. The same key empties the
    // font field further down.
    QTest::newRow("baud: delete everything") << "baud" << "9600" << true << int(Qt::Key_Delete) << "9600";
    QTest::newRow("baud: minus") << "baud" << "96" << false << int(Qt::Key_Minus) << "96";
    QTest::newRow("baud: point") << "baud" << "96" << false << int(Qt::Key_Period) << "96";
    QTest::newRow("baud: letter") << "baud" << "96" << false << int(Qt::Key_A) << "96";
    QTest::newRow("font: 1000") << "font" << "100" << false << int(Qt::Key_0) << "100";
    QTest::newRow("font: emptied") << "font" << "12" << true << int(Qt::Key_Delete) << "";
    QTest::newRow("font: 0 allowed") << "font" << "12" << true << int(Qt::Key_0) << "0";
    QTest::newRow("font: point") << "font" << "12" << false << int(Qt::Key_Period) << "12";
}

void tst_SubDialogsOverOptions::numberFieldLimits()
{
    QFETCH(QString, dialog);
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(int, key);
    QFETCH(QString, after);
    WinConnOptions* d = open();
    std::unique_ptr<CustomValueDialog> sub;
    NumberField* field = nullptr;
    if (dialog == "baud") {
        // The field accessor belongs to the derived class, so the field is fetched before the
        // dialog goes into the base-class pointer. That pointer is local and deletes the dialog
        // before cleanup() deletes the options dialog it was given.
        auto* b = new winBaudRate(d, 0);
        field = b->txtBaudRate();
        sub.reset(b);
    } else {
        auto* f = new winFontSize(d, 0);
        field = f->txtFontSize();
        sub.reset(f);
    }
    // Replaces the 0 from the constructor with the row's text, so that the one key pressed below
    // is the only edit made by typing.
    field->setText(text);
    if (selectAll)
        field->selectAll();
    else
        field->setCursorPosition(int(text.size()));
    QTest::keyClick(field, Qt::Key(key));
    QCOMPARE(field->text(), after);
}

// ---- TCP configuration ----

void tst_SubDialogsOverOptions::tcpConfiguration_data()
{
    // Actions are separated by semicolons, so an address may hold colons and blanks. The opened
    // columns describe the dialog before the first action, and the selected column the port list
    // after it has closed.
    QTest::addColumn<QString>("portName");  // the terminal's
    QTest::addColumn<QString>("actions");   // the fields set, then the button
    QTest::addColumn<bool>("openedServer");
    QTest::addColumn<QString>("openedAddress");
    QTest::addColumn<QString>("openedPort");
    QTest::addColumn<QString>("selected");  // the port list's row afterwards
    QTest::newRow("server name, OK unchanged") << "TCPSERVER:5000" << "ok" << true << "127.0.0.1" << "5000"
                                               << "TCPSERVER:5000";
    QTest::newRow("client name opens as client") << "TCP:10.0.0.5:23" << "ok" << false << "10.0.0.5" << "23"
                                                 << "TCP:10.0.0.5:23";
    QTest::newRow("address trimmed") << "NULL" << "address: 10.0.0.5 ;port:1025;ok" << false << "127.0.0.1"
                                     << "1025" << "TCP:10.0.0.5:1025";
    // With the address refused there is no new name, and the list goes back to the row of the
    // terminal's own port. In the next row that port is NULL, so it shows "NULL Device".
    QTest::newRow("IPv6 refused, falls back to the terminal's") << "TCP:h:7" << "address:fe80::1;ok" << false << "h"
                                                                << "7" << "TCP:h:7";
    QTest::newRow("IPv6 refused, nothing to fall back to") << "NULL" << "address:fe80::1;ok" << false << "127.0.0.1"
                                                          << "1025" << "NULL Device";
    QTest::newRow("empty host refused") << "NULL" << "address:;port:80;ok" << false << "127.0.0.1" << "1025"
                                        << "NULL Device";
    QTest::newRow("pasted -80 made 80") << "NULL" << "port:-80;ok" << false << "127.0.0.1" << "1025" << "TCP:127.0.0.1:80";
    QTest::newRow("port 0 refused, the list stays") << "TCP:h:7" << "port:0;ok" << false << "h" << "7" << "TCP:h:7";
    // Opens as a client, hence false, and is switched to server by the first action. "x:y" would
    // be refused as a client's host but plays no part in a server's name.
    QTest::newRow("server ignores the address") << "NULL" << "server;address:x:y;ok" << false << "127.0.0.1"
                                                << "1025" << "TCPSERVER:1025";
    QTest::newRow("Cancel") << "NULL" << "port:99;cancel" << false << "127.0.0.1" << "1025" << "NULL Device";
    QTest::newRow("Escape") << "TCP:h:7" << "escape" << false << "h" << "7" << "TCP:h:7";
}

void tst_SubDialogsOverOptions::tcpConfiguration()
{
    QFETCH(QString, portName);
    QFETCH(QString, actions);
    QFETCH(bool, openedServer);
    QFETCH(QString, openedAddress);
    QFETCH(QString, openedPort);
    QFETCH(QString, selected);
    m_t->PortName = portName;
    WinConnOptions* d = open();
    OpenedTcp opened;
    bool addressFollowsMode = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& tcp = static_cast<winTCPconfig&>(sub);
        // Read before any action, so these are the values the dialog filled in from the terminal's
        // port name.
        opened = {tcp.rbType(1)->isChecked(), tcp.txtIP()->text(), tcp.txtPort()->text(), tcp.txtIP()->isEnabled(),
                  tcp.windowTitle()};
        tcp.show();
        for (const QString& a : actions.split(';')) {
            // Goes to server, back to client and to server again. The flag holds only if the
            // address field and its label go off the first time and the field comes on again in
            // between; the dialog is left as a server for the actions that follow.
            if (a == "server") {
                tcp.rbType(1)->click();
                addressFollowsMode = !tcp.txtIP()->isEnabled() && !tcp.labIP()->isEnabled();
                tcp.rbType(0)->click();
                addressFollowsMode = addressFollowsMode && tcp.txtIP()->isEnabled();
                tcp.rbType(1)->click();
            } else if (a.startsWith("address:")) {
                // Setting the text works on a disabled field too, which lets a server row carry an
                // address that has to be ignored.
                tcp.txtIP()->setText(a.mid(8));
            } else if (a.startsWith("port:")) {
                tcp.txtPort()->setText(a.mid(5));
            } else if (a == "escape") {
                QTest::keyClick(tcp.txtIP(), Qt::Key_Escape);
            } else {
                (a == "ok" ? tcp.btnOK() : tcp.btnCancel())->click();
            }
        }
        // The code set by OK, Cancel or Escape is passed on as the answer, so the options dialog
        // sees the outcome of the real buttons.
        return tcp.result();
    });
    TestWidgets::chooseRow(d->PopPort(), d->PopPort()->findText("TCP Connection..."));
    QVERIFY(answered());
    // Both a refused and a cancelled dialog have to take the list off "TCP Connection...", the row
    // that opened it.
    QTRY_COMPARE(d->PopPort()->currentText(), selected);
    QCOMPARE(opened.server, openedServer);
    QCOMPARE(opened.address, openedAddress);
    QCOMPARE(opened.port, openedPort);
    QCOMPARE(opened.addressEnabled, !openedServer);  // a server name opens with the address off
    QCOMPARE(opened.title, QString("TCP Configuration (Untitled_3)"));
    if (actions.contains("server"))
        QVERIFY(addressFollowsMode);
    QCOMPARE(m_t->CurrentModalWindow.data(), d);
    QVERIFY(!d->CurrentModalWindow);
    QCOMPARE(m_t->PortName, portName);  // the terminal changes only with the options dialog's OK
}

// ---- custom port name ----

void tst_SubDialogsOverOptions::customPortName_data()
{
    // Blanks at either end are dropped and those inside are kept: "  /dev/ttyX7 " is stored as
    // "/dev/ttyX7", and "My Port" stays whole.
    QTest::addColumn<QString>("start");  // the terminal's custom port
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::newRow("typed with blanks, Return") << "" << QStringList{"type:  /dev/ttyX7 ", "return"} << "/dev/ttyX7"
                                               << "/dev/ttyX7";
    // Typing replaces the old name only because the dialog opens with all of it selected.
    QTest::newRow("old name replaced by typing") << "/dev/ttyX12" << QStringList{"type:/dev/ttyX3", "ok"}
                                                 << "/dev/ttyX3" << "/dev/ttyX3";
    // No name: the list as it was, on the row it showed.
    QTest::newRow("Escape keeps the list") << "/dev/ttyX12" << QStringList{"escape"} << "/dev/ttyX12"
                                           << "NULL Device";
    // Nothing is left after trimming, so this ends like Escape: no name stored and the list back
    // on its row.
    QTest::newRow("blanks only are no name") << "" << QStringList{"type:   ", "ok"} << "" << "NULL Device";
    QTest::newRow("a name with a blank is kept whole") << "" << QStringList{"type:My Port", "ok"} << "My Port"
                                                       << "My Port";
}

void tst_SubDialogsOverOptions::customPortName()
{
    QFETCH(QString, start);
    QFETCH(QStringList, actions);
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    m_t->PortName = "NULL";
    m_t->CustomPortName = start;
    WinConnOptions* d = open();
    QString openedWith, title, cue;
    bool wholeSelected = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        // The keys below pass over the TCP row on their way. Should that open its dialog, the cast
        // gives null, the locals stay empty and the title check fails, where a static cast would
        // read the wrong type.
        auto* custom = dynamic_cast<winCustomPort*>(&sub);
        if (!custom)
            return sub.result();  // another dialog opened
        auto& port = *custom;
        openedWith = port.txtPort()->text();
        // For an empty start both sides are empty and this holds by itself; the row that starts
        // with /dev/ttyX12 is the one that tests the selection.
        wholeSelected = port.txtPort()->selectedText() == openedWith;
        title = port.windowTitle();
        cue = port.txtPort()->placeholderText();
        return SubDialogScript::act(sub, port.txtPort(), actions);
    });
    // Up from "NULL Device" over "TCP Connection..." to "Custom...", which Return takes.
    QComboBox* ports = d->PopPort();
    // Limited to one step for each row, so a list without "Custom..." ends the loop and fails the
    // comparison after it.
    for (int i = 0; i < ports->count() && ports->currentText() != QLatin1String("Custom..."); ++i) {
        QTest::keyClick(ports, Qt::Key_Up);
        QCoreApplication::processEvents();  // as between a person's keys
    }
    QCOMPARE(ports->currentText(), QString("Custom..."));
    // Moving over the rows with the arrow keys must not open a dialog: the queued answer is still
    // waiting until Return is pressed.
    QVERIFY(!TestSeams::prompter()->allAnswersUsed());
    QTest::keyClick(ports, Qt::Key_Return);
    QVERIFY(answered());
    QTRY_COMPARE(d->CustomPortName, stored);
    QCOMPARE(d->PopPort()->currentText(), selected);
    QCOMPARE(openedWith, start);
    QVERIFY(wholeSelected);
    QCOMPARE(title, QString("Custom Serial Port (Untitled_3)"));
    QCOMPARE(cue, QString("/dev/ttyUSB0"));
    // Set only when the name really changes. Escape with /dev/ttyX12 stored, or blanks typed over
    // an empty name, must not mark the port settings as changed.
    QCOMPARE(d->PortSettingsChanged, stored != start);
    QCOMPARE(m_t->CurrentModalWindow.data(), d);
    QVERIFY(!d->CurrentModalWindow);
}

// ---- macro manager ----

void tst_SubDialogsOverOptions::macroManagerWritesTheTerminalsMacros()
{
    // A macro is one string, its text and then, after a tab, an optional label. The first has the
    // label Modem; the second has none.
    m_t->TxMacros = {QStringLiteral("AT\\r\tModem"), QStringLiteral("ping")};
    WinConnOptions* d = open();
    emit d->btnManageMacros()->Action();
    // Guarded, because the manager deletes itself after OK and the wait below relies on the
    // pointer turning null.
    QPointer<WinMacros> manager = qobject_cast<WinMacros*>(d->CurrentModalWindow);
    QVERIFY(manager && manager->isVisible());
    QCOMPARE(m_t->CurrentModalWindow.data(), manager.data());
    QCOMPARE(manager->windowTitle(), QStringLiteral("Transmit Macros"));
    QCOMPARE(manager->lMacros()->RowCount(), 2);
    QCOMPARE(manager->lMacros()->cell(0, 1), QStringLiteral("Modem"));
    // Gives the unlabelled macro a label. On OK text and label are joined again with a tab, so
    // "ping" becomes "ping\tPing".
    manager->lMacros()->setCell(1, 1, QStringLiteral("Ping"));
    // Emptied just before OK, so that a setChanged call found afterwards can only come from there
    // on.
    m_t->calls.clear();
    manager->btnOK()->click();
    QTRY_VERIFY(!manager);
    // The macros are in the terminal as soon as the manager closes, with no OK in the options
    // dialog.
    QCOMPARE(m_t->TxMacros, QStringList({QStringLiteral("AT\\r\tModem"), QStringLiteral("ping\tPing")}));
    QVERIFY(m_t->calls.contains(QStringLiteral("setChanged 1")));
    // The options dialog's list shows the new labels, and the binding is handed back.
    QCOMPARE(d->lTxMacros()->RowCount(), 2);
    // The label sits in column 0 of this list but in column 1 of the manager's.
    QCOMPARE(d->lTxMacros()->cell(1, 0), QStringLiteral("Ping"));
    QCOMPARE(m_t->CurrentModalWindow.data(), d);
    QVERIFY(!d->CurrentModalWindow);
}

// ---- keyword editor ----

void tst_SubDialogsOverOptions::keywordAddThenCancelKeepsABlankRule()
{
    // The rule joins the options dialog's list when Add is pressed, not when the editor is
    // accepted. Cancelling the editor therefore leaves a rule with its starting values, and the
    // options dialog's OK stores it.
    WinConnOptions* d = open();
    emit d->btnAddKeyword()->Action();
    QPointer<winKeywordFormats> editor = keywordEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(m_t->CurrentModalWindow.data(), editor.data());
    QCOMPARE(editor->windowTitle(), QString("Keyword Format (Untitled_3)"));
    QCOMPARE(editor->chkFormatLine()->toolTip(),
             QString("Apply format to line ending\n\nIf checked, the keyword formatting will be applied to not only the "
                     "keyword as well as the following text until the end of the line."));
    // Escape goes to the text field, the place where a person would be typing, and has to close
    // the editor from there.
    QTest::keyClick(editor->txtText(), Qt::Key_Escape);
    QTRY_VERIFY(!editor);  // closes and deletes itself
    QCOMPARE(m_t->CurrentModalWindow.data(), d);
    QVERIFY(!d->CurrentModalWindow);
    QCOMPARE(d->lKeywords()->RowCount(), 1);
    // Closes the options dialog, so d is not used again after this.
    d->btnOK()->click();
    QCOMPARE(m_t->KeywordFormats.size(), 1);
    const KeywordFormatSet& rule = *m_t->KeywordFormats.at(0);
    QCOMPARE(rule.Text, QString());
    QCOMPARE(rule.TextColor, QColor(Qt::black));
    QVERIFY(!rule.Bold && !rule.Italic && !rule.Underline && !rule.FormatLine && !rule.CaseSensitive);
}

void tst_SubDialogsOverOptions::keywordEditWritesTheSharedRule()
{
    // Colour digits run red, green, blue: &hFF0000 has to show as red below.
    auto rule = std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR\tColor=&hFF0000\tBold=true"));
    m_t->KeywordFormats = {rule};
    WinConnOptions* d = open();

    // Cancel writes nothing.
    d->lKeywords()->setListIndex(0);
    // Opens the editor for the row selected just before; the index has to be set first.
    d->lKeywords()->DoubleClick();
    QPointer<winKeywordFormats> editor = keywordEditor();
    QVERIFY(editor);
    // Comparing shared pointers compares addresses. The editor has to hold the rule that the
    // terminal holds, or its OK would change a copy nobody else sees.
    QCOMPARE(editor->mKeywordFormat, rule);  // the very object, not a copy
    QCOMPARE(editor->txtText()->text(), QString("ERR"));
    QCOMPARE(editor->cColor()->ColorSelected, QColor(Qt::red));
    QVERIFY(editor->chkBold()->isChecked() && !editor->chkItalic()->isChecked());
    editor->txtText()->setText("WARN");
    editor->btnCancel()->click();
    QTRY_VERIFY(!editor);
    QCOMPARE(rule->Text, QString("ERR"));

    // OK writes every field and refreshes the list; cancelling the options dialog keeps it.
    d->lKeywords()->setListIndex(0);
    d->lKeywords()->DoubleClick();
    editor = keywordEditor();
    QVERIFY(editor);
    // Blanks are part of a keyword and are kept, unlike those around a port name.
    editor->txtText()->setText("  warn ");
    // Assigned directly, so no picker opens and no answer has to be queued.
    editor->cColor()->ColorSelected = QColor(Qt::blue);
    editor->chkBold()->setChecked(false);
    editor->chkItalic()->setChecked(true);
    editor->chkUnderline()->setChecked(true);
    editor->chkFormatLine()->setChecked(true);
    editor->chkCaseSensitive()->setChecked(true);
    QTest::keyClick(editor->txtText(), Qt::Key_Return);
    QTRY_VERIFY(!editor);
    // Comparing the written form of both rules checks all seven settings at once. The expected
    // rule goes through the same ToString(), so the test does not depend on how that orders or
    // spells them.
    QCOMPARE(rule->ToString(), KeywordFormatSet(QStringLiteral("Text=  warn \tColor=&h0000FF\tBold=false\tItalic=true\t"
                                                               "Underline=true\tFormatLine=true\tCaseSensitive=true"))
                                   .ToString());
    QCOMPARE(d->lKeywords()->cell(0, 0), QString("  warn "));
    QCOMPARE(d->lKeywords()->cell(0, 1), QString("•"));
    QCOMPARE(m_t->CurrentModalWindow.data(), d);
    // The editor's OK has already written into the shared rule, so cancelling the options dialog
    // has nothing left to hold back.
    d->btnCancel()->click();
    QCOMPARE(m_t->KeywordFormats.value(0), rule);
    QCOMPARE(rule->Text, QString("  warn "));
}

void tst_SubDialogsOverOptions::keywordPreviewFollowsTheControls()
{
    m_t->KeywordFormats = {std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR\tColor=&h00FF00"))};
    WinConnOptions* d = open();
    d->lKeywords()->setListIndex(0);
    d->lKeywords()->DoubleClick();
    winKeywordFormats* editor = keywordEditor();
    QVERIFY(editor);
    QLabel* preview = editor->labPreview();
    QCOMPARE(preview->text(), QString("ERR"));  // the rule from the start, in its colour
    QCOMPARE(preview->palette().color(QPalette::WindowText), QColor(Qt::green));
    // Typed after the text already there, so ERR becomes ERROR and the preview has to follow the
    // keys.
    QTest::keyClicks(editor->txtText(), "OR");
    QCOMPARE(preview->text(), QString("ERROR"));
    editor->chkBold()->click();
    editor->chkItalic()->click();
    QVERIFY(preview->font().bold() && preview->font().italic() && !preview->font().underline());
    // Kept for comparison: line formatting and case sensitivity concern where a rule applies, not
    // how it looks, so neither may alter the preview's font.
    const QFont before = preview->font();
    editor->chkFormatLine()->click();
    editor->chkCaseSensitive()->click();
    QCOMPARE(preview->font(), before);
    // Queued first, because pickColor() asks for the colour at once.
    TestSeams::prompter()->answerColor(QColor(Qt::magenta));
    editor->cColor()->pickColor();
    QCOMPARE(preview->palette().color(QPalette::WindowText), QColor(Qt::magenta));
    editor->txtText()->clear();
    QCOMPARE(preview->text(), QString());
    editor->btnCancel()->click();
}

void tst_SubDialogsOverOptions::keywordOkAfterTheOptionsDialogClosed()
{
    auto rule = std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR"));
    m_t->KeywordFormats = {rule};
    WinConnOptions* d = open();
    d->lKeywords()->setListIndex(-1);
    emit d->btnAddKeyword()->Action();
    QPointer<winKeywordFormats> added = keywordEditor();
    QVERIFY(added);
    // A share of the rule of its own, so that it can still be compared after both the editor and
    // the options dialog are gone.
    const std::shared_ptr<KeywordFormatSet> newRule = added->mKeywordFormat;
    d->btnOK()->click();  // the options dialog goes; the editor stays
    // Tested through the guarded m_d; d may point to a deleted dialog from here on.
    QTRY_VERIFY(!m_d);
    QVERIFY(added && added->isVisible());
    QCOMPARE(m_t->KeywordFormats.size(), 2);
    QVERIFY(m_t->KeywordFormats.contains(newRule));
    added->txtText()->setText("LATE");
    added->btnOK()->click();
    QTRY_VERIFY(!added);
    // The editor wrote after its opener had closed. This works because editor and terminal share
    // one rule object, so no list has to be updated.
    QCOMPARE(newRule->Text, QString("LATE"));  // written into the terminal's rule
    QVERIFY(!m_t->CurrentModalWindow);
}

namespace {
// Runs a callback in the middle of selectColor(), which lets a test press buttons while the picker
// counts as open, and then picks cyan. Messages are collected rather than shown; the remaining
// requests are answered as if nothing had been chosen.
class PickerPrompter final : public Prompter {
public:
    std::function<void()> whilePicking;
    QStringList messages;
    int message(const Message& m) override
    {
        messages << m.text;
        return 0;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QStringList openFiles(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    QString selectFolder(const FileRequest&) override { return {}; }
    std::optional<QColor> selectColor(const QColor&, const QString&, QWidget*) override
    {
        if (whilePicking)
            whilePicking();
        return QColor(Qt::cyan);
    }
    std::optional<QFont> selectFont(const QFont&, const QString&, QWidget*) override { return {}; }
    int runModal(QDialog&) override { return 0; }
};
}  // namespace

void tst_SubDialogsOverOptions::keywordRefusedWhileThePickerIsOpen()
{
    auto rule = std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERR"));
    m_t->KeywordFormats = {rule};
    WinConnOptions* d = open();
    d->lKeywords()->setListIndex(0);
    d->lKeywords()->DoubleClick();
    QPointer<winKeywordFormats> editor = keywordEditor();
    QVERIFY(editor);
    auto picker = std::make_unique<PickerPrompter>();
    // The seam takes ownership of the prompter, so a plain pointer is kept to reach it. It is good
    // only until the old prompter is put back at the end.
    PickerPrompter* p = picker.get();
    auto old = seams().setPrompter(std::move(picker));
    // Fills in a new text and then tries both ways out. Each has to be refused with a message of
    // its own, which is why the same text is expected twice.
    p->whilePicking = [&] {
        editor->txtText()->setText("NEW");
        editor->btnOK()->click();
        editor->btnCancel()->click();
    };
    editor->cColor()->pickColor();
    QCOMPARE(p->messages, QStringList({"Please close ColorPicker window first", "Please close ColorPicker window first"}));
    QVERIFY(editor && editor->isVisible());
    // The refused OK wrote nothing, though the field already holds NEW. The second OK writes that
    // text together with the picked colour.
    QCOMPARE(rule->Text, QString("ERR"));
    p->whilePicking = nullptr;
    editor->btnOK()->click();  // the picker has closed
    QTRY_VERIFY(!editor);
    QCOMPARE(rule->Text, QString("NEW"));
    QCOMPARE(rule->TextColor, QColor(Qt::cyan));
    // Done last, since p is not to be used once its prompter has been replaced.
    seams().setPrompter(std::move(old));
}

// ---- the opener going away ----

void tst_SubDialogsOverOptions::openerGoneWhileAModalDialogRuns_data()
{
    // Pop-up name and row text in one string, split at the first colon: "PopPort:TCP
    // Connection..." gives PopPort and "TCP Connection...". Four openers with two ways of going
    // make eight rows.
    QTest::addColumn<QString>("row");  // the pop-up row that opens the dialog
    QTest::addColumn<QString>("how");
    for (const char* row : {"PopBaudrate:Custom...", "popTextSize:Other...", "PopPort:TCP Connection...",
                            "PopPort:Custom..."}) {
        QTest::addRow("%s, options dialog cancelled", row) << row << "cancel";
        QTest::addRow("%s, terminal window destroyed", row) << row << "destroy";
    }
}

void tst_SubDialogsOverOptions::openerGoneWhileAModalDialogRuns()
{
    QFETCH(QString, row);
    QFETCH(QString, how);
    // A name that the dialogs do not write by themselves, so that finding it unchanged at the end
    // shows that nothing was stored.
    m_t->CustomPortName = "/dev/ttyX1";
    WinConnOptions* d = open();
    // Guarded, because destroying the host takes the dialog along while the callback is still
    // running; the OK press below depends on knowing that.
    QPointer<QDialog> opened;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        opened = &sub;
        sub.show();
        // Either way the options dialog is closed or destroyed underneath the running dialog. Only
        // the host window is released in the second case: *m_t itself has to live on for the
        // checks and for cleanup().
        if (how == "cancel")
            m_d->btnCancel()->click();
        else
            m_t->host.reset();  // the window goes, the options dialog and its dialog with it
        // Then the person presses OK in the dialog, where it is still there.
        if (opened)
            if (auto* ok = opened->findChild<QPushButton*>("btnOK"))
                ok->click();
        // Reports acceptance even though the opener has gone, the hardest case: the code that
        // waited for the answer must not apply it to a dialog that has closed or no longer exists.
        return int(QDialog::Accepted);
    });
    auto* box = d->findChild<QComboBox*>(row.section(':', 0, 0));
    TestWidgets::chooseRow(box, box->findText(row.section(':', 1)));
    QVERIFY(answered());
    QTRY_VERIFY(!opened);  // no dialog left behind
    if (how == "destroy") {
        QVERIFY(!m_d);
    } else {
        // A cancelled options dialog may be deleted a little later, so this is polled; in the
        // other case it went with the window and is checked at once.
        QTRY_VERIFY(!m_d);
        QVERIFY(!m_t->mWinConnOptions);
        QVERIFY(!m_t->CurrentModalWindow);
        QCOMPARE(m_t->CustomBaudrate, -1);  // nothing reached the terminal
        QCOMPARE(m_t->CustomPortName, QString("/dev/ttyX1"));
        QVERIFY(!m_t->calls.contains("setChanged 1"));
    }
}

QUILLMAR_TEST_MAIN(tst_SubDialogsOverOptions)
#include "tst_SubDialogsOverOptions.moc"
