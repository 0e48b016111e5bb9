// The automation commands on real terminal windows of the application: the command frame
// and its guard, windows by ID, index and name, settings files and parameters, connecting
// to a TCP listener, the receive buffer's reads, the serial-port list, and large texts
// handed to a window.
#include "PtyPair.h"
#include "TcpPeer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "TestTerminal.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/connection/TerminalConnection.h"
#include "automation/ScriptCommands.h"
#include "automation/ScriptEngine.h"
#include "ui/WindowRegistry.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "chart/Figure.h"
#include "chart/Graph.h"
#include "controls/NewEditField.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QImage>
#include <QTableWidget>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>
#include <sys/stat.h>

// Runs the script engine's methods, and the command table's handlers, against real terminal
// windows and then inspects what the windows, the preferences and the test seams hold. A typical
// test opens a window on the NULL connection, sets parameters, connects or injects data, and reads
// the result back through the engine. Commands that wait are QCoro tasks, which the tests run to
// their end with waitFor. The window registry and the preferences are shared by the whole process,
// so init resets the seams before each test, and cleanup deletes the windows and checks that
// nothing is left. Tests that expect window IDs to start at 0 rely on that.
class tst_ScriptEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void missingWindowGivesNeutralResults();
    void guardIsClearedWhenTheWorkThrows();
    void windowsByIdIndexAndName();
    void windowNames();
    void frontmostWindow();
    void settingsFiles();
    void closeWindowAsksNothing();
    void parametersInAnyLetterCase_data();
    void parametersInAnyLetterCase();
    void setParameterRefusals_data();
    void setParameterRefusals();
    void portParameterThenConnect();
    void connectFailuresAreOnlyRecorded();
    void invalidPortNamesFailWithACode_data();
    void invalidPortNamesFailWithACode();
    void eachFailedConnectLeavesItsOwnCode();
    void connectEndsWhenTheConnectIsGivenUp();
    void readCounts_data();
    void readCounts();
    void serialPortCommands();
    void sendTextFileNeedsARegularFile_data();
    void sendTextFileNeedsARegularFile();
    void displayClearEmptiesTheViewNotTheBuffer_data();
    void displayClearEmptiesTheViewNotTheBuffer();
    void largeTextIsThroughWhenAnswered_data();
    void largeTextIsThroughWhenAnswered();

private:
    // Dereferences without a check: initTestCase has to have opened the application and verified
    // the engine before a test calls this.
    static ScriptEngine& engine() { return *TestApp::scriptEngine(); }
    static WindowRegistry& windows() { return *AppServices::current()->windowRegistry(); }
    // Gives null once the window of that ID is closed, which closeWindowAsksNothing compares
    // against.
    static TerminalControl* window(qint64 id) { return TestTerminal::withId(id); }
    // A new window on the NULL connection.
    static qint64 newWindow();
    static void closeEverything();
    // One folder serves the whole class, so files of one test are still there for the next. Names
    // that must not exist, such as "no-such-device", must therefore not be created by another
    // test.
    QTemporaryDir m_dir;
};

// Returns the engine's ID, or its negative answer untouched when no window came up. Setting the
// port counts as a change of the settings, so a window from here starts with the " *" mark in its
// title.
qint64 tst_ScriptEngine::newWindow()
{
    const qint64 id = engine().NewWindow();
    if (id >= 0)
        engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("NULL"));
    return id;
}

// Deletes the terminal windows directly instead of closing them through the engine, so a window
// that refuses to close goes too. Dialogs are suppressed for as long as the deletes run.
void tst_ScriptEngine::closeEverything()
{
    AppPrefs::current()->SuppressDialogs = true;
    // The windows are collected before the first delete, since deleting changes the top-level
    // list. A QPointer turns null if its window goes together with an earlier one, and deleting
    // null does nothing.
    QList<QPointer<QWidget>> terms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (TerminalControl::of(w))
            terms << w;
    for (const QPointer<QWidget>& t : terms)
        delete t.data();
    AppPrefs::current()->SuppressDialogs = false;
    TestTerminal::forgetFirstInstance();
}

void tst_ScriptEngine::initTestCase()
{
    TestApp::eventOpen();
    QVERIFY(TestApp::scriptEngine());
    QVERIFY(m_dir.isValid());
}

void tst_ScriptEngine::init()
{
    // Several tests assert that the prompter has no messages, and
    // connectEndsWhenTheConnectIsGivenUp leaves a long delay in the command runner, so each test
    // begins with a reset.
    TestSeams::reset();
}

void tst_ScriptEngine::cleanup()
{
    // The windows have to go before the count is compared. Qt Test calls cleanup after a failed
    // test as well, so the next one does not inherit its windows.
    closeEverything();
    QCOMPARE(windows().idCount(), qint64(0));
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
}

