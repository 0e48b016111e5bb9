// The special characters as a window shows them and as its Plain capture writes them, fed by
// a real TCP peer: one row per option, each sequence sent whole and split across two reads at
// every position. What the filter does over the stream must not depend on where the reads
// end: an overwrite, an erase, a CR LF or an escape sequence that spans a line end or a read
// is handled as one. Every option the settings hold, changed in a window that shows
// received text, shows that text anew.
#include "TestAnsi.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/TerminalViews.h"

#include "TcpPeer.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/receive/SpecialCharacterStream.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <functional>
#include <optional>

using Options = QStringList;
Q_DECLARE_METATYPE(Options)

class tst_SpecialCharactersShown : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shownWhateverTheReads_data();
    void shownWhateverTheReads();
    void capturedWhateverTheReads_data();
    void capturedWhateverTheReads();
    void capturedOnceTheStreamPauses();
    void everyOptionRedrawsTheView();

private:
    // Sends bytes and waits until the buffer holds `held` bytes; then draws them.
    bool receive(const QByteArray& bytes, qsizetype held);
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    std::unique_ptr<TcpPeer> m_peer;
};

namespace {

void scsApply(ReceiveSettings& s, const QStringList& on)
{
    s.FilterASCIIescapeSequences = s.HandleANSIFormatting = s.ConvertESCD = false;
    s.EnableBell = s.EnableEOT = s.EnableETX = s.HandleEscEnd = s.HandleEscHome = false;
    s.IgnoreLineFeed = s.CombineCR = s.EnableBackspace = s.UseRealCR = false;
    s.FormatTABtext = s.ReplaceSpacesWithTAB = s.ConvertNonPrint = s.RemoveHighBit = false;
    for (const QString& name : on) {
        if (name == "filter") s.FilterASCIIescapeSequences = true;
        else if (name == "ansi") s.HandleANSIFormatting = true;
        else if (name == "escD") s.ConvertESCD = true;
        else if (name == "bell") s.EnableBell = true;
        else if (name == "EOT") s.EnableEOT = true;
        else if (name == "ETX") s.EnableETX = true;
        else if (name == "end") s.HandleEscEnd = true;
        else if (name == "home") s.HandleEscHome = true;
        else if (name == "noLF") s.IgnoreLineFeed = true;
        else if (name == "combineCR") s.CombineCR = true;
        else if (name == "BS") s.EnableBackspace = true;
        else if (name == "realCR") s.UseRealCR = true;
        else if (name == "tab8") { s.FormatTABtext = true; s.FormatTABtextColumnWidth = 8; }
        else if (name == "tab4") { s.FormatTABtext = true; s.FormatTABtextColumnWidth = 4; }
        else if (name == "spaces2") { s.ReplaceSpacesWithTAB = true; s.ReplaceSpacesWithTABthreshold = 2; }
        else if (name == "nonprint") s.ConvertNonPrint = true;
        else if (name == "msb") s.RemoveHighBit = true;
        else qFatal("unknown option %s", qPrintable(name));
    }
}

} // namespace

void tst_SpecialCharactersShown::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return !m_w->connectPending(); }, 10000));
    QVERIFY(m_w->portOpen());
    QVERIFY(m_peer->waitForConnection());
}

void tst_SpecialCharactersShown::cleanup()
{
    if (m_window) {
        m_w->disconnectPort();
        delete m_window.data();
    }
    m_peer.reset();
}

bool tst_SpecialCharactersShown::receive(const QByteArray& bytes, qsizetype held)
{
    m_peer->send(bytes);
    // Taken in as the connection timer takes it, without waiting for its tick.
    const bool arrived = QTest::qWaitFor([&] {
        m_w->readReceived();
        return m_w->receiveBuffer() && m_w->receiveBuffer()->length() == held;
    }, 10000);
    // Drawn, also where the settings draw only on an end code.
    TestTerminal::receivePipeline(m_w).flushDisplay();
    m_w->refreshViews();
    return arrived;
}

