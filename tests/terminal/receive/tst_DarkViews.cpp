// A dark desktop palette: the plain view, its ANSI colours, the input line and the status bar
// stay readable, while colours the user chose are kept.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/ViewAppearance.h"
#include "terminal/receive/ReceivePipeline.h"
#include "TestPictures.h"
#include "controls/NewEditField.h"
#include "formats/ReadableColour.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// Opens a terminal window under a dark application palette and measures the contrast between the
// text and background colours its widgets end up with. init installs the palette before a test
// opens its window, and cleanup removes the window before the saved palette returns. Two tests
// demand a minimum contrast where no colour was chosen; the third demands exact equality where one
// was.
class tst_DarkViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainViewAndAnsiColoursReadable();
    void statusBarReadable();
    void chosenColoursKept();

private:
    TerminalControl* openWindow();
    // Becomes null by itself if the window is destroyed elsewhere, so the delete in cleanup is
    // harmless then, and also when no window was opened.
    QPointer<QWidget> m_w;
    QPalette m_saved;
};


void tst_DarkViews::init()
{
    m_saved = QApplication::palette();
    QApplication::setPalette(darkTestPalette());
    AppPrefs::current()->Pref_SmartPause = false;
}

void tst_DarkViews::cleanup()
{
    // Runs after a failed check too, since a failing QVERIFY only leaves the test function. The
    // window goes first, so it does not have to follow the palette change.
    delete m_w.data();
    QApplication::setPalette(m_saved);
}

// The caller gets a borrowed pointer: the window is deleted in cleanup through m_w. The port name
// has to be set before connectPort.
TerminalControl* tst_DarkViews::openWindow()
{
    TerminalControl* w = TestTerminal::create();
    m_w = w->widget();
    w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    w->connectPort();
    m_w->resize(500, 300);
    return w;
}

void tst_DarkViews::plainViewAndAnsiColoursReadable()
{
    TerminalControl* w = openWindow();
    w->settings<ReceiveSettings>().HandleANSIFormatting = true;
    TestTerminal::appearance(w).ApplyFontSettings();
    // Black, blue and bright black are hard to read on a dark base if drawn unchanged; code 0
    // returns to the normal colour for "end".
    w->injectReceived("plain \x1b[30mblack \x1b[34mblue \x1b[90mgrey\x1b[0m end\r\n");
    // Brings the injected text into the view now, so the document and the grabbed picture below
    // already contain it.
    TestTerminal::receivePipeline(w).flushDisplay();

    const QPalette pal = TestTerminal::textField(w)->palette();
    const QColor base = pal.color(QPalette::Base);
    // Makes sure the base really is dark; on a light page the contrast checks would prove nothing
    // about dark palettes.
    QVERIFY2(base.lightness() < 128, qPrintable(base.name()));
    QVERIFY(contrastRatio(pal.color(QPalette::Text), base) >= 4.5);
    // What is drawn is the dark base, not a white page.
    QCOMPARE(commonestColour(TestTerminal::textField(w)->viewport()->grab().toImage()).rgb(), base.rgb());

    const QList<NewEditField::StyleRun> runs = NewEditField::styleRuns(TestTerminal::textField(w)->document(), pal.color(QPalette::Text));
    // Without any runs the loop below would pass without checking a colour.
    QVERIFY(!runs.isEmpty());
    for (const NewEditField::StyleRun& run : runs)
        QVERIFY2(contrastRatio(run.color, base) >= 4.5, qPrintable(run.text + " " + run.color.name()));

    QLineEdit* line = TestTerminal::inputLine(w);
    QVERIFY(contrastRatio(line->palette().color(QPalette::Text), line->palette().color(QPalette::Base)) >= 4.5);
}

void tst_DarkViews::statusBarReadable()
{
    TerminalControl* w = openWindow();
    QList<QLabel*> labels{TestTerminal::txLabel(w), TestTerminal::rxLabel(w)};
    for (int i = 0; i < 3; ++i)
        labels << TestTerminal::statusLabel(w, i);
    for (int i = 0; i < 6; ++i)
        labels << TestTerminal::lineStateLabel(w, i);
    for (QLabel* l : labels) {
        QVERIFY(l);
        const QColor text = l->palette().color(QPalette::WindowText);
        const QColor window = l->palette().color(QPalette::Window);
        QVERIFY2(contrastRatio(text, window) >= 3.0, qPrintable(l->text() + " " + text.name() + " on " + window.name()));
    }
}

void tst_DarkViews::chosenColoursKept()
{
    TerminalControl* w = openWindow();
    w->settings<ViewSettings>().TextFontColor = QColor(0, 0x80, 0);
    w->settings<ViewSettings>().TextBackgroundColor = QColor(0xFF, 0xFF, 0xE0);
    // The colours were changed after the window was opened, so they are applied explicitly before
    // the palette is read.
    TestTerminal::appearance(w).ApplyFontSettings();
    QCOMPARE(TestTerminal::textField(w)->palette().color(QPalette::Text), QColor(0, 0x80, 0));
    QCOMPARE(TestTerminal::textField(w)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
}

QUILLMAR_TEST_MAIN(tst_DarkViews)
#include "tst_DarkViews.moc"
