// The window methods of the settings: baud-rate list and rate codes, font size steps on the
// views, raw and line mode heights, dialogs bound to the window, the error log and the
// control listing.
#include "TestMain.h"
#include "TestTerminal.h"
#include "platform/WindowPlacement.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/views/ViewAppearance.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/settings/SettingsDocument.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/TerminalSettings.h"
#include "ui/debug.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace N = SettingsNeighbours;

// Sets values on a fresh window and reads the effect back from the real widgets, so that the
// settings methods are tested together with the views they change. init() resets the test seams
// and builds the window, and cleanup() destroys it. The helpers of TestTerminal give access to the
// window's inner parts: the connection holds the baud-rate list that the settings document builds,
// and the appearance object carries fonts and heights over to the views.
class tst_SettingsViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baudRates();
    void serialRateCodes_data();
    void serialRateCodes();
    void customBaudRateFromText();
    void fontSizeSteps();
    void fontsReachViews();
    void missingFontFallsBackToTheFixedFont();
    void terminalModeHeights();
    void boundDialogs();
    void invisibleCanvas();
    void errorLog_data();
    void errorLog();
    void controlListing();

private:
    std::unique_ptr<TestTerminal> m_t;
    TerminalControl* w = nullptr;
    DialogTerminal* m_d = nullptr;
};

// The seams are reset before the window is built, so that it does not start with answers or a
// clock time left by another test.
void tst_SettingsViews::init()
{
    TestSeams::reset();
    m_t = std::make_unique<TestTerminal>();
    w = m_t->control();
    m_d = m_t->dialogs();
}

void tst_SettingsViews::cleanup()
{
    // Owns both the control and its dialogs, so the two plain pointers are cleared right after it.
    m_t.reset();
    w = nullptr;
    m_d = nullptr;
}

void tst_SettingsViews::baudRates()
{
    // Zero means that there is no custom rate, and the list equals the application's.
    TestTerminal::connection(w).CustomBaudrate = 0;
    TestTerminal::settingsDocument(w).GetBaudRates();
    const QList<int> app = N::applicationBaudRates();
    QCOMPARE(TestTerminal::connection(w).BaudRates, app);
    // Already in the application's list, so it must not be added a second time.
    TestTerminal::connection(w).CustomBaudrate = 9600;
    TestTerminal::settingsDocument(w).GetBaudRates();
    QCOMPARE(TestTerminal::connection(w).BaudRates, app);
    TestTerminal::connection(w).CustomBaudrate = 250000;
    TestTerminal::settingsDocument(w).GetBaudRates();
    QCOMPARE(TestTerminal::connection(w).BaudRates.last(), 250000);
    // The custom rate goes to the end, right after 230400, and the earlier rates stay in place.
    QCOMPARE(TestTerminal::connection(w).BaudRates.at(TestTerminal::connection(w).BaudRates.size() - 2), 230400);
}

void tst_SettingsViews::serialRateCodes_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::newRow("300") << 300 << 0;
    QTest::newRow("9600") << 9600 << 8;
    QTest::newRow("230400") << 230400 << 15;
    // A standard rate turns into a small code, but a custom rate in the list is passed on as the
    // number itself.
    QTest::newRow("custom listed") << 250000 << 250000;
    // A rate that is not in the list falls back to code 8, the one for 9600.
    QTest::newRow("not listed") << 12345 << 8;
}

void tst_SettingsViews::serialRateCodes()
{
    // Has to be set before GetBaudRates(), which builds the list from it.
    TestTerminal::connection(w).CustomBaudrate = 250000;
    TestTerminal::settingsDocument(w).GetBaudRates();
    QFETCH(int, rate);
    QTEST(TestTerminal::settingsDocument(w).GetSerialBaudRate(rate), "code");
}