void tst_SpecialCharactersShown::shownWhateverTheReads_data()
{
    QTest::addColumn<Options>("on");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UseRealCR") << Options{"realCR"} << QByteArray("abc\rX\r\nline2\n") << "Xbc\nline2\n";
    QTest::newRow("UseRealCR, FormatTABtext 8") << Options{"realCR", "tab8"}
                                                << QByteArray("ab\tc\r\n12345\rXY\r\n") << "ab      c\nXY345\n";
    QTest::newRow("IgnoreLineFeed, CombineCR") << Options{"noLF", "combineCR"}
                                               << QByteArray("one\r\r\r\ntwo\n\r\n") << "one\ntwo\n";
    QTest::newRow("EnableBackspace") << Options{"BS"} << QByteArray("abc\n\bX\n") << "abcX\n";
    QTest::newRow("FilterASCIIescapeSequences") << Options{"filter"} << QByteArray("x\x1b[12\r\nabc\r\n") << "xbc\n";
    QTest::newRow("ConvertESCD") << Options{"filter", "escD", "BS"} << QByteArray("abcd\x1b[2DX\r\n") << "abX\n";
    QTest::newRow("HandleANSIFormatting") << Options{"ansi"} << QByteArray("\x1b[31mred\x1b[0m plain\r\n")
                                          << "red plain\n";
    QTest::newRow("HandleEscHome") << Options{"home"} << QByteArray("a\x1b[;Hb\r\n") << "ab\n";
    QTest::newRow("HandleEscEnd") << Options{"end"} << QByteArray("a\x1b[;Fb\r\n") << "ab\n";
    QTest::newRow("EnableBell, EnableETX") << Options{"bell", "ETX"} << QByteArray("a\x07" "b\x03" "c\r\n")
                                           << "abc\n";
    QTest::newRow("EnableEOT") << Options{"EOT"} << QByteArray("a\x04" "b\r\n") << "ab\n";
    QTest::newRow("FormatTABtext 4") << Options{"tab4"} << QByteArray("a\tbc\td\r\n") << "a   bc  d\n";
    QTest::newRow("ReplaceSpacesWithTAB 2") << Options{"spaces2"} << QByteArray("a    b c\r\n") << "a\tb c\n";
    QTest::newRow("ConvertNonPrint") << Options{"nonprint"} << QByteArray("a\x01\x1b" "b\r\n") << "a..b\n";
    QTest::newRow("RemoveHighBit") << Options{"msb"} << QByteArray("\xc3\xa9!\r\n") << "C)!\n";
    QTest::newRow("CR LF") << Options{} << QByteArray("ab\r\ncd\r\n") << "ab\ncd\n";
}

void tst_SpecialCharactersShown::shownWhateverTheReads()
{
    QFETCH(Options, on);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    scsApply(m_w->settings<ReceiveSettings>(), on);
    // Whole, then cut after every byte.
    for (qsizetype cut = bytes.size(); cut >= 1; --cut) {
        m_w->clearData();
        QVERIFY(receive(bytes.left(cut), cut));
        if (cut < bytes.size())
            QVERIFY(receive(bytes.sliced(cut), bytes.size()));
        const QString text = TestTerminal::textField(m_w)->toPlainText();
        QVERIFY2(text == shown, qPrintable(QStringLiteral("cut after %1: \"%2\"").arg(cut).arg(text)));
        QCOMPARE(TestTerminal::views(m_w).plainWholeText(), shown);
    }
}

void tst_SpecialCharactersShown::capturedWhateverTheReads_data()
{
    shownWhateverTheReads_data();
    // An escape sequence the capture never keeps, and what it holds when it stops.
    QTest::newRow("HandleANSIFormatting, filter") << Options{"ansi", "filter", "nonprint"}
                                                  << QByteArray("one \x1b[31mred\x1b[0m two\r\n") << QString();
    QTest::newRow("UseRealCR at the end") << Options{"realCR", "BS"} << QByteArray("line\r\nabc\rX\b") << QString();
}