// Calls each window command's handler with an ID that no window has and compares the answer with
// the neutral value of its result type. One real window stands by to show that a missing ID does
// not fall back on another window.
void tst_ScriptEngine::missingWindowGivesNeutralResults()
{
    const qint64 id = newWindow();
    TerminalControl* bystander = window(id);
    QVERIFY(bystander);
    // Just one window is open, so any ID other than its own is free.
    const qint64 missing = id + 7;
    const QString file = m_dir.filePath(QStringLiteral("untouched.txt"));
    for (const ScriptCommand& c : ScriptCommands::all()) {
        if (!c.takesWindow())
            continue;
        ScriptArgs args{missing};
        // The first argument is the window ID, which is in the list already; the loop builds the
        // rest by kind.
        for (ScriptArg kind : c.arguments().subspan(1)) {
            switch (kind) {
            case ScriptArg::Flag: args << true; break;
            case ScriptArg::Count:
            case ScriptArg::Index: args << qint64(0); break;
            case ScriptArg::Mode: args << qint64(1); break;
            case ScriptArg::PathList: args << QStringList{file}; break;
            case ScriptArg::Data:
            case ScriptArg::HexText: args << QByteArray("41"); break;
            // The remaining kinds get the path of a file that does not exist. The check after the
            // loop finds it if a command wrote there in spite of the missing window.
            default: args << file.toUtf8(); break;
            }
        }
        const ScriptValue result = QCoro::waitFor(c.handler(engine(), args));
        // Left as it is, the default value stands for a command without a result.
        ScriptValue neutral;
        switch (c.result) {
        case ScriptResult::None: break;
        case ScriptResult::Refusal:  // a write no window takes goes nowhere
        case ScriptResult::Boolean: neutral = false; break;
        case ScriptResult::Text: neutral = QByteArray(); break;
        case ScriptResult::Integer:
            // These two answer with an index, where 0 would name the first port or window, so
            // "none" has to be -1. The other integer commands answer 0.
            const bool minusOne = qstrcmp(c.name, "GetCurrentSerialPort") == 0 || qstrcmp(c.name, "IndexOfWindowID") == 0;
            neutral = qint64(minusOne ? -1 : 0);
            break;
        }
        QVERIFY2(result == neutral, c.name);
        QVERIFY2(!AppPrefs::current()->ScriptIsRunning, c.name);
        QVERIFY2(!bystander->scripted(), c.name);
    }
    // The loop must neither close the bystander nor open a window for the missing ID.
    QCOMPARE(windows().idCount(), qint64(1));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

// onWindow marks the window and sets ScriptIsRunning around the work it is given. The exception
// must come out to the caller, and both marks must be gone by then.
void tst_ScriptEngine::guardIsClearedWhenTheWorkThrows()
{
    const qint64 id = newWindow();
    bool flagged = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, engine().onWindow(id, 0, [&](TerminalControl& w) -> int {
        // Recorded inside the work, because the checks after the throw would also pass if the
        // marks had never been set.
        flagged = w.scripted() && window(id)->scripted() && AppPrefs::current()->ScriptIsRunning;
        throw std::runtime_error("failed in the middle");
    }));
    QVERIFY(flagged);
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
    QVERIFY(!window(id)->scripted());
}

// Tells the three ways of naming a window apart. IDs stay with their window, while indexes close
// up: after the window with ID 1 goes, the one with ID 2 keeps its ID but moves from index 2 to
// index 1.
void tst_ScriptEngine::windowsByIdIndexAndName()
{
    const qint64 a = newWindow();
    const qint64 b = newWindow();
    const qint64 c = newWindow();
    // cleanup left no window behind, so the IDs start at 0 and equal the indexes until one is
    // closed.
    QCOMPARE(QList<qint64>({a, b, c}), QList<qint64>({0, 1, 2}));
    QCOMPARE(engine().WindowCount(), qint64(3));
    QCOMPARE(engine().WindowName(1), QString("Untitled_1"));
    // Setting the port through the script leaves the window marked as changed.
    QCOMPARE(window(b)->widget()->windowTitle(), QString("Untitled_1 *"));

    engine().CloseWindow(b);
    // Polled, since the closed window may leave the list only when the event loop runs.
    QTRY_COMPARE(engine().WindowCount(), qint64(2));
    QCOMPARE(engine().IndexOfWindowID(c), qint64(1));
    QCOMPARE(engine().WindowID(1), c);
    QCOMPARE(engine().WindowName(1), QString("Untitled_2"));
    // The two values just outside the valid range, here -1 and 2 with indexes 0 and 1 in use.
    for (qint64 index : {qint64(-1), engine().WindowCount()}) {
        QCOMPARE(engine().WindowID(index), qint64(-1));
        QCOMPARE(engine().WindowName(index), QString());
    }
    QCOMPARE(engine().IndexOfWindowID(b), qint64(-1));
    QCOMPARE(engine().QuillmarVersion(), QString("2.4.0.3.0.1425"));
    // IDs 0 and 2 are in use here, so the largest plus one, 3, is given out and not the free 1. A
    // script still holding ID 1 does not hit the new window.
    QCOMPARE(newWindow(), qint64(3));  // a freed ID below the largest waits
    QCOMPARE(engine().WindowIDfromName(QStringLiteral("untitled_2")), c);
    QCOMPARE(engine().WindowIDfromName(QStringLiteral("Untitled_1")), qint64(-1));
}

void tst_ScriptEngine::windowNames()
{
    const qint64 first = newWindow();
    const qint64 second = newWindow();
    // The name is the title without its outer blanks and without the change mark, so " Bench
    // supply *" and "Bench supply" are the same name and the two windows clash on purpose.
    window(first)->widget()->setWindowTitle(QStringLiteral(" Bench supply *"));
    window(second)->widget()->setWindowTitle(QStringLiteral("Bench supply"));
    QCOMPARE(engine().WindowName(0), QString("Bench supply"));
    QCOMPARE(engine().WindowIDfromName(QStringLiteral("BENCH SUPPLY")), first);  // the earlier one
    // Trimming applies to the window's title, not to the name asked for, so the leading blank
    // finds nothing.
    QCOMPARE(engine().WindowIDfromName(QStringLiteral(" Bench supply")), qint64(-1));
}

