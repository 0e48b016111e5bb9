// Settings text of a real terminal window: the reset defaults (golden file), write -> read ->
// write, reading rules, older keys and values, repeated keys and ParameterExists.
#include "BuildPaths.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "chart/TraceProperySet.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/TerminalSettings.h"

#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QScreen>
#include <QTimer>

// Drives a live terminal control through its settings text and checks the stored fields, the text
// written back and, for some keys, the window, timer or receive buffer behind them. Each test gets
// its own terminal, reached through the shared pointer w. Applying an empty text resets the
// settings, apart from a few keys that a reset leaves alone; a non-empty text changes only what
// its lines name. That is why most tests apply an empty text first, then the lines under test, and
// then read terminalSettings() or pick a line out of settingsText() with lineOf().
class tst_SettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void resetGivesGoldenText();
    void tableHasEveryKeyOnce();
    void writeReadWriteIsStable();
    void excludedLines();
    void conditionalLines();
    void readingRules_data();
    void readingRules();
    void olderKeysAndValues();
    void repeatedKeys();
    void traceProperties();
    void forwardingRepair();
    void windowPosition();
    void hugeValuesStayBounded();
    void rxBufferSize();
    void breaksNeverSplitLines();
    void fontsAndCapturePath();
    void parameterExists();

private:
    // Owns the terminal. w is only borrowed from it, so it is valid from init() to cleanup() and
    // must not be kept beyond that.
    std::unique_ptr<TestTerminal> m_t;
    TerminalControl* w = nullptr;
    static QString lineOf(const QString& text, const QString& key);
};

// Returns the value of the first line with this key, so a repeated key needs another check. The
// key must be spelled as it is written, since the match is case-sensitive. Including " = " in the
// match stops TextFont from finding TextFontColor. For "ChartTitle = a=b" the cut is at 10 + 3 =
// 13, which leaves "a=b".
QString tst_SettingsWindow::lineOf(const QString& text, const QString& key)
{
    for (const QString& l : text.split('\n'))
        if (l.startsWith(key + " = "))
            return l.mid(key.size() + 3);
    // Tells a line that was not written from one written with an empty value, which
    // conditionalLines() relies on.
    return "<none>";
}

void tst_SettingsWindow::init()
{
    m_t = std::make_unique<TestTerminal>();
    w = m_t->control();
}

void tst_SettingsWindow::cleanup()
{
    m_t.reset();
    w = nullptr;
}