void tst_SettingsViews::customBaudRateFromText()
{
    TestTerminal::connection(w).CustomBaudrate = 0;
    TestTerminal::settingsDocument(w).GetBaudRates();
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateFromText("115200"), 115200);
    QCOMPARE(TestTerminal::connection(w).CustomBaudrate, 0);
    // Not in the list yet, so the text falls back to 9600. Once baudRateFromText() has taken 12345
    // as the custom rate, the same call gives "12345".
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateText(12345), QString("9600"));
    for (const char* none : {"0", "-300", "", "baud"})
        QCOMPARE(TestTerminal::settingsDocument(w).baudRateFromText(none), 9600);
    // Rejected texts return 9600 without touching the custom rate.
    QCOMPARE(TestTerminal::connection(w).CustomBaudrate, 0);
    // The fraction is cut off, which leaves a listed rate and so creates no custom one.
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateFromText("9600.9"), 9600);
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateFromText("12345"), 12345);
    QCOMPARE(TestTerminal::connection(w).CustomBaudrate, 12345);
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateText(12345), QString("12345"));
    QCOMPARE(TestTerminal::settingsDocument(w).baudRateFromText("23456"), 23456);
    // There is room for one custom rate only: 23456 has pushed out 12345.
    QVERIFY(!TestTerminal::connection(w).BaudRates.contains(12345));
    QCOMPARE(SettingConverters::ParityLong.toText(3), QString("Space"));
    // A text that matches no entry gives -1.
    QCOMPARE(SettingConverters::StopBits.fromText("0"), -1);
}

void tst_SettingsViews::fontSizeSteps()
{
    w->terminalSettings().TextFontSize = 0;
    // A delta of zero changes nothing and reports so by returning false.
    QVERIFY(!TestTerminal::appearance(w).changeFontSize(0, 0));
    // The size of the delta does not count: 120 moves one step, from the default to 13. View 0
    // covers the wrapping and the non-wrapping text field alike, and view 1 is the hex table.
    QVERIFY(TestTerminal::appearance(w).changeFontSize(0, 120));
    QCOMPARE(w->terminalSettings().TextFontSize, 13);
    QCOMPARE(TestTerminal::wrapTextField(w)->font().pointSize(), 13);
    QCOMPARE(TestTerminal::noWrapTextField(w)->font().pointSize(), 13);
    w->terminalSettings().HexFontSize = 144;
    // 144 is the top of the list, so stepping up returns false. The next step down is 96.
    QVERIFY(!TestTerminal::appearance(w).changeFontSize(1, 1));
    QVERIFY(TestTerminal::appearance(w).changeFontSize(1, -1));
    QCOMPARE(w->terminalSettings().HexFontSize, 96);
    QCOMPARE(TestTerminal::hexTable(w)->font().pointSize(), 96);
}