void tst_ScriptEngine::frontmostWindow()
{
    const qint64 a = newWindow();
    const qint64 b = newWindow();
    const qint64 c = newWindow();
    WindowRegistry::current()->bringToFront(window(a)->widget());
    QCOMPARE(engine().GetFrontmostWindow(), a);

    // A dialog in front is passed over.
    QWidget dialog;
    // A plain widget has no TerminalControl, so it can be in front of the windows without being
    // one a script could address.
    dialog.show();
    WindowRegistry::current()->bringToFront(&dialog);
    QCOMPARE(engine().GetFrontmostWindow(), a);

    // With true the window comes forward from a later pass of the event loop. The read right after
    // the call still sees the old order, and the one after that has to poll.
    engine().SetFrontmostWindow(b, true);
    QCOMPARE(engine().GetFrontmostWindow(), a);  // comes 200 ms later
    QTRY_COMPARE(engine().GetFrontmostWindow(), b);

    // A window closed before its turn: nothing happens (the later call still comes).
    engine().SetFrontmostWindow(a, true);
    engine().SetFrontmostWindow(c, true);
    // The raise for this window is still pending when its widget goes, so it must notice that at
    // its turn. The call for c was made later, so once c is in front the turn of a has passed.
    delete window(a)->widget();
    QTRY_COMPARE(engine().GetFrontmostWindow(), c);

    // Without True it is only shown.
    window(b)->widget()->hide();
    engine().SetFrontmostWindow(b, false);
    QVERIFY(window(b)->widget()->isVisible());
    window(b)->widget()->hide();
    window(c)->widget()->hide();
    // One window is deleted and the other two are hidden, so no visible terminal window is left to
    // name.
    QCOMPARE(engine().GetFrontmostWindow(), qint64(-1));
    engine().ShowWindow(c);
    QVERIFY(window(c)->widget()->isVisible());
}

void tst_ScriptEngine::settingsFiles()
{
    const qint64 id = newWindow();
    const QString file = m_dir.filePath(QStringLiteral("bench.QuillmarSettings"));
    QVERIFY(engine().SetParameter(id, QStringLiteral("BaudRate"), QStringLiteral("19200")));
    QVERIFY(engine().SaveSetting(id, file));
    QVERIFY(TestFiles::readBytes(file).contains("BaudRate = 19200"));
    // Saving gives the window the file's name and takes the " *" off again, although a parameter
    // was set just before.
    QCOMPARE(window(id)->widget()->windowTitle(), QString("bench.QuillmarSettings"));

    // The file a window shows is not opened twice, nor read again.
    QVERIFY(engine().SetParameter(id, QStringLiteral("BaudRate"), QStringLiteral("4800")));
    QCOMPARE(engine().LoadSetting(file), id);
    QCOMPARE(engine().WindowCount(), qint64(1));
    QCOMPARE(engine().GetParameter(id, QStringLiteral("BaudRate")), QString("4800"));

    // Another file opens a window of its own.
    const QString copy = m_dir.filePath(QStringLiteral("copy.QuillmarSettings"));
    // The copy is taken from the file, not from the window, so it carries the saved 19200. Reading
    // that value back shows that the second window got its settings from the copy.
    QVERIFY(QFile::copy(file, copy));
    const qint64 other = engine().LoadSetting(copy);
    QVERIFY(other >= 0 && other != id);
    QCOMPARE(engine().GetParameter(other, QStringLiteral("BaudRate")), QString("19200"));

    // Paths that name no file to use.
    QCOMPARE(engine().LoadSetting(m_dir.filePath(QStringLiteral("missing.QuillmarSettings"))), qint64(-1));
    // A relative path is refused even though a file of that name lies in the test's folder; saving
    // below is held to the same rule.
    QCOMPARE(engine().LoadSetting(QStringLiteral("bench.QuillmarSettings")), qint64(-1));
    QCOMPARE(engine().LoadSetting(QString()), qint64(-1));
    QVERIFY(!engine().SaveSetting(id, QStringLiteral("relative.QuillmarSettings")));
    // The refused loads must not leave an empty window behind, so the count is still the original
    // and the copy.
    QCOMPARE(engine().WindowCount(), qint64(2));

    // A folder that cannot be written: False, no message, and the window keeps its file.
    const QString unwritable = m_dir.filePath(QStringLiteral("no-such-folder/x.QuillmarSettings"));
    QVERIFY(!engine().SaveSetting(id, unwritable));
    // The failed save must not move the window to the new path, or the next save would go to a
    // place that does not exist.
    QCOMPARE(window(id)->document(), file);
    QCOMPARE(window(id)->windowName(), QString("bench.QuillmarSettings"));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    // A tty is no settings file, and is never opened (its open raises and drops DTR).
    PtyPair tty(PtyPair::Direct);
    QVERIFY(tty.isValid());
    // The watch starts after the pair has been set up, so the opens of the set-up itself are not
    // counted.
    TestFiles::OpenWatch watch(tty.pathA());
    QVERIFY(watch.isValid());
    QCOMPARE(engine().LoadSetting(tty.pathA()), qint64(-1));
    QCOMPARE(watch.opens(), 0);
}

