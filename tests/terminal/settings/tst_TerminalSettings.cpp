// The settings value on its own: made from nothing it holds the defaults a window's reset
// gives (the key table's, written to the golden text), the key table resets and reads it
// without a window to the same text a window ends with (the window's effects only act on the
// window), a reset leaves the keys it does not reset, and a copy carries every setting into
// another window.
#include "BuildPaths.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/TerminalSettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

class tst_TerminalSettings : public QObject {
    Q_OBJECT
private slots:
    void madeFromNothingHoldsTheDefaults();
    void groupsMadeFromNothingHoldTheirDefaults();
    void resetLeavesWhatItDoesNotReset();
    void valueMatchesWindow_data();
    void valueMatchesWindow();
    void copyCarriesEverySetting();
};

namespace {
// One line for nearly every kind of row: custom readers, lists, per-entry keys, older names.
const char* const kRichText =
    "BaudRate = 115200\nDataBits = 7\nParity = E\nStopBits = 2\nViewerMode = Raster\nWrapPlainText = false\n"
    "TerminalMode = Line\nTXHistory = one\ttwo\t\tfour\nEnterKeyEmulationCustomSequence = 1B 5B 41\n"
    "KeywordFormat = Text=ERR\tColor=&h00FF0000\tBold=True\tItalic=False\tUnderline=False\tFormatLine=True\t"
    "CaseSensitive=False\nRXBufferSize = 20000\nRXDataTimeStampSeparator = 7C 20\n"
    "ForwardTerminals = Untitled_1\tUntitled_2\nForwardSources = R\tRT\nForwardDestinations = T\tT\n"
    "CaptureStartTriggerEnable = true\nCaptureStartTrigger = START=1\nTextFontColor = &h00AA3333\n"
    "ChartXLimitMin = -0.125\nChartXAxisScaleRatio = 1e-06\nChartTimeStampSeparator = 3A\n"
    "ChartTraceProperties = 1:Label=Volts\tColor=&h0000CC00\tStyle=3\tWidth=2\tMStyle=1\tScale=-3\tVisible=False\n"
    "TxMacro = ATZ\\r\tReset\nTxMacro = AT+X?<delay 0.5>\tQuery\nShowToolbar = false\nRefreshInterval = 250\n"
    "IgnoreRXSignalErrors = false\nEnableEndOfText = true\nPlainTextEncoding = UTF-8\nKeepOnTop = false\n"
    "WindowPosition = 20,40,640,480";

// The settings text of a value as the golden text of a reset holds it: without the port (the
// first of the machine's ports) and the window's place, the documents folder as <DOCS>.
QStringList defaultsLines(const TerminalSettings& value)
{
    SettingsKeys::WriteOptions options;
    options.excludePort = true;
    options.excludeWindowPos = true;
    QString text = SettingsKeys::text(value, options);
    const QString docs = QDir::toNativeSeparators(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    text.replace("CapturePath = " + docs + "\n", "CapturePath = <DOCS>\n");
    return text.split('\n');
}

QStringList goldenLines()
{
    QFile golden(QStringLiteral(QUILLMAR_SOURCE_RESOURCES "/../tests/terminal/settings/default_settings.golden"));
    if (!golden.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(golden.readAll()).trimmed().split('\n');
}
}  // namespace

void tst_TerminalSettings::madeFromNothingHoldsTheDefaults()
{
    const TerminalSettings value;
    TestTerminal opened;  // its settings are those its reset at opening gave
    SettingsKeys::WriteOptions options;  // both write WinPos, not a window's place
    QCOMPARE(SettingsKeys::text(value, options), SettingsKeys::text(opened->terminalSettings(), options));

    // The defaults themselves: the golden text of a reset.
    const QStringList expected = goldenLines();
    QVERIFY(!expected.isEmpty());
    const QStringList lines = defaultsLines(value);
    for (qsizetype i = 0; i < qMin(lines.size(), expected.size()); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    QCOMPARE(lines.size(), expected.size());
    // The keys a reset leaves start from their defaults too.
    QVERIFY(value.TXHistory.isEmpty() && value.TraceProperties.isEmpty());
    QCOMPARE(value.WinPos.left + value.WinPos.top + value.WinPos.width + value.WinPos.height, 0);
}

void tst_TerminalSettings::groupsMadeFromNothingHoldTheirDefaults()
{
    // A whole value put together from groups made on their own, over a blank one, writes
    // the golden text of a reset, the keys a reset leaves included.
    TerminalSettings pieced{SettingsBlank{}};
    static_cast<ConnectionSettings&>(pieced) = ConnectionSettings();
    static_cast<KeyboardSettings&>(pieced) = KeyboardSettings();
    static_cast<ViewSettings&>(pieced) = ViewSettings();
    static_cast<ReceiveSettings&>(pieced) = ReceiveSettings();
    static_cast<ForwardSettings&>(pieced) = ForwardSettings();
    static_cast<CaptureSettings&>(pieced) = CaptureSettings();
    static_cast<TransmitSettings&>(pieced) = TransmitSettings();
    static_cast<ChartSettings&>(pieced) = ChartSettings();
    static_cast<FrameSettings&>(pieced) = FrameSettings();
    const QStringList expected = goldenLines();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(defaultsLines(pieced), expected);
    QCOMPARE(pieced.WinPos.left + pieced.WinPos.top + pieced.WinPos.width + pieced.WinPos.height, 0);

    // And what a window holds after its own reset, following a text that changed every
    // group (but the keys a reset leaves aside).
    QStringList changed;
    for (const QString& line : QString::fromUtf8(kRichText).split('\n'))
        if (!SettingsKeys::find(line.section(QStringLiteral(" = "), 0, 0))->keptOnReset)
            changed << line;
    const SettingsKeys::WriteOptions options;  // both write WinPos, not a window's place
    TestTerminal w;
    w->applySettingsText(changed.join('\n'));
    QVERIFY(SettingsKeys::text(w->terminalSettings(), options) != SettingsKeys::text(pieced, options));
    w->applySettingsText(QString());
    QCOMPARE(SettingsKeys::text(pieced, options), SettingsKeys::text(w->terminalSettings(), options));
}

void tst_TerminalSettings::resetLeavesWhatItDoesNotReset()
{
    const QString text = QStringLiteral(
        "UseKeywordFormatting = true\nEnableBackspace = true\nTXHistory = one\ttwo\n"
        "ChartTraceProperties = 0:Label=Volts\tColor=&h0000CC00\tStyle=3\tWidth=2\tMStyle=1\tScale=-3\tVisible=False\n"
        "WindowPosition = 20,40,640,480\nLocalEcho = true");
    TerminalSettings value;
    SettingsKeys::applyText(value, text);
    SettingsKeys::applyText(value, QString());
    TestTerminal w;
    w->applySettingsText(text);
    w->applySettingsText(QString());
    for (const TerminalSettings* s : {&value, &w->terminalSettings()}) {
        QVERIFY(s->UseKeywordFormatting && s->EnableBackspace);
        QCOMPARE(s->TXHistory, QStringList({"one", "two"}));
        QCOMPARE(s->TraceProperties.size(), 1);
        QCOMPARE(s->WinPos.left, 20);
        QCOMPARE(s->WinPos.height, 480);
        QVERIFY(!s->LocalEcho);  // a key it resets
    }
}

void tst_TerminalSettings::valueMatchesWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("reset") << QString();
    QTest::newRow("rich text") << QString::fromUtf8(kRichText);
    QTest::newRow("older refresh key") << QStringLiteral("ReduceRefreshRate = true\nTABSpaces = 8");
}

void tst_TerminalSettings::valueMatchesWindow()
{
    QFETCH(QString, text);
    TestTerminal w;
    w->applySettingsText(QString());
    w->applySettingsText(text);
    TerminalSettings value;
    SettingsKeys::applyText(value, QString());
    SettingsKeys::applyText(value, text);
    // The window writes its own place and the rates it offers; the value alone, what it holds.
    SettingsKeys::WriteOptions options;
    options.excludeWindowPos = true;
    options.baudRates = &TestTerminal::connection(w.control()).BaudRates;
    QCOMPARE(SettingsKeys::text(value, options), w->settingsText(true, false));
}

void tst_TerminalSettings::copyCarriesEverySetting()
{
    TestTerminal source;
    source->applySettingsText(QString());
    source->applySettingsText(QString::fromUtf8(kRichText));
    const TerminalSettings copy = source->terminalSettings();

    TestTerminal target;
    target->applySettingsText(QString());
    QVERIFY(target->settingsText(true, false) != source->settingsText(true, false));
    target->terminalSettings() = copy;
    QCOMPARE(target->settingsText(true, false), source->settingsText(true, false));
}

QUILLMAR_TEST_MAIN(tst_TerminalSettings)
#include "tst_TerminalSettings.moc"
