// Settings text of a real terminal window: the reset defaults (golden file), write -> read ->
// write, reading rules, older keys and values, repeated keys and ParameterExists.
#include "BuildPaths.h"
#include "TestMain.h"
#include "chart/TraceProperySet.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QScreen>
#include <QTimer>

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
    std::unique_ptr<winTerm> w;
    static QString lineOf(const QString& text, const QString& key);
};

QString tst_SettingsWindow::lineOf(const QString& text, const QString& key)
{
    for (const QString& l : text.split('\n'))
        if (l.startsWith(key + " = "))
            return l.mid(key.size() + 3);
    return "<none>";
}

void tst_SettingsWindow::init()
{
    w = std::make_unique<winTerm>();
}

void tst_SettingsWindow::cleanup()
{
    w.reset();
}

void tst_SettingsWindow::resetGivesGoldenText()
{
    w->ApplySettings(QString());
    QString text = w->RetrieveSettings(true, true);
    // The capture folder is this user's documents folder; the golden file names it <DOCS>.
    const QString docs = lineOf(text, "CapturePath");
    QCOMPARE(docs, QDir::toNativeSeparators(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath()));
    text.replace("CapturePath = " + docs, "CapturePath = <DOCS>");

    QFile golden(QStringLiteral(QUILLMAR_SOURCE_RESOURCES "/../tests/terminal/settings/default_settings.golden"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll()).trimmed();
    if (text != expected) {
        const QStringList a = text.split('\n'), b = expected.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            QCOMPARE(a.at(i), b.at(i));
        QCOMPARE(a.size(), b.size());
    }
    QCOMPARE(w->settings().PortName, SettingsNeighbours::defaultPortName());
    QCOMPARE(w->settings().DataBits, 3);
}

void tst_SettingsWindow::tableHasEveryKeyOnce()
{
    QSet<QString> keys;
    for (const SettingKey& k : settingsKeyTable())
        keys.insert(k.name().toLower());
    QCOMPARE(keys.size(), int(settingsKeyTable().size()));
    QCOMPARE(int(settingsKeyTable().size()), 154);
}

void tst_SettingsWindow::writeReadWriteIsStable()
{
    w->ApplySettings(QString());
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
    w->ApplySettings(input);
    const QString first = w->RetrieveSettings(true, false);
    winTerm other;
    other.ApplySettings(QString());
    other.ApplySettings(first);
    QCOMPARE(other.RetrieveSettings(true, false), first);
    QCOMPARE(lineOf(first, "BaudRate"), QString("115200"));
    QCOMPARE(lineOf(first, "ChartTitle"), QString::fromUtf8("Größe"));
    QCOMPARE(lineOf(first, "TXHistory"), QString("one\ttwo\t\tfour"));
    QCOMPARE(lineOf(first, "ChartTraceProperties").left(2), QString("0:"));
    QCOMPARE(w->settings().TraceProperties.size(), 2);
}

void tst_SettingsWindow::excludedLines()
{
    w->ApplySettings(QString());
    QStringList lines = w->RetrieveSettings(true, true).split('\n');
    QVERIFY(lines.first().startsWith("BaudRate = "));
    QVERIFY(lines.last().startsWith("PreventWindowClosure = "));
    lines = w->RetrieveSettings(false, false).split('\n');
    QVERIFY(lines.first().startsWith("Port = "));
    QVERIFY(lines.last().startsWith("WindowPosition = "));
    QCOMPARE(lines.last().count(','), 3);
}

void tst_SettingsWindow::conditionalLines()
{
    w->ApplySettings(QString());
    w->settings().TXHistory = QStringList{"a"};
    w->settings().SaveTXHistory = false;
    w->settings().CaptureStartTrigger = "go";
    w->settings().CaptureStopTriggerEnable = true;
    w->settings().CaptureStopTrigger = "halt";
    const QString text = w->RetrieveSettings(true, true);
    QCOMPARE(lineOf(text, "TXHistory"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStartTriggerEnable"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStartTrigger"), QString("<none>"));
    QCOMPARE(lineOf(text, "CaptureStopTriggerEnable"), QString("true"));
    QCOMPARE(lineOf(text, "CaptureStopTrigger"), QString("halt"));
    QCOMPARE(text.count("\nTxMacro = "), 1);
    QVERIFY(text.contains("\nTxMacro = \nKeepOnTop = "));
    QCOMPARE(text.count("\nKeywordFormat = "), 0);
}

void tst_SettingsWindow::readingRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::newRow("lower-case key, blanks") << "   baudrate   =   57600  " << "BaudRate" << "57600";
    QTest::newRow("further equals kept") << "ChartTitle = a=b" << "ChartTitle" << "a=b";
    QTest::newRow("bool not true") << "WrapPlainText = yes" << "WrapPlainText" << "false";
    QTest::newRow("bool TRUE") << "LocalEcho = TRUE" << "LocalEcho" << "true";
    QTest::newRow("integer not a number") << "TABSpaces = many" << "TABSpaces" << "0";
    QTest::newRow("integer 2.9") << "TXPacketSize = 2.9" << "TXPacketSize" << "2";
    QTest::newRow("integer -2.9") << "TXCharDelay = -2.9" << "TXCharDelay" << "-2";
    QTest::newRow("colour") << "LocalEchoColor = &hAA3333" << "LocalEchoColor" << "&h00AA3333";
    QTest::newRow("unlisted baud rate") << "BaudRate = 12345" << "BaudRate" << "12345";
    QTest::newRow("baud rate 0") << "BaudRate = 0" << "BaudRate" << "9600";
    QTest::newRow("data bits out of range") << "DataBits = 9" << "DataBits" << "8";
    QTest::newRow("viewer Graph") << "ViewerMode = graph" << "ViewerMode" << "Chart";
    QTest::newRow("parity long form") << "Parity = Mark" << "Parity" << "M";
    QTest::newRow("hex without blanks") << "TerminationString = 0d0a0d" << "TerminationString" << "0D 0A 0D";
    QTest::newRow("line without equals") << "BaudRate 300" << "BaudRate" << "9600";
    QTest::newRow("empty key") << " = 300" << "BaudRate" << "9600";
    QTest::newRow("unknown key") << "NoSuchKey = 1" << "BaudRate" << "9600";
}

