// Numbers that size memory or time are held to their bounds on every way in: the settings
// text, a script's SetParameter and the connection options dialog hold them from above and
// keep numbers at or below zero as read; a received TAB with a hostile column width stays a
// few blanks, a typed TAB with a hostile number of blanks at most 32.
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/receive/FilterOptions.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "automation/ScriptEngine.h"
#include "ui/WindowRegistry.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "controls/NewEditField.h"
#include "formats/SettingBounds.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TerminalSettings.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// Opens a new window for each test through the script engine, sends oversized numbers in by one
// route and reads back what was kept. Most checks read through valueOf, which looks at the
// settings text the window would write, so they see the stored value and not the input.
class tst_SettingBounds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tableKeepsTheDefaults();
    void hostileValuesAreHeld_data();
    void hostileValuesAreHeld();
    void dialogFieldsAreHeld_data();
    void dialogFieldsAreHeld();
    void hostileTabWidthStaysSmall();
    void hostileTabSpacesSendAtMost32();

private:
    static ScriptEngine& engine() { return *TestApp::scriptEngine(); }
    static QString valueOf(TerminalControl* w, const QString& key);
    qint64 m_id = -1;
    TerminalControl* m_w = nullptr;
    // Turns null by itself if the window is destroyed during a test, so cleanup does not delete it
    // a second time.
    QPointer<QWidget> m_window;
};

QString tst_SettingBounds::valueOf(TerminalControl* w, const QString& key)
{
    // Matching the key together with " = " keeps a key from matching a longer one that starts the
    // same; the 3 skips that separator.
    for (const QString& l : w->settingsText(true, true).split('\n'))
        if (l.startsWith(key + " = "))
            return l.mid(key.size() + 3);
    // Lets a failed comparison tell a key that is not in the text from one with an empty value.
    return "<none>";
}

void tst_SettingBounds::initTestCase()
{
    // Runs once before the first init, which uses the script engine without checking it.
    TestApp::eventOpen();
    QVERIFY(TestApp::scriptEngine());
}

void tst_SettingBounds::init()
{
    TestSeams::reset();
    m_id = engine().NewWindow();
    QVERIFY(m_id >= 0);
    QVERIFY(engine().SetParameter(m_id, "Port", "NULL"));
    m_w = TestTerminal::withId(m_id);
    QVERIFY(m_w);
    m_window = m_w->widget();
}

void tst_SettingBounds::cleanup()
{
    AppPrefs::current()->SuppressDialogs = true;
    if (m_window) {
        // The closing flag has to be set while the control still exists, so it comes before the
        // delete. m_w is not cleared afterwards; the next init replaces it.
        TestTerminal::setClosing(m_w, true);
        delete m_window.data();
    }
    AppPrefs::current()->SuppressDialogs = false;
}

void tst_SettingBounds::tableKeepsTheDefaults()
{
    // Every bounded key's reset value is inside its row.
    m_w->applySettingsText(QString());
    // Walks the table itself, so a new row is checked without touching this test.
    for (const SettingBounds::Bound& b : SettingBounds::table()) {
        const QString key = QString::fromLatin1(b.key);
        const qint64 v = valueOf(m_w, key).toLongLong();
        QVERIFY2(v >= b.min && v <= b.max, qPrintable(key));
        QVERIFY2(b.min <= b.max, qPrintable(key));
    }
}

void tst_SettingBounds::hostileValuesAreHeld_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("held");
    QTest::newRow("tab width 4e8") << "FormatTABtextColumnWidth" << "400000000" << "256";
    QTest::newRow("tab width 2e9") << "FormatTABtextColumnWidth" << "2000000000" << "256";
    // Far beyond any integer type, so the number has to be bounded before it is narrowed to an
    // integer.
    QTest::newRow("tab width 1e300") << "FormatTABtextColumnWidth" << "1e300" << "256";
    QTest::newRow("tab width hex") << "FormatTABtextColumnWidth" << "&h7FFFFFFF" << "256";
    // Numbers at or below zero pass through as read; this bound works from above only.
    QTest::newRow("tab width negative") << "FormatTABtextColumnWidth" << "-9" << "-9";
    QTest::newRow("tab width kept") << "FormatTABtextColumnWidth" << "12" << "12";
    QTest::newRow("blank threshold") << "ReplaceSpacesWithTABthreshold" << "99999999" << "256";
    // The one key here that is stored without a bound from above; hostileTabSpacesSendAtMost32
    // checks the limit applied on typing.
    QTest::newRow("tab spaces, held where typed") << "TABSpaces" << "2147483647" << "2147483647";
    QTest::newRow("connect time-out") << "ConnectionTimeout" << "2147483" << "3600";
    QTest::newRow("char delay") << "TXCharDelay" << "2147483647" << "10000000";
    // Fits in 64 bits but not in 32, so a bound applied after narrowing to int would see a
    // different number.
    QTest::newRow("line delay") << "TXLineDelay" << "9e18" << "10000000";
    QTest::newRow("packet delay negative") << "TXPacketDelay" << "-2147483648" << "-2147483648";
    QTest::newRow("packet size") << "TXPacketSize" << "2000000000" << "1048576";
    QTest::newRow("packet size kept") << "TXPacketSize" << "512" << "512";
    QTest::newRow("echo time-out") << "RemoteEchoTimeout" << "2000000000" << "10000000";
    QTest::newRow("echo time-out negative") << "RemoteEchoTimeout" << "-1" << "-1";
    QTest::newRow("text font") << "TextFontSize" << "2000000000" << "1000";
    QTest::newRow("input font") << "InputFontSize" << "65536" << "1000";
    QTest::newRow("hex font negative") << "HexFontSize" << "-40" << "-40";
    QTest::newRow("hex font") << "HexFontSize" << "4000" << "1000";
    QTest::newRow("packet size zero") << "TXPacketSize" << "0" << "0";
    QTest::newRow("reconnect delay") << "AutoReconnectDelay" << "2147483647" << "10000";
    QTest::newRow("refresh interval") << "RefreshInterval" << "2147483647" << "10000";
    // The refresh interval is held from below as well: 0 becomes 10, where a packet size of 0
    // stays 0.
    QTest::newRow("refresh interval low") << "RefreshInterval" << "0" << "10";
}

