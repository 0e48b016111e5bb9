// Every window a click opens from the buttons that take no keyboard focus takes the keyboard,
// under twm with a screen reader listening (OpenedWindows.h): each toolbar button that opens
// one (its drop-down menus' items clicked too) and the status bar's quick menu. Real clicks
// (xdotool) on the places the reader tells.
#include "FailureRecord.h"
#include "OpenedWindows.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

namespace {

// Every toolbar button that opens a window, in a window wide enough to show them all, at the
// screen's upper left: the pointer rests in its lower right corner, where no window it opens
// reaches, so only the program gives one the keyboard.
const QPoint kRest{990, 598};
const QString kToolbar = QStringLiteral(
    "WindowPosition = 50,50,950,556\n"
    "ToolbarConfig = New,Open,Print,Options,SendString,SendFiles,ReceiveFiles,CaptureMenu,CaptureStart,MacrosMenu,Help\n");

// The quick menu's port entries, which show while the port is closed: disconnected first.
const QStringList kClosedPortMenu{"menu Connection/Disconnect", "click Quick Menu", "click Port"};

QList<OpenedWindows::Opener> clickOpeners()
{
    return {
        {"toolbar: New", {"click New"}, "ctrl+w"},
        {"toolbar: Open", {"click Open"}},
        {"toolbar: Print", {"click Print"}},
        {"toolbar: Options", {"click Options"}},
        {"toolbar: Send String", {"click Send String"}},
        {"toolbar: Send Files", {"click Send Files"}},
        {"toolbar: Receive Files", {"click Receive Files"}},
        {"toolbar: Start Capture", {"click Start Capture"}},
        {"toolbar: Capture > Start...", {"drop Capture", "click Start..."}},
        {"toolbar: Macros > Manage Macros...", {"drop Macros", "click Manage Macros..."}},
        {"toolbar: Help", {"click Help"}},
        {"status bar: Quick Menu > Port > TCP Connection...", kClosedPortMenu + QStringList{"click TCP Connection..."}},
        {"status bar: Quick Menu > Port > Custom...", kClosedPortMenu + QStringList{"click Custom..."}},
    };
}

}  // namespace

class tst_ClicksOpenWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase()
    {
        m_desktop.setPointerRest(kRest);
        const QString error = m_desktop.startForKeys({}, m_terminal, kToolbar);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_desktop.stopProgram(); }
    void openedWindowTakesTheKeyboard_data() { OpenedWindows::addRows(clickOpeners()); }
    void openedWindowTakesTheKeyboard()
    {
        const QString error = OpenedWindows::checkRow(m_desktop, m_terminal);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

private:
    TempPrefs m_prefs;
    ScreenReaderDesktop m_desktop;
    AtspiNode m_terminal;
};

QUILLMAR_TEST_GUILESS_MAIN(tst_ClicksOpenWindows)
#include "tst_ClicksOpenWindows.moc"