void tst_SettingsViews::fontsReachViews()
{
    w->applySettingsText("TextFontSize = 14\nInputFontSize = 11\nHexFontSize = 9\nTextFontColor = &h00112233\n"
                     "TextBackgroundColor = &h00FFEEDD\nCondenseLines = true");
    QCOMPARE(TestTerminal::wrapTextField(w)->font().pointSize(), 14);
    QCOMPARE(TestTerminal::inputLine(w)->font().pointSize(), 11);
    QCOMPARE(TestTerminal::hexTable(w)->font().pointSize(), 9);
    // The colour value is read as red, green and blue from left to right: &h00112233 gives 0x11,
    // 0x22 and 0x33.
    QCOMPARE(TestTerminal::noWrapTextField(w)->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
    QCOMPARE(TestTerminal::inputLine(w)->palette().color(QPalette::Base), QColor(0xFF, 0xEE, 0xDD));
    const QTextBlockFormat condensed = TestTerminal::wrapTextField(w)->document()->firstBlock().blockFormat();
    QCOMPARE(condensed.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // The condensed height for font size 14, as in the table of tst_SettingsRules.
    QCOMPARE(condensed.lineHeight(), 11.0);
    w->applySettingsText("CondenseLines = false");
    QCOMPARE(TestTerminal::wrapTextField(w)->document()->firstBlock().blockFormat().lineHeightType(),
             int(QTextBlockFormat::ProportionalHeight));
}

void tst_SettingsViews::missingFontFallsBackToTheFixedFont()
{
    // Asked from the system, because the fixed font differs between machines.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(terminalFont(QStringLiteral("No Such Font 4711"), 13).family(), fixed);
    QCOMPARE(terminalFont(QString(), 13).pointSize(), 13);
    // An installed family is used as it is.
    const QStringList installed = QFontDatabase::families();
    // A system without fonts has no family to try.
    if (!installed.isEmpty())
        QCOMPARE(terminalFont(installed.constFirst()).family(), installed.constFirst());

    // A settings file takes only installed fonts; the default "Courier" may be missing, as
    // may a font removed since.
    w->terminalSettings().TextFont = w->terminalSettings().HexFont = QStringLiteral("No Such Font 4711");
    w->terminalSettings().TextFontSize = 14;
    TestTerminal::appearance(w).ApplyFontSettings();
    QCOMPARE(TestTerminal::wrapTextField(w)->font().family(), fixed);
    QCOMPARE(TestTerminal::wrapTextField(w)->font().pointSize(), 14);
    QCOMPARE(TestTerminal::inputLine(w)->font().family(), fixed);
    QCOMPARE(TestTerminal::hexTable(w)->font().family(), fixed);
    // Showing the hex view (whose font its printout takes) keeps the fallback too.
    w->terminalSettings().HexFontSize = 15;
    TestTerminal::views(w).switchViewerMode(1);
    QCOMPARE(TestTerminal::hexTable(w)->font().family(), fixed);
    QCOMPARE(TestTerminal::hexTable(w)->font().pointSize(), 15);
    TestTerminal::views(w).switchViewerMode(0);
    // The stored name is kept for the settings file.
    QCOMPARE(w->terminalSettings().TextFont, QStringLiteral("No Such Font 4711"));
    QCOMPARE(w->terminalSettings().HexFont, QStringLiteral("No Such Font 4711"));
}

void tst_SettingsViews::terminalModeHeights()
{
    // The top of the status bar is the lower edge of the views, and the heights below are worked
    // out from it.
    const int statusTop = TestTerminal::statusPopup(w)->y();
    w->terminalSettings().InputFontSize = 0;
    TestTerminal::appearance(w).SetTerminalMode(1);
    // The height depends on the machine's font, so it is measured here and only its minimum of 22
    // is fixed.
    const int h = TestTerminal::inputLine(w)->height();
    QVERIFY(h >= 22);
    QCOMPARE(TestTerminal::inputLine(w)->y(), statusTop - h);
    QCOMPARE(TestTerminal::historyButton(w)->y(), statusTop - h);
    QCOMPARE(TestTerminal::historyButton(w)->height(), h);
    QCOMPARE(TestTerminal::hexTable(w)->height(), statusTop - h);
    QCOMPARE(TestTerminal::wrapTextField(w)->height(), statusTop - h);
    // The scroll bar sits above the input line with a gap of one pixel.
    QCOMPARE(TestTerminal::chartScrollX(w)->y(), statusTop - h - TestTerminal::chartScrollX(w)->height() - 1);
    QVERIFY(!TestTerminal::inputLine(w)->isHidden());
    TestTerminal::appearance(w).SetTerminalMode(2);
    QCOMPARE(TestTerminal::hexTable(w)->height(), statusTop - h);
    TestTerminal::appearance(w).SetTerminalMode(0);
    QCOMPARE(TestTerminal::hexTable(w)->height(), statusTop);
    QCOMPARE(TestTerminal::rasterCanvas(w)->height(), statusTop);
    QVERIFY(TestTerminal::inputLine(w)->isHidden());
    QVERIFY(TestTerminal::historyButton(w)->isHidden());
    // Raw mode only hides the input line; its place from line mode is kept.
    QCOMPARE(TestTerminal::inputLine(w)->y(), statusTop - h);
}

void tst_SettingsViews::boundDialogs()
{
    w->widget()->move(200, 100);
    // A visible toolbar would move the dialog up by 64 pixels, so it is hidden for the first
    // position check.
    TestTerminal::commands(w).showToolbar(false);
    QDialog modal;
    modal.resize(300, 100);
    bool boundWhileShown = false;
    // Runs while the modal dialog is open, the only time its binding can be seen:
    // showOverTerminal() returns after the dialog has closed, and by then it is released again.
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        boundWhileShown = m_d->boundDialog() == &d;
        return int(QDialog::Accepted);
    });
    m_d->showOverTerminal(&modal, true);
    QVERIFY(boundWhileShown);
    QVERIFY(!m_d->boundDialog());
    // The dialog's frame, as the program allows for it, centred on the window 15 pixels below its top.
    const auto frameCorner = [](const QWidget& d) { return d.geometry().marginsAdded(frameAllowance(&d)).topLeft(); };
    QCOMPARE(frameCorner(modal), QPoint(w->widget()->geometry().x() + (w->widget()->width() - 300) / 2, w->widget()->geometry().y() + 15));

    QWidget first, second;
    first.resize(200, 50);
    TestTerminal::commands(w).showToolbar(true);
    m_d->showOverTerminal(&first, false);
    // A dialog that is not modal stays bound after the call returns.
    QCOMPARE(m_d->boundDialog().data(), &first);
    QCOMPARE(frameCorner(first).y(), w->widget()->geometry().y() + 15 - 64);
    // Only one dialog is bound at a time, so the second takes the place of the first. The null
    // call further down leaves the binding alone.
    m_d->showOverTerminal(&second, false);
    QCOMPARE(m_d->boundDialog().data(), &second);
    m_d->showOverTerminal(nullptr, false);
    QCOMPARE(m_d->boundDialog().data(), &second);
}