void tst_SettingBounds::hostileValuesAreHeld()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, held);

    m_w->applySettingsText(key + " = " + value);
    QCOMPARE(valueOf(m_w, key), held);

    // Goes back to the defaults, so that the value held by the first half cannot make the script
    // half pass.
    m_w->applySettingsText(QString());
    // An oversized value still counts as success: the call returns true and the held number is
    // found by GetParameter.
    QVERIFY(engine().SetParameter(m_id, key, value));
    QCOMPARE(engine().GetParameter(m_id, key), held);
}

void tst_SettingBounds::dialogFieldsAreHeld_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("held");
    QTest::newRow("tab width") << "txtFormatTABtextColumnWidth" << "400000000" << "FormatTABtextColumnWidth" << "256";
    QTest::newRow("blank threshold") << "txtReplaceSpacesWithTABthreshold" << "1e300" << "ReplaceSpacesWithTABthreshold" << "256";
    QTest::newRow("reconnect delay") << "txtAutoReconnectDelay" << "99999999999" << "AutoReconnectDelay" << "10000";
    QTest::newRow("char delay") << "txtTXCharDelay" << "1e30" << "TXCharDelay" << "10000000";
    // The typed number fits in an int, so only the scaling between field and setting can take it
    // below the lowest int, where it stops.
    QTest::newRow("line delay negative") << "txtTXLineDelay" << "-99999999" << "TXLineDelay" << "-2147483648";
    // Shows the scale between field and setting: -5 in the dialog is stored as -5000.
    QTest::newRow("echo time-out negative") << "txtRemoteEchoTimeout" << "-5" << "RemoteEchoTimeout" << "-5000";
    QTest::newRow("refresh interval") << "txtRefreshInterval" << "2147483647" << "RefreshInterval" << "10000";
}

void tst_SettingBounds::dialogFieldsAreHeld()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, held);
    TestTerminal::openOptions(m_w, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(m_w));
    QVERIFY(d);
    auto* edit = qobject_cast<QLineEdit*>(d->control(field));
    QVERIFY(edit);
    edit->setText(text);
    // The click makes the dialog store its fields; the check then reads the settings text and not
    // the edit field.
    d->btnOK()->click();
    QCOMPARE(valueOf(m_w, key), held);
}

void tst_SettingBounds::hostileTabWidthStaysSmall()
{
    m_w->applySettingsText("FormatTABtext = true\nFormatTABtextColumnWidth = 2000000000");
    QVERIFY(m_w->terminalSettings().FormatTABtext);
    const QByteArray shown = SpecialCharacters::handle("a\tb\t", filterOptions(m_w->settings<ReceiveSettings>(), AppPrefs::current()), false);
    // With the width held to 256, "a" fills column 0 and the TAB adds 255 blanks up to column 256.
    // "b" stands there and the second TAB adds 255 more.
    QCOMPARE(shown, "a" + QByteArray(255, ' ') + "b" + QByteArray(255, ' '));

    // Options that bypass every reader are held where the TAB is expanded.
    SpecialCharOptions o;
    o.FormatTABtext = true;
    o.FormatTABtextColumnWidth = std::numeric_limits<int>::max();
    // Both TABs start on a column boundary, so each gives one full width. Unheld, the two would
    // ask for over four thousand million blanks.
    QCOMPARE(SpecialCharacters::handle("\t\t", o, false).size(), 2 * SettingBounds::kMaxTabColumnWidth);
}

void tst_SettingBounds::hostileTabSpacesSendAtMost32()
{
    // Stored as read, held where a typed TAB becomes blanks.
    m_w->applySettingsText("ReplaceTAB = true\nTABSpaces = 2147483647");
    QCOMPARE(valueOf(m_w, "TABSpaces"), QString("2147483647"));
    // The peer listens first because its port number goes into the port name below.
    const std::unique_ptr<TcpPeer> peer = TcpPeer::listen();
    m_w->terminalSettings().PortName = QString("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->connectPort();
    // Waiting here keeps the event loop running while the connection opens; the keys are sent only
    // once both ends are connected.
    QVERIFY(QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) && peer->waitForConnection());
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_Tab);
    // The x marks the end of the blanks. Waiting for 33 bytes covers 32 blanks and the x, and a
    // 33rd blank would show up in its place.
    QTest::keyClick(TestTerminal::wrapTextField(m_w), Qt::Key_X);
    QVERIFY(peer->waitForBytes(33));
    QCOMPARE(peer->received(), QByteArray(32, ' ') + "x");
}

QUILLMAR_TEST_MAIN(tst_SettingBounds)
#include "tst_SettingBounds.moc"