void tst_ScriptEngine::closeWindowAsksNothing()
{
    const qint64 id = newWindow();
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    // A connected window with unsaved changes is the case in which a close by hand could raise a
    // question.
    TestTerminal::dialogTerminal(window(id))->setChanged(true);
    QPointer<QWidget> w = window(id)->widget();
    engine().CloseWindow(id);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    // The ID is invalid as soon as the call returns, while the widget itself may be deleted later
    // by the event loop; hence the poll on the pointer below.
    QCOMPARE(window(id), nullptr);
    QTRY_VERIFY(!w);

    const qint64 kept = newWindow();
    // This setting makes the window refuse the close. The refusal is a beep and no dialog, and the
    // window must not stay marked as scripted after it.
    QVERIFY(engine().SetParameter(kept, QStringLiteral("PreventWindowClosure"), QStringLiteral("True")));
    engine().CloseWindow(kept);
    QVERIFY(window(kept));
    QVERIFY(TestSeams::desktop()->calls.contains(QStringLiteral("beep")));
    QVERIFY(!window(kept)->scripted());

    // Quit only starts the application's timer; the reply goes out first.
    engine().Quit();
    QVERIFY(TestApp::quitTimer() && TestApp::quitTimer()->isActive());
    // Stopped by hand, because the timer would otherwise end the application and the tests still
    // to come with it.
    TestApp::quitTimer()->stop();
    QVERIFY(window(kept));
}

void tst_ScriptEngine::parametersInAnyLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");  // as the settings text writes it
    QTest::addColumn<QString>("read");
    QTest::newRow("lower case") << "baudrate" << "57600" << "BaudRate" << "57600";
    QTest::newRow("upper case") << "PARITY" << "E" << "Parity" << "E";
    // A Boolean comes back in the form the settings text uses, so "True" reads as "true".
    QTest::newRow("mixed case") << "lOcAlEcHo" << "True" << "LocalEcho" << "true";
    // The settings line becomes "CaptureAutoFilename = run=2.txt", so only the first '=' may
    // separate the key from the value.
    QTest::newRow("a value holding '='") << "captureautofilename" << "run=2.txt" << "CaptureAutoFilename" << "run=2.txt";
}

// Sets by the name as given and reads by both spellings, since a script may use either. The whole
// listing must show the key in its own spelling, whatever case was used to set it.
void tst_ScriptEngine::parametersInAnyLetterCase()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, read);
    const qint64 id = newWindow();
    QVERIFY(engine().SetParameter(id, name, value));
    QCOMPARE(engine().GetParameter(id, key), read);
    QCOMPARE(engine().GetParameter(id, name), read);
    // Letter case is ignored but blanks are not: the padded key is an unknown one and reads as
    // empty.
    QCOMPARE(engine().GetParameter(id, QLatin1Char(' ') + key), QString());
    const QString all = engine().GetAllParameters(id);
    QVERIFY(all.contains(key + QStringLiteral(" = ") + read + QStringLiteral("\r\n")));
    QVERIFY(all.startsWith(QStringLiteral("Port = NULL\r\n")));
    // The window's position is left out of the listing but can still be read when asked for by
    // name.
    QVERIFY(!all.contains(QStringLiteral("WindowPosition")));
    QVERIFY(!engine().GetParameter(id, QStringLiteral("windowposition")).isEmpty());
}

void tst_ScriptEngine::setParameterRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("unknown name") << "NoSuchSetting" << "1";
    QTest::newRow("name with a blank") << " BaudRate" << "300";
    // Parameters are written as lines of text, so a value with a line end would bring in a second
    // setting, here a parity. The same holds for the CR and for the name.
    QTest::newRow("LF in the value") << "BaudRate" << "300\nParity = O";
    QTest::newRow("CR in the value") << "BaudRate" << "300\rParity = O";
    QTest::newRow("line end in the name") << "Parity = O\nBaudRate" << "300";
    QTest::newRow("list key without entries") << "TxMacro" << "x\tlabel";
}

void tst_ScriptEngine::setParameterRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    const qint64 id = newWindow();
    // The whole listing is compared, not just the one key, so a refused call that changed some
    // other setting on the way is found too.
    const QString before = engine().GetAllParameters(id);
    QVERIFY(!engine().SetParameter(id, name, value));
    QCOMPARE(engine().GetAllParameters(id), before);
}

void tst_ScriptEngine::portParameterThenConnect()
{
    // The peer listens before Connect is called, and its port is put into the name below.
    auto peer = TcpPeer::listen();
    const qint64 id = newWindow();
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port())));
    // SetParameter does not touch the connection; the new port is used from the next Connect on.
    QVERIFY(!engine().IsConnected(id));  // stored, not applied
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    QVERIFY(peer->waitForConnection());
    QVERIFY(engine().IsConnected(id));
    QVERIFY(!window(id)->scripted());
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);

    // Connected already: True, and the connection is left alone.
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    QVERIFY(peer->isConnected());
    engine().Disconnect(id);
    QVERIFY(!engine().IsConnected(id));
    // Seen from the other end as well, so IsConnected does not merely report a flag while the
    // socket stays open.
    QVERIFY(peer->waitForDisconnect());
}