void tst_SettingsWindow::resetGivesGoldenText()
{
    w->applySettingsText(QString());
    // The first argument leaves out WindowPosition and the second leaves out Port. Both depend on
    // the machine, so neither can stand in the golden file.
    QString text = w->settingsText(true, true);
    // The capture folder is this user's documents folder; the golden file names it <DOCS>.
    const QString docs = lineOf(text, "CapturePath");
    QCOMPARE(docs, QDir::toNativeSeparators(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath()));
    // The key is part of the replaced text, so the same folder in another value would stay as it
    // is and show up as a difference.
    text.replace("CapturePath = " + docs, "CapturePath = <DOCS>");

    QFile golden(QStringLiteral(QUILLMAR_SOURCE_RESOURCES "/../tests/terminal/settings/default_settings.golden"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    // The written text does not end with a line break, so one at the end of the golden file has to
    // go before comparing.
    const QString expected = QString::fromUtf8(golden.readAll()).trimmed();
    // Comparing line by line makes a failure show the first differing line instead of two whole
    // texts. The size check after the loop catches lines that only one side has at its end.
    if (text != expected) {
        const QStringList a = text.split('\n'), b = expected.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            QCOMPARE(a.at(i), b.at(i));
        QCOMPARE(a.size(), b.size());
    }
    // The port was left out of the compared text, so its default is checked here against what this
    // machine offers.
    QCOMPARE(w->terminalSettings().PortName, SettingsNeighbours::defaultPortName());
    QCOMPARE(w->terminalSettings().DataBits, 3);
}

// Keys are read without regard to case, so two names that differ only in case would clash. In
// lower case they fall together in the set, which then holds fewer entries than the table.
void tst_SettingsWindow::tableHasEveryKeyOnce()
{
    QSet<QString> keys;
    for (const SettingKey& k : settingsKeyTable())
        keys.insert(k.name().toLower());
    QCOMPARE(keys.size(), int(settingsKeyTable().size()));
    // Adding or removing a table row means changing this count as well.
    QCOMPARE(int(settingsKeyTable().size()), 154);
}

void tst_SettingsWindow::writeReadWriteIsStable()
{
    w->applySettingsText(QString());
    const QString input = QStringLiteral(
        "Port = NULL\nBaudRate = 115200\nDataBits = 7\nParity = E\nStopBits = 2\nViewerMode = Raster\n"
        "TerminalMode = Line\nTXHistory = one\ttwo\t\tfour\nEnterKeyEmulationCustomSequence = 1B 5B 41\n"
        "KeywordFormat = Text=ERR\tColor=&h00FF0000\tBold=True\tItalic=False\tUnderline=False\tFormatLine=True\t"
        "CaseSensitive=False\nRXDataTimeStampSeparator = 7C 20\nForwardTerminals = Untitled_1\tUntitled_2\n"
        "ForwardSources = R\tRT\nForwardDestinations = T\tT\nCaptureStartTriggerEnable = true\n"
        "CaptureStartTrigger = START=1\nTextFontColor = &h00AA3333\nChartXLimitMin = -0.125\n"
        "ChartXAxisScaleRatio = 1e-06\nChartTimeStampSeparator = 3A\n"
        "ChartTraceProperties = 1:Label=Volts\tColor=&h0000CC00\tStyle=3\tWidth=2\tMStyle=1\tScale=-3\tVisible=False\n"
        "TxMacro = ATZ\\r\tReset\nTxMacro = AT+X?<delay 0.5>\tQuery\nChartTitle = Größe\nWindowPosition = 20,40,640,480");
    w->applySettingsText(input);
    // These arguments keep Port in the text and drop WindowPosition, so the comparison does not
    // depend on where a window was placed.
    const QString first = w->settingsText(true, false);
    // A second terminal starts without the first one's values. Reading back into w could hide a
    // lost line, because the old value would still be there.
    TestTerminal other;
    other->applySettingsText(QString());
    other->applySettingsText(first);
    QCOMPARE(other->settingsText(true, false), first);
    QCOMPARE(lineOf(first, "BaudRate"), QString("115200"));
    QCOMPARE(lineOf(first, "ChartTitle"), QString::fromUtf8("Größe"));
    // The empty entry between the two tabs has to survive, or later entries would move up by one.
    QCOMPARE(lineOf(first, "TXHistory"), QString("one\ttwo\t\tfour"));
    // The input names only trace 1. Trace 0 is created to fill the gap, so the first written line
    // starts with "0:" and the list holds two traces.
    QCOMPARE(lineOf(first, "ChartTraceProperties").left(2), QString("0:"));
    QCOMPARE(w->terminalSettings().TraceProperties.size(), 2);
}

void tst_SettingsWindow::excludedLines()
{
    w->applySettingsText(QString());
    QStringList lines = w->settingsText(true, true).split('\n');
    QVERIFY(lines.first().startsWith("BaudRate = "));
    QVERIFY(lines.last().startsWith("PreventWindowClosure = "));
    lines = w->settingsText(false, false).split('\n');
    QVERIFY(lines.first().startsWith("Port = "));
    QVERIFY(lines.last().startsWith("WindowPosition = "));
    // Three commas separate the four numbers left, top, width and height.
    QCOMPARE(lines.last().count(','), 3);
}

void tst_SettingsWindow::conditionalLines()
{
    w->applySettingsText(QString());
    // The fields are set directly, so values exist that the writer has to hold back: a history
    // with saving switched off, and a start trigger whose enable flag this test does not set. The
    // stop trigger has its flag set, so both of its lines must appear.
    w->terminalSettings().TXHistory = QStringList{"a"};
    w->terminalSettings().SaveTXHistory = false;
    w->terminalSettings().CaptureStartTrigger = "go";
    w->terminalSettings().CaptureStopTriggerEnable = true;
    w->terminalSettings().CaptureStopTrigger = "halt";
    const QString text = w->settingsText(true, true);
    QCOMPARE(lineOf(text, "TXHistory"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStartTriggerEnable"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStartTrigger"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStopTriggerEnable"), QString("true"));
    QCOMPARE(lineOf(text, "CaptureStopTrigger"), QString("halt"));
    // With no macros, one empty TxMacro line is still written, while an empty list of keyword
    // rules writes nothing. Reading that empty line back adds no macro, as repeatedKeys() shows.
    QCOMPARE(text.count("\nTxMacro = "), 1);
    QVERIFY(text.contains("\nTxMacro = \nKeepOnTop = "));
    QCOMPARE(text.count("\nKeywordFormat = "), 0);
}

// Each row gives a line to read, the key to look up afterwards and the value expected in the
// written text. The key column uses the written spelling because lineOf() is case-sensitive.
void tst_SettingsWindow::readingRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower-case key, blanks") << "   baudrate   =   57600  " << "BaudRate" << "57600";
    QTest::newRow("further equals kept") << "ChartTitle = a=b" << "ChartTitle" << "a=b";
    // Only the word true, in any case, counts as true; other words such as yes read as false
    // instead of keeping the old value.
    QTest::newRow("bool not true") << "WrapPlainText = yes" << "WrapPlainText" << "false";
    QTest::newRow("bool TRUE") << "LocalEcho = TRUE" << "LocalEcho" << "true";
    QTest::newRow("integer not a number") << "TABSpaces = many" << "TABSpaces" << "0";
    QTest::newRow("integer 2.9") << "TXPacketSize = 2.9" << "TXPacketSize" << "2";
    // Fractions are cut toward zero, so -2.9 gives -2 where rounding down would give -3.
    QTest::newRow("integer -2.9") << "TXCharDelay = -2.9" << "TXCharDelay" << "-2";
    // A short colour is padded to eight hex digits when written.
    QTest::newRow("colour") << "LocalEchoColor = &hAA3333" << "LocalEchoColor" << "&h00AA3333";
    QTest::newRow("unlisted baud rate") << "BaudRate = 12345" << "BaudRate" << "12345";
    QTest::newRow("baud rate 0") << "BaudRate = 0" << "BaudRate" << "9600";
    QTest::newRow("data bits out of range") << "DataBits = 9" << "DataBits" << "8";
    QTest::newRow("viewer Graph") << "ViewerMode = graph" << "ViewerMode" << "Chart";
    QTest::newRow("parity long form") << "Parity = Mark" << "Parity" << "M";
    QTest::newRow("hex without blanks") << "TerminationString = 0d0a0d" << "TerminationString" << "0D 0A 0D";
    // In this row and the next two the line is skipped, so BaudRate still shows its reset value of
    // 9600.
    QTest::newRow("line without equals") << "BaudRate 300" << "BaudRate" << "9600";
    QTest::newRow("empty key") << " = 300" << "BaudRate" << "9600";
    QTest::newRow("unknown key") << "NoSuchKey = 1" << "BaudRate" << "9600";
}

void tst_SettingsWindow::readingRules()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    w->applySettingsText(QString());
    // This second call builds on the reset values, so a skipped line shows the default.
    w->applySettingsText(line);
    QTEST(lineOf(w->settingsText(true, true), key), "written");
}

void tst_SettingsWindow::olderKeysAndValues()
{
    w->applySettingsText(QString());
    w->applySettingsText("EnableEndOfText = true\nPlainTextEncoding = Default\nRXDataTimeStampFormat = AbsTime\n"
                     "CaptureTimeStampFormat = RelTime\nChartTimeReference = Elapsed\nViewerMode = Graph\n"
                     "IgnoreRXSignalErrors = false\nReduceRefreshRate = false");
    // Each older name or value must land in the field used today. IgnoreRXSignalErrors is one key
    // that sets two flags, and ReduceRefreshRate turns into an interval: false gives 100 and true
    // gives 1000.
    QVERIFY(w->terminalSettings().EnableEOT);
    QCOMPARE(w->terminalSettings().PlainTextEncoding, QString("SystemDefault"));
    QCOMPARE(w->terminalSettings().RXDataTimeStampFormat, 1);
    QCOMPARE(w->terminalSettings().CaptureTimeStampFormat, 2);
    QCOMPARE(w->terminalSettings().ChartTimeReference, 0);
    QCOMPARE(w->terminalSettings().ViewerMode, 2);
    QVERIFY(!w->terminalSettings().IgnoreFramingErrors && !w->terminalSettings().IgnoreBreakCondition);
    QCOMPARE(w->terminalSettings().RefreshInterval, 100);
    w->applySettingsText("PlainTextEncoding = UTF-8\nReduceRefreshRate = TRUE");
    QCOMPARE(w->terminalSettings().PlainTextEncoding, QString("UTF8"));
    QCOMPARE(w->terminalSettings().RefreshInterval, 1000);
    // When an older key and the current one are both given, the interval from RefreshInterval
    // stands.
    w->applySettingsText("UseMaxRefreshRate = true\nRefreshInterval = 250");
    QCOMPARE(w->terminalSettings().RefreshInterval, 250);
    // A period the options dialog would not allow is brought into its range (10 to 10000 ms).
    for (const char* fast : {"RefreshInterval = 0", "RefreshInterval = -20", "UseMaxRefreshRate = true"}) {
        w->applySettingsText(fast);
        // The running timer is read here, not the stored setting. A Qt timer with interval 0 fires
        // on every pass of the event loop, so the lower bound matters.
        QCOMPARE(TestTerminal::connectionTimer(w)->interval(), 10);
    }
    // Older keys are read but not written, so a saved text carries only the current name.
    QVERIFY(!w->settingsText(false, false).contains("EnableEndOfText"));
}

void tst_SettingsWindow::repeatedKeys()
{
    w->applySettingsText(QString());
    // Color=255 lacks the &h form, so rule B is dropped and A and C remain. The empty TxMacro line
    // adds nothing, which leaves one macro.
    const QString text = "KeywordFormat = Text=A\nKeywordFormat = Text=B\tColor=255\nKeywordFormat = Text=C\n"
                         "TxMacro = \nTxMacro = ATZ\tReset\nBaudRate = 300";
    w->applySettingsText(text);
    // The rule with a colour that cannot be read is left out; the lines after it still apply.
    QCOMPARE(w->terminalSettings().KeywordFormats.size(), 2);
    QCOMPARE(w->terminalSettings().TxMacros, QStringList{"ATZ\tReset"});
    QCOMPARE(w->terminalSettings().BaudRate, 300);
    // Rules and macros are appended to those already held, so the same text again gives 2 + 2
    // rules and 1 + 1 macros. BaudRate is simply replaced.
    w->applySettingsText(text);
    QCOMPARE(w->terminalSettings().KeywordFormats.size(), 4);
    QCOMPARE(w->terminalSettings().TxMacros.size(), 2);
    // Only a truly empty text resets. Blanks and line breaks alone change nothing, so the macros
    // stay.
    w->applySettingsText("   \n\n");
    QCOMPARE(w->terminalSettings().TxMacros.size(), 2);
    w->applySettingsText(QString());
    QVERIFY(w->terminalSettings().KeywordFormats.isEmpty() && w->terminalSettings().TxMacros.isEmpty());
}

void tst_SettingsWindow::traceProperties()
{
    w->terminalSettings().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    // Index 3 in a list of one makes it grow to four. The traces in between get default names
    // counted from one, so index 1 is "Trace 2". A line with only a label leaves the new trace its
    // default colour.
    w->applySettingsText("ChartTraceProperties = 3:Label=Pressure");
    QCOMPARE(w->terminalSettings().TraceProperties.size(), 4);
    QCOMPARE(w->terminalSettings().TraceProperties.at(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(w->terminalSettings().TraceProperties.at(3)->DisplayName, QString("Pressure"));
    QCOMPARE(w->terminalSettings().TraceProperties.at(3)->LineColor, QColor(0x00, 0xCC, 0xCC));
    // Each of these must be refused before the list grows: a negative index, no index, one too
    // large for a 32-bit integer, and one above the permitted count.
    for (const char* bad : {"ChartTraceProperties = -1:Label=x", "ChartTraceProperties = Label=x",
                            "ChartTraceProperties = 99999999999:Label=x", "ChartTraceProperties = 1001:Label=x"})
        w->applySettingsText(bad);
    QCOMPARE(w->terminalSettings().TraceProperties.size(), 4);
    w->applySettingsText(QString());
    QCOMPARE(w->terminalSettings().TraceProperties.size(), 4);  // not reset
}

void tst_SettingsWindow::forwardingRepair()
{
    // Three terminals with one source and one destination do not match up, so both lists are
    // rebuilt with three entries of R and T. Even the valid RT is lost.
    w->applySettingsText("ForwardTerminals = a\tb\tc\nForwardSources = RT\nForwardDestinations = X");
    QCOMPARE(w->terminalSettings().ForwardSources, QStringList({"R", "R", "R"}));
    QCOMPARE(w->terminalSettings().ForwardDestinations, QStringList({"T", "T", "T"}));
    // With no terminals there is nothing to match, so lists of unequal length are kept as read.
    w->applySettingsText("ForwardTerminals = \nForwardSources = RT\tT\nForwardDestinations = T");
    QCOMPARE(w->terminalSettings().ForwardSources, QStringList({"RT", "T"}));
    QCOMPARE(w->terminalSettings().ForwardDestinations, QStringList({"T"}));
}

void tst_SettingsWindow::windowPosition()
{
    w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    // Clearing the place first means that a line with three or five numbers, if it were applied
    // even in part, would show as a width other than 0.
    w->terminalSettings().WinPos = {};
    for (const char* bad : {"WindowPosition = 10,20,300", "WindowPosition = 10,20,300,200,5"}) {
        w->applySettingsText(bad);
        QCOMPARE(w->terminalSettings().WinPos.width, 0);
    }
    w->applySettingsText("WindowPosition = 30,40,640,400");
    QCOMPARE(w->terminalSettings().WinPos.left, 30);
    QCOMPARE(w->terminalSettings().WinPos.top, 40);
    QCOMPARE(w->terminalSettings().WinPos.width, 640);
    QCOMPARE(w->terminalSettings().WinPos.height, 400);
    QCOMPARE(w->widget()->size(), QSize(640, 400));
    // The window system may carry out a move after the call returns, so the position is polled
    // while the stored values are checked at once.
    QTRY_COMPARE(w->widget()->geometry().topLeft(), QPoint(30, 40));
    QCOMPARE(lineOf(w->settingsText(false, true), "WindowPosition"), QString("30,40,640,400"));
}

void tst_SettingsWindow::hugeValuesStayBounded()
{
    w->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    auto* p = TestSeams::prompter();
    // Messages are counted from here, so earlier prompts do not affect the result.
    const qsizetype asked = p->messages().size();

    // A repeated key takes its last value, applied once: one warning, one move.
    QString text = QString("RXBufferSize = 99999999999\n").repeated(3);
    // The value changes from line to line, so applying each line would move the window thousands
    // of times. Only the closing 12,34,320,240 may take effect.
    for (int i = 0; i < 20000; ++i)
        text += QString("WindowPosition = %1,%1,300,200\n").arg(i % 50);
    text += "WindowPosition = 12,34,320,240";
    w->applySettingsText(text);
    QCOMPARE(p->messages().size(), asked + 1);
    QCOMPARE(w->terminalSettings().WinPos.left, 12);
    QCOMPARE(w->widget()->size(), QSize(320, 240));

    // A stored size beyond the desktop is fitted to it.
    w->applySettingsText("WindowPosition = 0,0,32000,32000");
    // The available area leaves out space reserved by the desktop, such as a task bar.
    const QRect desktop = w->widget()->screen()->availableGeometry();
    QVERIFY2(w->widget()->width() <= desktop.width() && w->widget()->height() <= desktop.height(),
             qPrintable(QString("%1x%2").arg(w->widget()->width()).arg(w->widget()->height())));

    // No device has a name of a megabyte.
    w->applySettingsText("Port = " + QString(1 << 20, 'x'));
    // The name is cut to its maximum length, not rejected.
    QCOMPARE(w->terminalSettings().PortName, QString(SettingsKeys::kMaxPortNameLength, 'x'));
}

void tst_SettingsWindow::rxBufferSize()
{
    w->applySettingsText(QString());
    QVERIFY(w->receiveBuffer());
    QCOMPARE(w->receiveBuffer()->capacity(), qsizetype(10000));
    // A size of 0 is raised to 1, so the buffer always has room for something, and no message is
    // expected.
    w->applySettingsText("RXBufferSize = 0");
    QCOMPARE(w->terminalSettings().RXBufferSize, 1);
    QCOMPARE(w->receiveBuffer()->capacity(), qsizetype(1));
    // A value that differs from the default of 10000 makes it visible that a refused size leaves
    // the current one in place, not the default.
    w->applySettingsText("RXBufferSize = 5000");
    auto* p = TestSeams::prompter();
    qsizetype asked = p->messages().size();
    // Above the limit: refused, and the message names the limit, with the stop icon.
    for (const char* size : {"99999999999", "268435457"}) {
        w->applySettingsText(QStringLiteral("RXBufferSize = ") + size);
        QCOMPARE(w->terminalSettings().RXBufferSize, 5000);
        QCOMPARE(w->receiveBuffer()->capacity(), qsizetype(5000));
        // Raising the count on each pass demands exactly one message per refused size. 268435457
        // is just one above the limit.
        QCOMPARE(p->messages().size(), ++asked);
        QCOMPARE(p->messages().last().text, QString("The size of the receive buffer must not exceed the maximum of 268,435,456."));
        QCOMPARE(p->messages().last().explanation, QString("The buffer size will remain unchanged."));
        QCOMPARE(p->messages().last().icon, Prompter::Icon::Stop);
    }
    w->applySettingsText("RXBufferSize = 268435456");  // the limit itself is taken
    QCOMPARE(w->terminalSettings().RXBufferSize, 268435456);
    QCOMPARE(p->messages().size(), asked);
}

void tst_SettingsWindow::breaksNeverSplitLines()
{
    w->applySettingsText(QString());
    // The breaks are put straight into the fields, because in a settings text a raw line break
    // would already end the line.
    w->terminalSettings().ChartTitle = "two\r\nlines";
    w->terminalSettings().TXHistory = {"a\nb"};
    w->terminalSettings().TxMacros = {"AT\\\r\nZ\tLa\nbel"};
    auto rule = std::make_shared<KeywordFormatSet>();
    rule->Text = "x\ny";
    w->terminalSettings().KeywordFormats = {rule};
    const QString text = w->settingsText(true, true);
    QCOMPARE(text.split('\n').size(), w->settingsText(true, true).split('\n').size());
    // A carriage return and line feed together become one blank, not two.
    QCOMPARE(lineOf(text, "ChartTitle"), QString("two lines"));
    QCOMPARE(lineOf(text, "TXHistory"), QString("a b"));
    // In a macro's text the break is kept as the escapes \r and \n, and a backslash is doubled so
    // that it cannot be taken for the start of an escape. The part after the tab is plain text,
    // where a break becomes a blank.
    QCOMPARE(lineOf(text, "TxMacro"), QString("AT\\\\\\r\\nZ\tLa bel"));
    // A value broken in two would leave a piece without " = ", such as the rest of the keyword
    // rule after its x.
    for (const QString& l : text.split('\n'))
        QVERIFY2(l.contains(" = "), qPrintable(l));
}

void tst_SettingsWindow::fontsAndCapturePath()
{
    w->applySettingsText(QString());
    // Taking a family from this machine avoids relying on a particular font. It is applied in
    // upper case to show that the lookup ignores case and that the name is stored as given.
    const QString installed = QFontDatabase::families().value(0);
    w->applySettingsText("TextFont = No Such Font 123\nHexFont = " + installed.toUpper());
    QCOMPARE(w->terminalSettings().TextFont, QString("Courier"));
    QCOMPARE(w->terminalSettings().HexFont, installed.toUpper());
    const QString before = w->terminalSettings().CapturePath;
    // A folder that does not exist is refused and the former path stays. The temporary folder
    // below exists until the test returns, so its path is accepted.
    w->applySettingsText("CapturePath = /no/such/folder");
    QCOMPARE(w->terminalSettings().CapturePath, before);
    QTemporaryDir dir;
    w->applySettingsText("CapturePath = " + dir.path());
    QCOMPARE(w->terminalSettings().CapturePath, dir.path());
}

void tst_SettingsWindow::parameterExists()
{
    w->applySettingsText(QString());
    QVERIFY(w->hasParameter("baudrate"));
    QVERIFY(w->hasParameter("Port"));
    QVERIFY(w->hasParameter("WindowPosition"));
    // List keys count as present only while they have entries, even though an empty TxMacro line
    // is written in this state.
    QVERIFY(!w->hasParameter("TxMacro"));
    QVERIFY(!w->hasParameter("KeywordFormat"));
    w->applySettingsText("TxMacro = ATZ\tReset\nKeywordFormat = Text=x");
    QVERIFY(w->hasParameter("txmacro"));
    QVERIFY(w->hasParameter("KeywordFormat"));
    QVERIFY(!w->hasParameter("EnableEndOfText"));
    // A reset leaves the history alone, so both outcomes are allowed here, as long as the key is
    // reported only when there are entries.
    QVERIFY(!w->hasParameter("TXHistory") || !w->terminalSettings().TXHistory.isEmpty());
}

QUILLMAR_TEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