void tst_SettingsWindow::readingRules()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    w->ApplySettings(QString());
    w->ApplySettings(line);
    QTEST(lineOf(w->RetrieveSettings(true, true), key), "written");
}

void tst_SettingsWindow::olderKeysAndValues()
{
    w->ApplySettings(QString());
    w->ApplySettings("EnableEndOfText = true\nPlainTextEncoding = Default\nRXDataTimeStampFormat = AbsTime\n"
                     "CaptureTimeStampFormat = RelTime\nChartTimeReference = Elapsed\nViewerMode = Graph\n"
                     "IgnoreRXSignalErrors = false\nReduceRefreshRate = false");
    QVERIFY(w->settings().EnableEOT);
    QCOMPARE(w->settings().PlainTextEncoding, QString("SystemDefault"));
    QCOMPARE(w->settings().RXDataTimeStampFormat, 1);
    QCOMPARE(w->settings().CaptureTimeStampFormat, 2);
    QCOMPARE(w->settings().ChartTimeReference, 0);
    QCOMPARE(w->settings().ViewerMode, 2);
    QVERIFY(!w->settings().IgnoreFramingErrors && !w->settings().IgnoreBreakCondition && !w->settings().IgnoreRXSignalErrors);
    QCOMPARE(w->RefreshInterval(), 100);
    w->ApplySettings("PlainTextEncoding = UTF-8\nReduceRefreshRate = TRUE");
    QCOMPARE(w->settings().PlainTextEncoding, QString("UTF8"));
    QCOMPARE(w->RefreshInterval(), 1000);
    w->ApplySettings("UseMaxRefreshRate = true\nRefreshInterval = 250");
    QCOMPARE(w->RefreshInterval(), 250);
    // A period the options dialog would not allow is brought into its range (10 to 10000 ms).
    for (const char* fast : {"RefreshInterval = 0", "RefreshInterval = -20", "UseMaxRefreshRate = true"}) {
        w->ApplySettings(fast);
        QCOMPARE(w->ConnectionTimer()->interval(), 10);
    }
    QVERIFY(!w->RetrieveSettings(false, false).contains("EnableEndOfText"));
}