void tst_ScriptEngine::connectFailuresAreOnlyRecorded()
{
    const qint64 id = newWindow();
    // Nothing listens on this port, so the settings are fine and it is the connect itself that
    // fails.
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCP:127.0.0.1:%1").arg(freeLocalPort())));
    QVERIFY(!QCoro::waitFor(engine().Connect(id)));
    QVERIFY(!TestTerminal::connection(window(id)).LastConnectionErrorMessage.isEmpty());

    // Settings that cannot be applied: no question, the reason stays readable.
    const QString missing = m_dir.filePath(QStringLiteral("no-such-device"));
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), missing));
    QVERIFY(!QCoro::waitFor(engine().Connect(id)));
    QVERIFY(!TestTerminal::connection(window(id)).LastConnectionErrorMessage.isEmpty());
    // The name has a host part but no port, so this fails on the settings before any connect. The
    // exact text is compared, which also shows that the message of the previous failure was
    // replaced.
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCP:nowhere")));
    QVERIFY(!QCoro::waitFor(engine().Connect(id)));
    QCOMPARE(TestTerminal::connection(window(id)).LastConnectionErrorMessage, QString("Invalid TCP configuration."));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
}

void tst_ScriptEngine::invalidPortNamesFailWithACode_data()
{
    // The name comes in by SetParameter or in a settings file; %1 is the port of a listening
    // peer, %2 a free port, %3 a pty's path. None may be read as the nearby valid name.
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("code");  // 107 "Invalid Port" (socket), 102 "Invalid Options" (serial)
    // Built as a QString of one character, because a NUL inside a C string literal would end the
    // text when it is converted.
    const QString nul(QChar(0));
    // These three names run both ways, giving 6 rows; the 10 rows below go in by SetParameter
    // alone, 16 in total.
    for (const bool fromFile : {false, true}) {
        const char* way = fromFile ? "file" : "parameter";
        // Dropping the sign would lead to the port the peer listens on, so the mistake would
        // appear as a successful connect.
        QTest::addRow("%s: negative port", way) << fromFile << "TCP:127.0.0.1:-%1" << qint64(107);
        QTest::addRow("%s: NUL after the port", way) << fromFile << "TCP:127.0.0.1:%1" + nul + "junk" << qint64(107);
        // Cut at the NUL, this would be the path of an existing pty and would open.
        QTest::addRow("%s: serial path, NUL", way) << fromFile << "%3" + nul + "x" << qint64(102);
    }
    // Rounded or cut to a whole number, this is the peer's port again; the next two rows do the
    // same with text and a control character behind it.
    QTest::newRow("fraction") << false << "TCP:127.0.0.1:%1.5" << qint64(107);
    QTest::newRow("trailing text") << false << "TCP:127.0.0.1:%1abc" << qint64(107);
    QTest::newRow("control character") << false << "TCP:127.0.0.1:%1\x01" << qint64(107);
    QTest::newRow("port 0") << false << "TCP:127.0.0.1:0" << qint64(107);
    // One above the largest port; kept in 16 bits it would wrap to 0.
    QTest::newRow("port 65536") << false << "TCP:127.0.0.1:65536" << qint64(107);
    QTest::newRow("huge port") << false << "TCP:127.0.0.1:1e300" << qint64(107);
    QTest::newRow("not a number") << false << "TCP:127.0.0.1:http" << qint64(107);
    QTest::newRow("no host") << false << "TCP::%1" << qint64(107);
    QTest::newRow("no port") << false << "TCP:127.0.0.1" << qint64(107);
    QTest::newRow("negative server port") << false << "TCPSERVER:-%2" << qint64(107);
}

void tst_ScriptEngine::invalidPortNamesFailWithACode()
{
    QFETCH(bool, fromFile);
    QFETCH(QString, name);
    QFETCH(qint64, code);
    auto peer = TcpPeer::listen();
    PtyPair pty;
    QVERIFY(pty.isValid());
    // QString::arg would fill the lowest marker present, whatever its number, so a name holding
    // just %2 or %3 would get the wrong value. Replacing by marker leaves the others alone.
    name.replace("%1", QString::number(peer->port()))
        .replace("%2", QString::number(freeLocalPort()))
        .replace("%3", pty.pathA());

    qint64 id = -1;
    if (fromFile) {
        const QString file = m_dir.filePath(QStringLiteral("named.QuillmarSettings"));
        // Written as bytes, so the NUL or control character reaches the file exactly as the row
        // has it.
        TestFiles::writeBytes(file, "BaudRate = 9600\r\nPort = " + name.toUtf8() + "\r\n");
        id = engine().LoadSetting(file);
        QVERIFY(id >= 0);
    } else {
        id = newWindow();
        QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), name));
    }
    // Neither way of setting the name judges it; the refusal comes from Connect. Comparing here
    // shows that the NUL and what follows it were not cut off on the way in.
    QCOMPARE(window(id)->settings<ConnectionSettings>().PortName, name);  // stored as it came

    QVERIFY(!QCoro::waitFor(engine().Connect(id)));
    QVERIFY(!engine().IsConnected(id));
    QCOMPARE(engine().LastSerialError(id), code);
    TestTerminal::connectionTick(window(id));  // the closed window's tick leaves the code
    QCOMPARE(engine().LastSerialError(id), code);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    // The peer is the target a misread name would have reached, so it must not have had a client
    // from the connect above.
    QVERIFY(peer->markerIsTheFirstClient());

    // The next connect starts afresh.
    QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("NULL")));
    QVERIFY(QCoro::waitFor(engine().Connect(id)));
    QCOMPARE(engine().LastSerialError(id), qint64(0));
}

