// Every window the program opens from a dialog's button or action row pressed by keys takes
// the keyboard (Space on a button, Return on a default button or on a list's action row),
// and so does each window the help window's bar opens, under twm with a screen reader
// listening (OpenedWindows.h): the send and receive protocol dialogs, Connection Options
// (Help..., the baud rate's and a font size's Custom.../Other..., the keyword Add..., Manage
// Macros..., the capture folder, the colour wells), the keyword format, Preferences, the macro
// manager and the chart and trace property dialogs.
#include "FailureRecord.h"
#include "OpenedWindows.h"
#include "TempPrefs.h"
#include "TestRegistry.h"

namespace {

QList<OpenedWindows::Opener> openers()
{
    return {
        // The dialogs' buttons and action rows.
        {"Send File(s): Select File(s)...", {"menu Connection/Send File(s)...", "window File Transfer", "keys Return"}},
        {"Receive File(s): Select Destination...", {"menu Connection/Receive File(s)...", "window File Transfer", "keys Return"}},
        {"Options: Help...", OpenedWindows::kOptions + QStringList{"tab Help...", "keys space"}},
        {"Options: Baudrate Custom...", OpenedWindows::kOptions + QStringList{"page Serial Port", "tab Port Information", "keys Tab", "keys End Return"}},
        {"Options: keyword Add...", OpenedWindows::kOptions + QStringList{"page Terminal", "tab Add...", "keys space"}},
        {"Options: Manage Macros...", OpenedWindows::kOptions + QStringList{"page Macros", "tab Manage Macros...", "keys space"}},
        {"Options: capture folder", OpenedWindows::kOptions + QStringList{"page File Capture", "tab Choose Capture File Location", "keys space"}},
        {"Options: text colour", OpenedWindows::kOptions + QStringList{"page Fonts", "tab Text Color", "keys space"}},
        {"Options: background colour", OpenedWindows::kOptions + QStringList{"page Fonts", "tab Background Color", "keys space"}},
        {"Options: local echo colour", OpenedWindows::kOptions + QStringList{"page Fonts", "tab Local Echo Color", "keys space"}},
        {"Options: text size Other...", OpenedWindows::kOptions + QStringList{"page Fonts", "tab Monospace", "keys Tab", "keys End Return"}},
        {"Keyword Format: colour", OpenedWindows::kKeywordFormat + QStringList{"tab Color", "keys space"}},
        {"Preferences: Help...", OpenedWindows::kPrefs + QStringList{"tab Help...", "keys space"}},
        {"Preferences: Check now", OpenedWindows::kPrefs + QStringList{"page Updates", "tab Check now", "keys space"}},
        {"Transmit Macros: Help...", {"menu Macros/Manage Macros...", "window Transmit Macros", "tab Help...", "keys space"}},
        {"Chart Properties: Help...", OpenedWindows::kChart + QStringList{"context Chart Properties...", "window Chart Properties", "tab Help...", "keys space"}},
        {"Trace Properties: Help...", OpenedWindows::kChart + QStringList{"context Trace Properties...", "window Trace Properties", "tab Help...", "keys space"}},
        {"Trace Properties: colour", OpenedWindows::kChart + QStringList{"context Trace Properties...", "window Trace Properties", "tab Color", "keys space"}},
        // The help window's bar.
        {"Help window: File > Print...", OpenedWindows::kHelp + QStringList{"menu File/Print..."}},
        {"Help window: Edit > Find > Find...", OpenedWindows::kHelp + QStringList{"menu Edit/Find/Find..."}},
        {"Help window: Help > Check for Update...", OpenedWindows::kHelp + QStringList{"menu Help/Check for Update..."}},
        {"Help window: Help > About Quillmar...", OpenedWindows::kHelp + QStringList{"menu Help/About Quillmar"}},
    };
}

}  // namespace

class tst_ButtonsOpenWindowsByKeys : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FailureRecord::saveIfFailed(); }
    void initTestCase()
    {
        const QString error = m_desktop.startForKeys({}, m_terminal);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_desktop.stopProgram(); }
    void openedWindowTakesTheKeyboard_data() { OpenedWindows::addRows(openers()); }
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

QUILLMAR_TEST_GUILESS_MAIN(tst_ButtonsOpenWindowsByKeys)
#include "tst_ButtonsOpenWindowsByKeys.moc"