void tst_SettingsWindow::repeatedKeys()
{
    w->ApplySettings(QString());
    const QString text = "KeywordFormat = Text=A\nKeywordFormat = Text=B\tColor=255\nKeywordFormat = Text=C\n"
                         "TxMacro = \nTxMacro = ATZ\tReset\nBaudRate = 300";
    w->ApplySettings(text);
    // The rule with a colour that cannot be read is left out; the lines after it still apply.
    QCOMPARE(w->settings().KeywordFormats.size(), 2);
    QCOMPARE(w->settings().TxMacros, QStringList{"ATZ\tReset"});
    QCOMPARE(w->settings().BaudRate, 300);
    w->ApplySettings(text);
    QCOMPARE(w->settings().KeywordFormats.size(), 4);
    QCOMPARE(w->settings().TxMacros.size(), 2);
    w->ApplySettings("   \n\n");
    QCOMPARE(w->settings().TxMacros.size(), 2);
    w->ApplySettings(QString());
    QVERIFY(w->settings().KeywordFormats.isEmpty() && w->settings().TxMacros.isEmpty());
}

void tst_SettingsWindow::traceProperties()
{
    w->settings().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    w->ApplySettings("ChartTraceProperties = 3:Label=Pressure");
    QCOMPARE(w->settings().TraceProperties.size(), 4);
    QCOMPARE(w->settings().TraceProperties.at(1)->DisplayName, QString("Trace 2"));
    QCOMPARE(w->settings().TraceProperties.at(3)->DisplayName, QString("Pressure"));
    QCOMPARE(w->settings().TraceProperties.at(3)->LineColor, QColor(0x00, 0xCC, 0xCC));
    for (const char* bad : {"ChartTraceProperties = -1:Label=x", "ChartTraceProperties = Label=x",
                            "ChartTraceProperties = 99999999999:Label=x", "ChartTraceProperties = 1001:Label=x"})
        w->ApplySettings(bad);
    QCOMPARE(w->settings().TraceProperties.size(), 4);
    w->ApplySettings(QString());
    QCOMPARE(w->settings().TraceProperties.size(), 4);  // not reset
}

void tst_SettingsWindow::forwardingRepair()
{
    w->ApplySettings("ForwardTerminals = a\tb\tc\nForwardSources = RT\nForwardDestinations = X");
    QCOMPARE(w->settings().ForwardSources, QStringList({"R", "R", "R"}));
    QCOMPARE(w->settings().ForwardDestinations, QStringList({"T", "T", "T"}));
    w->ApplySettings("ForwardTerminals = \nForwardSources = RT\tT\nForwardDestinations = T");
    QCOMPARE(w->settings().ForwardSources, QStringList({"RT", "T"}));
    QCOMPARE(w->settings().ForwardDestinations, QStringList({"T"}));
}

void tst_SettingsWindow::windowPosition()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->settings().WinPos = {};
    for (const char* bad : {"WindowPosition = 10,20,300", "WindowPosition = 10,20,300,200,5"}) {
        w->ApplySettings(bad);
        QCOMPARE(w->settings().WinPos.width, 0);
    }
    w->ApplySettings("WindowPosition = 30,40,640,400");
    QCOMPARE(w->settings().WinPos.left, 30);
    QCOMPARE(w->settings().WinPos.top, 40);
    QCOMPARE(w->settings().WinPos.width, 640);
    QCOMPARE(w->settings().WinPos.height, 400);
    QCOMPARE(w->size(), QSize(640, 400));
    QTRY_COMPARE(w->geometry().topLeft(), QPoint(30, 40));
    QCOMPARE(lineOf(w->RetrieveSettings(false, true), "WindowPosition"), QString("30,40,640,400"));
}