void tst_ScriptEngine::eachFailedConnectLeavesItsOwnCode()
{
    // Failing connects of one window in a row, each after one that left another code: the
    // code a script reads is always this connect's. %1 is a listening peer's port (its
    // server name is in use), %2 a free port, %3 a pty's path.
    struct Step {
        QString name;
        qint64 code;  // 101 "Port Not Found", 102 "Invalid Options", 107 "Invalid Port", ...
    };
    const QString nul(QChar(0));
    // The order matters: no two neighbours have the same code, so a code left over from the step
    // before can never pass for the right one. A new step has to keep to this. The missing device
    // comes twice, once after 107 and once after 102.
    const QList<Step> steps{
        {"TCP:127.0.0.1:0", 107},
        {m_dir.filePath(QStringLiteral("no-such-device")), 101},
        {"TCP:127.0.0.1:%2", 22},
        {"", 101},
        {"TCPSERVER:%1", 105},
        {"TCP", 101},
        {"%3" + nul + "x", 102},
        {m_dir.filePath(QStringLiteral("no-such-device")), 101},
        {"TCP:127.0.0.1:-%1", 107},
        {"", 101},
    };
    auto peer = TcpPeer::listen();
    PtyPair pty;
    QVERIFY(pty.isValid());
    const qint64 id = newWindow();
    // The results are collected with their names and compared once at the end, so a failure shows
    // which step went wrong and the later steps still run.
    QStringList read;
    QStringList expected;
    for (const Step& step : steps) {
        QString name = step.name;
        name.replace("%1", QString::number(peer->port()))
            .replace("%2", QString::number(freeLocalPort()))
            .replace("%3", pty.pathA());
        QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), name));
        QVERIFY(!QCoro::waitFor(engine().Connect(id)));
        // The NUL is spelled out as \0, so that the step can be read in the failure message.
        const QString shown = QString(step.name).replace(QChar(0), QStringLiteral("\\0"));
        read << shown + QStringLiteral(": ") + QString::number(engine().LastSerialError(id));
        expected << shown + QStringLiteral(": ") + QString::number(step.code);
    }
    QCOMPARE(read, expected);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    QVERIFY(peer->markerIsTheFirstClient());
}

void tst_ScriptEngine::connectEndsWhenTheConnectIsGivenUp()
{
    // The ping before a TCP client's connect answers late, so Connect is still waiting
    // when the connect is given up: by a Disconnect, or by the window closing.
    auto peer = TcpPeer::listen();
    // Far longer than the test takes, so the ping's answer cannot be what ends the wait.
    TestSeams::commandRunner()->delayMs = 60000;
    for (const bool closeWindow : {false, true}) {
        const qint64 id = newWindow();
        QVERIFY(engine().SetParameter(id, QStringLiteral("Port"), QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port())));
        // A QCoro task runs at once up to its first wait, so the connect is already pending on the
        // next line although nothing has awaited the task yet.
        QCoro::Task<bool> connecting = engine().Connect(id);
        QVERIFY(window(id)->connectPending());
        if (closeWindow)
            engine().CloseWindow(id);
        else
            engine().Disconnect(id);
        // Giving up must finish the task with false. If it stayed suspended, waitFor would not
        // come back in time.
        QVERIFY(!QCoro::waitFor(std::move(connecting)));
        // In the first round the window outlives its Disconnect; in the second it is gone while
        // its command was still waiting.
        QCOMPARE(window(id) == nullptr, closeWindow);
        if (!closeWindow)
            QVERIFY(!engine().IsConnected(id));
    }
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
}

// The buffer holds "abc" in each row, and left is the number of bytes still there afterwards. A
// count above what is held takes what there is, 0 and negative counts take nothing. The hex
// commands count bytes and not digits, so 2 gives "61 62".
void tst_ScriptEngine::readCounts_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<qint64>("left");
    QTest::newRow("Read more than held") << "Read" << qint64(5) << QByteArray("abc") << qint64(0);
    QTest::newRow("Read 0") << "Read" << qint64(0) << QByteArray() << qint64(3);
    QTest::newRow("Read -1") << "Read" << qint64(-1) << QByteArray() << qint64(3);
    QTest::newRow("Read 2") << "Read" << qint64(2) << QByteArray("ab") << qint64(1);
    QTest::newRow("ReadHex 2") << "ReadHex" << qint64(2) << QByteArray("61 62") << qint64(1);
    QTest::newRow("ReadHex 0") << "ReadHex" << qint64(0) << QByteArray() << qint64(3);
    QTest::newRow("ReadHex -1") << "ReadHex" << qint64(-1) << QByteArray() << qint64(3);
    QTest::newRow("ReadHex more than held") << "ReadHex" << qint64(9) << QByteArray("61 62 63") << qint64(0);
    QTest::newRow("ReadAll") << "ReadAll" << qint64(0) << QByteArray("abc") << qint64(0);
    QTest::newRow("ReadAllHex") << "ReadAllHex" << qint64(0) << QByteArray("61 62 63") << qint64(0);
    // Looking ahead returns the same as reading everything but leaves the 3 bytes in place.
    QTest::newRow("LookAhead") << "LookAhead" << qint64(0) << QByteArray("abc") << qint64(3);
    QTest::newRow("LookAheadHex") << "LookAheadHex" << qint64(0) << QByteArray("61 62 63") << qint64(3);
}