// The capture file holds what the filter makes of the whole stream, also what it held back
// when the capture stopped.
void tst_SpecialCharactersShown::capturedWhateverTheReads()
{
    QFETCH(Options, on);
    QFETCH(QByteArray, bytes);
    scsApply(m_w->settings<ReceiveSettings>(), on);
    m_w->settings<CaptureSettings>().CaptureFormat = 2;  // Plain
    const QByteArray whole =
        SpecialCharacters::handle(bytes, filterOptions(m_w->settings<ReceiveSettings>(), AppPrefs::current()), true);
    QTemporaryDir dir;
    for (qsizetype cut = bytes.size(); cut >= 1; --cut) {
        m_w->clearData();
        const QString path = dir.filePath(QString::number(cut));
        QVERIFY(m_w->startCapture(path, false));
        QVERIFY(receive(bytes.left(cut), cut));
        if (cut < bytes.size())
            QVERIFY(receive(bytes.sliced(cut), bytes.size()));
        m_w->stopCapture();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray captured = file.readAll();
        QVERIFY2(captured == whole, qPrintable(QStringLiteral("cut after %1: \"%2\", whole: \"%3\"")
                                                   .arg(cut)
                                                   .arg(QString::fromLatin1(captured.toPercentEncoding()),
                                                        QString::fromLatin1(whole.toPercentEncoding()))));
    }
}

// What the filter holds (here: bytes a backspace may still erase) reaches the file while the
// capture runs, once the stream pauses.
void tst_SpecialCharactersShown::capturedOnceTheStreamPauses()
{
    scsApply(m_w->settings<ReceiveSettings>(), {"BS"});
    m_w->settings<CaptureSettings>().CaptureFormat = 2;  // Plain
    QTemporaryDir dir;
    const QString path = dir.filePath("held");
    QVERIFY(m_w->startCapture(path, false));
    const auto captured = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(receive("abc\r\n", 5));
    QVERIFY(QTest::qWaitFor([&] { return captured() == "abc\r\n"; }, 10000));
    QVERIFY(receive("\bX", 7));
    m_w->stopCapture();
    QCOMPARE(captured(), QByteArray("abc\r\nX"));
}

namespace {

// The settings rows whose value the special-character options take: each row with a field,
// changed, that changes filterOptions(). Found from the key table, so a new option is among
// them without naming it here. Each comes with its changed value.
struct OptionRow {
    const SettingKey* row;
    std::function<void(TerminalSettings&)> change;
};

QList<OptionRow> scsOptionRows()
{
    QList<OptionRow> rows;
    for (const SettingKey& k : settingsKeyTable()) {
        std::function<void(TerminalSettings&)> change;
        if (const auto* f = std::get_if<bool TerminalSettings::*>(&k.field))
            change = [f = *f](TerminalSettings& s) { s.*f = !(s.*f); };
        else if (const auto* f = std::get_if<int TerminalSettings::*>(&k.field))
            change = [f = *f](TerminalSettings& s) { s.*f += 1; };
        else if (const auto* f = std::get_if<QString TerminalSettings::*>(&k.field))
            change = [f = *f](TerminalSettings& s) { s.*f += QLatin1Char('!'); };
        else if (const auto* f = std::get_if<QByteArray TerminalSettings::*>(&k.field))
            change = [f = *f](TerminalSettings& s) { s.*f += '!'; };
        if (!change)
            continue;
        TerminalSettings s;
        const SpecialCharOptions before = filterOptions(s, QString());
        change(s);
        if (!(filterOptions(s, QString()) == before))
            rows.append({&k, change});
    }
    return rows;
}

} // namespace