void tst_SettingsWindow::hugeValuesStayBounded()
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* p = TestSeams::prompter();
    const qsizetype asked = p->messages().size();

    // A repeated key takes its last value, applied once: one warning, one move.
    QString text = QString("RXBufferSize = 99999999999\n").repeated(3);
    for (int i = 0; i < 20000; ++i)
        text += QString("WindowPosition = %1,%1,300,200\n").arg(i % 50);
    text += "WindowPosition = 12,34,320,240";
    w->ApplySettings(text);
    QCOMPARE(p->messages().size(), asked + 1);
    QCOMPARE(w->settings().WinPos.left, 12);
    QCOMPARE(w->size(), QSize(320, 240));

    // A stored size beyond the desktop is fitted to it.
    w->ApplySettings("WindowPosition = 0,0,32000,32000");
    const QRect desktop = w->screen()->availableGeometry();
    QVERIFY2(w->width() <= desktop.width() && w->height() <= desktop.height(),
             qPrintable(QString("%1x%2").arg(w->width()).arg(w->height())));

    // No device has a name of a megabyte.
    w->ApplySettings("Port = " + QString(1 << 20, 'x'));
    QCOMPARE(w->settings().PortName, QString(SettingsKeys::kMaxPortNameLength, 'x'));
}

void tst_SettingsWindow::rxBufferSize()
{
    w->ApplySettings(QString());
    QVERIFY(w->RXBuffer);
    QCOMPARE(w->RXBuffer->capacity(), qsizetype(10000));
    w->ApplySettings("RXBufferSize = 0");
    QCOMPARE(w->settings().RXBufferSize, 1);
    QCOMPARE(w->RXBuffer->capacity(), qsizetype(1));
    w->ApplySettings("RXBufferSize = 5000");
    auto* p = TestSeams::prompter();
    const qsizetype asked = p->messages().size();
    w->ApplySettings("RXBufferSize = 99999999999");
    QCOMPARE(w->settings().RXBufferSize, 5000);
    QCOMPARE(w->RXBuffer->capacity(), qsizetype(5000));
    QCOMPARE(p->messages().size(), asked + 1);
    QCOMPARE(p->messages().last().text, QString("Out of Memory."));
}

void tst_SettingsWindow::breaksNeverSplitLines()
{
    w->ApplySettings(QString());
    w->settings().ChartTitle = "two\r\nlines";
    w->settings().TXHistory = {"a\nb"};
    w->settings().TxMacros = {"AT\\\r\nZ\tLa\nbel"};
    auto rule = std::make_shared<KeywordFormatSet>();
    rule->Text = "x\ny";
    w->settings().KeywordFormats = {rule};
    const QString text = w->RetrieveSettings(true, true);
    QCOMPARE(text.split('\n').size(), w->RetrieveSettings(true, true).split('\n').size());
    QCOMPARE(lineOf(text, "ChartTitle"), QString("two lines"));
    QCOMPARE(lineOf(text, "TXHistory"), QString("a b"));
    QCOMPARE(lineOf(text, "TxMacro"), QString("AT\\\\\\r\\nZ\tLa bel"));
    for (const QString& l : text.split('\n'))
        QVERIFY2(l.contains(" = "), qPrintable(l));
}

void tst_SettingsWindow::fontsAndCapturePath()
{
    w->ApplySettings(QString());
    const QString installed = QFontDatabase::families().value(0);
    w->ApplySettings("TextFont = No Such Font 123\nHexFont = " + installed.toUpper());
    QCOMPARE(w->settings().TextFont, QString("Courier"));
    QCOMPARE(w->settings().HexFont, installed.toUpper());
    const QString before = w->settings().CapturePath;
    w->ApplySettings("CapturePath = /no/such/folder");
    QCOMPARE(w->settings().CapturePath, before);
    QTemporaryDir dir;
    w->ApplySettings("CapturePath = " + dir.path());
    QCOMPARE(w->settings().CapturePath, dir.path());
}

void tst_SettingsWindow::parameterExists()
{
    w->ApplySettings(QString());
    QVERIFY(w->ParameterExists("baudrate"));
    QVERIFY(w->ParameterExists("Port"));
    QVERIFY(w->ParameterExists("WindowPosition"));
    QVERIFY(!w->ParameterExists("TxMacro"));
    QVERIFY(!w->ParameterExists("KeywordFormat"));
    w->ApplySettings("TxMacro = ATZ\tReset\nKeywordFormat = Text=x");
    QVERIFY(w->ParameterExists("txmacro"));
    QVERIFY(w->ParameterExists("KeywordFormat"));
    QVERIFY(!w->ParameterExists("EnableEndOfText"));
    QVERIFY(!w->ParameterExists("TXHistory") || !w->settings().TXHistory.isEmpty());
}

QUILLMAR_TEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