void tst_ScriptEngine::readCounts()
{
    QFETCH(QString, command);
    QFETCH(qint64, count);
    QFETCH(QByteArray, result);
    QFETCH(qint64, left);
    const qint64 id = newWindow();
    // Put straight into the buffer, so no connection is needed.
    window(id)->receiveBuffer()->append("abc");
    const ScriptCommand* c = ScriptCommands::byName(command);
    QVERIFY(c);
    ScriptArgs args{id};
    // Read and ReadHex take a count; for the others the table lists the window ID alone, and the 0
    // in their rows is not passed on.
    if (c->argCount == 2)
        args << count;
    QCOMPARE(QCoro::waitFor(c->handler(engine(), args)), ScriptValue(result));
    QCOMPARE(engine().BytesAvailable(id), left);
    // What is left must be the end of the text: after Read 2 the buffer holds "c".
    QCOMPARE(engine().LookAhead(id), QByteArray("abc").right(left));
}

void tst_ScriptEngine::serialPortCommands()
{
    // With no serial port: the rescan stays silent, and no index names a port.
    AppPrefs::current()->Pref_SkipPortEnumeration = true;
    engine().RescanSerialPorts();
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
    const qint64 count = engine().SerialPortCount();
    QCOMPARE(count, qint64(0));
    QCOMPARE(engine().SerialPortName(-1), QString());
    QCOMPARE(engine().SerialPortName(count), QString());

    const qint64 id = newWindow();
    QCOMPARE(engine().GetCurrentSerialPort(id), qint64(-1));  // NULL is no serial port
    // With an empty list both -1 and 0 are out of range. The refused calls must leave the stored
    // port as it was, which the check below reads back.
    QVERIFY(!engine().SetCurrentSerialPort(id, -1));
    QVERIFY(!engine().SetCurrentSerialPort(id, 0));
    QCOMPARE(engine().GetParameter(id, QStringLiteral("Port")), QString("NULL"));
    AppPrefs::current()->Pref_SkipPortEnumeration = false;
}

void tst_ScriptEngine::sendTextFileNeedsARegularFile_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing") << "missing";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("tty") << "tty";
    QTest::newRow("relative path") << "relative";
}

void tst_ScriptEngine::sendTextFileNeedsARegularFile()
{
    // Refused, by SendFiles too; a FIFO or a tty is never opened (a tty's open and close
    // would raise and drop its DTR, which resets many boards).
    QFETCH(QString, what);
    // The rows "folder", "missing" and "fifo" use their own name as the file name. "missing" has
    // no branch below, so nothing is created for it.
    QString path = m_dir.filePath(what);
    std::unique_ptr<PtyPair> tty;
    if (what == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (what == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);  // opening it would wait for a writer
    } else if (what == u"tty") {
        tty = std::make_unique<PtyPair>(PtyPair::Direct);
        QVERIFY(tty->isValid());
        path = tty->pathA();
    } else if (what == u"relative") {
        path = QStringLiteral("relative.txt");
    }
    TestFiles::OpenWatch watch(path);
    // A watch needs something that exists, so this also checks that the row was set up as its name
    // says: valid for the folder, the FIFO and the tty, not for the other two.
    QCOMPARE(watch.isValid(), what == u"fifo" || what == u"tty" || what == u"folder");
    const qint64 id = newWindow();
    QVERIFY(!QCoro::waitFor(engine().SendTextFile(id, path)));
    QVERIFY(TestTerminal::fileTransfer(window(id))->state().files.isEmpty());
    QCOMPARE(engine().BytesLeftToSend(id), qint64(0));
    // SendFiles is given the same path in a list and must drop it too, leaving no entry in the
    // transfer's state.
    QVERIFY(!engine().SendFiles(id, {path}, 4));
    QVERIFY(TestTerminal::fileTransfer(window(id))->state().files.isEmpty());
    QTRY_VERIFY(!window(id)->transferRunning());  // nothing to send: it ends at once
    // A folder may be opened to look at it, so no openings are demanded just of the FIFO and the
    // tty.
    if (what == u"fifo" || what == u"tty")
        QCOMPARE(watch.opens(), 0);
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_ScriptEngine::displayClearEmptiesTheViewNotTheBuffer_data()
{
    // The number is passed to switchViewerMode and also picks the branch that measures the view,
    // so both must keep the same order.
    QTest::addColumn<int>("view");
    QTest::newRow("plain") << 0;
    QTest::newRow("hex") << 1;
    QTest::newRow("chart") << 2;
    QTest::newRow("raster") << 3;
}

void tst_ScriptEngine::displayClearEmptiesTheViewNotTheBuffer()
{
    // DisplayClear empties the view shown and keeps what was received; what comes next draws
    // the view from the whole buffer again.
    QFETCH(int, view);
    const qint64 id = newWindow();
    TerminalControl* w = window(id);
    w->widget()->resize(600, 400);
    w->widget()->show();
    // The window has to be on the screen before anything is injected, since the checks look at
    // what was drawn.
    QVERIFY(QTest::qWaitForWindowExposed(w->widget()));
    w->connectPort();
    TestTerminal::views(w).switchViewerMode(view);
    // Two lines of two numbers, so that the chart has values to plot as well as the text views
    // something to show.
    w->injectReceived("1 2\n3 4\n");
    QVERIFY(TestTerminal::drawCaughtUp(w));
    // Each view is measured in its own unit: characters, table rows, traces or pixels. The numbers
    // cannot be compared between views; the test just tells 0 from more than 0.
    const auto shown = [&]() -> qsizetype {
        switch (view) {
        case 0:
            return TestTerminal::textField(w)->toPlainText().size();
        case 1:
            return TestTerminal::hexTable(w)->rowCount();
        case 2:
            return TestTerminal::chart(w).figure()->Graph(qsizetype(0))->TraceCount();
        default: {
            // The raster picture's pixels that are not the background's.
            const QImage& picture = TestTerminal::views(w).rasterPicture();
            qsizetype inked = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    inked += picture.pixel(x, y) != picture.pixel(0, 0);
            return inked;
        }
        }
    };
    QVERIFY(shown() > 0);
    const ScriptCommand* c = ScriptCommands::byName(QStringLiteral("DisplayClear"));
    QVERIFY(c);
    QCoro::waitFor(c->handler(engine(), ScriptArgs{id}));
    QCOMPARE(shown(), qsizetype(0));
    // The 8 received bytes must still be there, since clearing concerns the display alone.
    QCOMPARE(w->receiveBuffer()->data(), QByteArray("1 2\n3 4\n"));
    w->injectReceived("5 6\n");
    QVERIFY(TestTerminal::drawCaughtUp(w));
    QVERIFY(shown() > 0);
    // All three lines are expected, not just "5 6": the text received before the clear comes back
    // with the next data.
    if (view == 0)
        QCOMPARE(TestTerminal::textField(w)->toPlainText(), QStringLiteral("1 2\n3 4\n5 6\n"));
    // The raster is compared with a picture made from the buffer, since a count of pixels would
    // not show a picture drawn from the new bytes alone.
    if (view == 3)
        QCOMPARE(TestTerminal::views(w).rasterPicture(), TestTerminal::rasterPictureOfBuffer(w));
}

void tst_ScriptEngine::largeTextIsThroughWhenAnswered_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Receive") << "Receive";
    QTest::newRow("DisplayAppend") << "DisplayAppend";
}