// For each option: a window showing received text that the option acts on (the option's
// neighbours as the defaults, or with one other option changed where the option needs it),
// the option changed and the display refreshed, as the options dialog's OK does: the view
// shows the text of the new options.
void tst_SpecialCharactersShown::everyOptionRedrawsTheView()
{
    const QByteArray bytes = "\x1b[2Jstart\x0c \x1b[31mred\x1b[0m ab\x1b[1D\x07\x04\x1b[;F\x03\x1b[;H\n"
                             "x\r\r\ny\bz\rQ\r\n\tTAB\t  two  \x01\xc3\xa9\r\n";
    const QList<OptionRow> rows = scsOptionRows();
    QVERIFY(rows.size() >= 18);
    TerminalSettings& settings = m_w->terminalSettings();
    const TerminalSettings defaults = settings;
    const auto shown = [&](const TerminalSettings& s) {
        return testShownText(bytes, filterOptions(s, AppPrefs::current()));
    };
    const auto captured = [&](const TerminalSettings& s) {
        SpecialCharacterStream filter(filterOptions(s, AppPrefs::current()), true);
        QByteArray out;
        filter.feed(bytes, out);
        filter.finish(out);
        return out;
    };
    for (const OptionRow& option : rows) {
        const QString name = option.row->name();
        // The defaults, else the first other option changed, under which this one acts.
        std::optional<TerminalSettings> base;
        bool inCapture = false;
        for (qsizetype k = -1; k < rows.size() && !base; ++k) {
            TerminalSettings s = defaults;
            if (k >= 0)
                rows[k].change(s);
            TerminalSettings changed = s;
            option.change(changed);
            if (shown(s) != shown(changed))
                base = s;
            inCapture = inCapture || captured(s) != captured(changed);
        }
        // An option of the Plain capture alone (the receive path clears the buffer on it).
        if (!base && inCapture)
            continue;
        QVERIFY2(base, qPrintable(name + QStringLiteral(": the bytes do not show it")));
        settings = *base;
        m_w->clearData();
        QVERIFY(receive(bytes, bytes.size()));
        QCOMPARE(TestTerminal::textField(m_w)->toPlainText(), shown(settings));
        option.change(settings);
        m_w->refreshViews();
        QVERIFY2(TestTerminal::textField(m_w)->toPlainText() == shown(settings), qPrintable(name));
    }
    settings = defaults;

    // What else the text depends on: the non-printable character, the encoding, the colour.
    const QString plainDot = shown(settings);
    m_w->clearData();
    QVERIFY(receive(bytes, bytes.size()));
    QCOMPARE(TestTerminal::textField(m_w)->toPlainText(), plainDot);
    const QString nonPrint = std::exchange(AppPrefs::current()->NonPrintChar, QStringLiteral("~"));
    m_w->refreshViews();
    AppPrefs::current()->NonPrintChar = nonPrint;
    QCOMPARE(TestTerminal::textField(m_w)->toPlainText(), QString(plainDot).replace(QLatin1Char('.'), QLatin1Char('~')));
    settings.PlainTextEncoding = QStringLiteral("ISOLatin1");
    m_w->refreshViews();
    QVERIFY(TestTerminal::textField(m_w)->toPlainText().contains(QStringLiteral("\u00c3\u00a9")));
    settings.PlainTextEncoding = QStringLiteral("UTF8");
    m_w->refreshViews();
    QVERIFY(TestTerminal::textField(m_w)->toPlainText().contains(QStringLiteral("\u00e9")));
    const auto firstColour = [&] {
        QTextCursor c(TestTerminal::textField(m_w)->document());
        c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat().foreground().color().rgb();
    };
    settings.TextFontColor = QColor(200, 10, 10);
    m_w->refreshViews();
    QCOMPARE(firstColour(), QColor(200, 10, 10).rgb());
    settings.TextFontColor = QColor(10, 10, 200);
    m_w->refreshViews();
    QCOMPARE(firstColour(), QColor(10, 10, 200).rgb());
}

QUILLMAR_TEST_MAIN(tst_SpecialCharactersShown)
#include "tst_SpecialCharactersShown.moc"