void tst_SettingsViews::invisibleCanvas()
{
    m_d->hideInvisibleCanvas();
    QCOMPARE(TestTerminal::invisibleCanvas(w)->size(), QSize(0, 0));
    QVERIFY(!TestTerminal::invisibleCanvas(w)->isEnabled());
    TestTerminal::showInvisibleCanvas(w);
    // One pixel larger than the window on each side, hence the offset of -1 and the 2 added to
    // width and height.
    QCOMPARE(TestTerminal::invisibleCanvas(w)->geometry(), QRect(-1, -1, w->widget()->width() + 2, w->widget()->height() + 2));
    QVERIFY(TestTerminal::invisibleCanvas(w)->isEnabled());
    m_d->hideInvisibleCanvas();
    // Hiding shrinks and disables the canvas but does not move it.
    QCOMPARE(TestTerminal::invisibleCanvas(w)->pos(), QPoint(-1, -1));
}

void tst_SettingsViews::errorLog_data()
{
    QTest::addColumn<bool>("toWindow");
    QTest::addColumn<bool>("toCapture");
    QTest::newRow("off") << false << false;
    QTest::newRow("window") << true << false;
    // With no capture running there is nowhere to write the line, and it must not turn up in the
    // window instead.
    QTest::newRow("capture only, no capture running") << false << true;
}

void tst_SettingsViews::errorLog()
{
    QFETCH(bool, toWindow);
    QFETCH(bool, toCapture);
    // A fixed clock makes the time in the logged line predictable.
    TestSeams::clock()->current = QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7));
    w->terminalSettings().ErrorsLogToWindow = toWindow;
    w->terminalSettings().ErrorsLogToCaptureFile = toCapture;
    w->applySettingsText("RXBufferSize = 70");
    w->receiveBuffer()->clear();
    // Fills the buffer of 70 bytes completely, so that anything logged has to push out old data.
    w->receiveBuffer()->append(QByteArray(70, 'x'));
    w->logError("Quillmar - Error", "Lost serial port COM3", "");
    const QByteArray line = "-----> Quillmar - Error: 2025-03-03 09:05:07: Lost serial port COM3 \n";
    if (toWindow) {
        // The line is 69 bytes long with its line break, so of the 70 old bytes the oldest 69 are
        // dropped and one x remains in front.
        QCOMPARE(w->receiveBuffer()->data(), QByteArray(70 - line.size(), 'x') + line);
    } else {
        QCOMPARE(w->receiveBuffer()->data(), QByteArray(70, 'x'));
    }
}

void tst_SettingsViews::controlListing()
{
    // The debug window is shared, and its earlier text would otherwise come before the line
    // expected first.
    debug::instance()->clear();
    TestTerminal::appearance(w).ShowControlDimensions();
    const QStringList lines = debug::instance()->txtDebug()->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QString("Current Window dimensions: %1/%2").arg(w->widget()->width()).arg(w->widget()->height()));
    QCOMPARE(lines.last(), QString(35, '='));
    const QWidget* line = TestTerminal::inputLine(w);
    // The listing gives the position as x/y and then the size as width/height.
    QVERIFY(lines.contains(QString("txtLine: %1/%2, %3/%4").arg(line->x()).arg(line->y()).arg(line->width()).arg(line->height())));
    // The canvas is listed with its starting geometry, as this test neither shows nor hides it.
    QVERIFY(lines.contains("InvisibleCanvas: -37/-53, 24/25"));
}

QUILLMAR_TEST_MAIN(tst_SettingsViews)
#include "tst_SettingsViews.moc"