// Checks when the command's task ends, in what order two texts go through, and what becomes of a
// waiting text when its window closes or is disconnected.
void tst_ScriptEngine::largeTextIsThroughWhenAnswered()
{
    // A text larger than a pass of the event loop takes (three times the most the receive
    // path reads, or the display draws, in one) goes through the window over several passes,
    // a timer of the event loop ticking between them; the command answers once all of it
    // did, so the next command sees it. A small text handed in meanwhile comes after it.
    QFETCH(QString, command);
    const qint64 id = newWindow();
    // The two texts make 3,000,006 bytes together; the buffer is set to 4,194,304, so the first
    // bytes are still there for the comparison.
    QVERIFY(engine().SetParameter(id, QStringLiteral("RXBufferSize"), QStringLiteral("4194304")));
    TerminalControl* w = window(id);
    w->connectPort();
    const QByteArray large = QByteArray("abcdefghi\n").repeated(300000);
    const QByteArray small("small\n");
    const ScriptCommand* c = ScriptCommands::byName(command);
    QVERIFY(c);
    // Receive is followed in the receive buffer, DisplayAppend in the plain view, because each
    // ends up in a different place.
    const auto heldSize = [&] {
        return command == u"Receive" ? qint64(w->receiveBuffer()->length()) : TestTerminal::views(w).plainView().madeLength();
    };
    int partial = 0;  // ticks that saw part of the large text through
    QTimer ticker;
    // An interval of 0 makes the timer fire whenever the event loop comes round, so it samples the
    // progress between the passes.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        const qint64 size = heldSize();
        // Counts a tick when the size lies strictly between 0 and 3,000,000. Handled in a single
        // pass, the text would jump from one to the other and the count would stay 0.
        partial += size > 0 && size < large.size();
    });
    ticker.start();
    QCoro::Task<ScriptValue> first = c->handler(engine(), ScriptArgs{id, large});
    // The handler has run up to its first wait and must have come back before the whole text was
    // through.
    QVERIFY(heldSize() < large.size());
    // Handed in while the first task is still waiting, so it has to queue behind the large text
    // and not land in the middle of it.
    QCoro::Task<ScriptValue> second = c->handler(engine(), ScriptArgs{id, small});
    const auto held = [&] {
        return command == u"Receive" ? w->receiveBuffer()->data()
                                     : TestTerminal::views(w).plainView().wholeText().toLatin1();
    };
    QCoro::waitFor(std::move(first));
    ticker.stop();
    QVERIFY2(partial >= 2, QByteArray::number(partial).constData());
    // The start is compared, not the whole, since the small text may have followed already by the
    // time the first task is done.
    QVERIFY(held().startsWith(large));
    QCoro::waitFor(std::move(second));
    QCOMPARE(held(), large + small);
    QVERIFY(!w->scripted());
    // A window that goes while a text waits for it ends the command.
    const qint64 closing = newWindow();
    window(closing)->connectPort();
    QCoro::Task<ScriptValue> cut = c->handler(engine(), ScriptArgs{closing, large});
    // The widget goes while the task waits, so on resuming the command must not use the window.
    // That waitFor returns at all is the result checked here, along with the cleared running flag.
    delete window(closing)->widget();
    QCoro::waitFor(std::move(cut));
    QVERIFY(!AppPrefs::current()->ScriptIsRunning);
    if (command == u"Receive") {
        // A window that cannot receive drops the text; nothing of it waits to go through.
        engine().Disconnect(id);
        // The task must end although the text goes nowhere, and the buffer must still hold what it
        // held before, with nothing added later.
        QCoro::waitFor(c->handler(engine(), ScriptArgs{id, large}));
        QCOMPARE(held(), large + small);
    }
}

QUILLMAR_TEST_MAIN(tst_ScriptEngine)
#include "tst_ScriptEngine.moc"
