// The send-string window, the find dialogs and the macro manager over a real terminal
// window: typing into the hex entry, the window's own undo, its title and its place in the
// terminal's list, the search each find dialog stores and runs, and macros edited in the
// manager, saved to a settings file and read back.
#include "PtyPair.h"
#include "SubDialogScript.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/views/TerminalViews.h"
#include "dialogs/DialogTerminal.h"
#include "controls/NewBevelButton.h"
#include "dialogs/HexEntry.h"
#include "dialogs/WinFind.h"
#include "dialogs/WinMacros.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "dialogs/winSendString.h"
#include "controls/NewEditField.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "ui/RegisteredTerminal.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTemporaryDir>

// Drives the dialogs as a user would and then reads the outcome from the terminal: its search
// state, its transmit settings or its list of send-string windows. init gives every test a new
// terminal on the NULL port, and cleanup discards it. Modal find dialogs block their caller, so a
// test first hands the prompter a function that plays the user, and only then opens the dialog.
// The send-string window and the macro manager do not block and are worked directly, with polling
// where closing or a title change takes effect later. Offsets and stored strings are compared
// literally, so the sample texts and the expected numbers belong together.
class tst_SendFindMacroDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hexEntryTypedAndUndone();
    void formatSwitchConvertsTheField();
    void sendStringWindowsFollowTheirTerminal();
    void textFind_data();
    void textFind();
    void hexFindStoresTheRegroupedSearch();
    void hexFindOpensWithTheLastSearch();
    void findCommandThenFindNext();
    void findInTheViewsAfterReceivedBytes();
    void macroManagerRoundTrip();
    void macroManagerRowsEdited();
    void macroEditorMovesAlongTheRow();

private:
    // Looked up from the window at each call, so there is no second pointer to renew in init.
    DialogTerminal* dialogs() const { return DialogTerminal::of(m_window); }
    TerminalControl* m_w = nullptr;
    // Guarded because one test deletes the window itself; cleanup then passes a null window to
    // discard. The plain pointer m_w does not follow such a deletion.
    QPointer<QWidget> m_window;
};

void tst_SendFindMacroDialogs::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    // This port opens without a device, so connectPort can be tested on any machine. The test that
    // needs real bytes replaces the name with a pty path.
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    // The trailing " *" is there on purpose: dialog titles are expected to show "Lab bench"
    // without it.
    m_window->setWindowTitle(QStringLiteral("Lab bench *"));
}

void tst_SendFindMacroDialogs::cleanup()
{
    TestTerminal::discard(m_w, m_window.data());
}

void tst_SendFindMacroDialogs::hexEntryTypedAndUndone()
{
    auto* s = new winSendString(m_window);
    s->show();
    QPlainTextEdit* field = s->txtSendData();
    // Button 1 is the hex format and button 0 plain text, in this window as in the hex find
    // dialog.
    s->radioStringFormat(1)->click();
    QStringList shown;
    for (char c : QByteArray("414243")) {
        QTest::keyClick(field, c);
        shown << field->toPlainText();
        // The caret has to follow the inserted blank. After the third digit the text is "41 4" and
        // the caret must be at 4; at 3 the next digit would land before the 4.
        QCOMPARE(field->textCursor().position(), int(field->toPlainText().size()));
    }
    QCOMPARE(shown, QStringList({"4", "41", "41 4", "41 42", "41 42 4", "41 42 43"}));
    // Return, Tab and letters past F do nothing in hex.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(field, 'g');
    QCOMPARE(field->toPlainText(), QStringLiteral("41 42 43"));

    // The window's own undo steps back one change at a time, then beeps.
    QStringList undone;
    // Six keys made six texts, so five steps lead back to the first one, "4".
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        undone << field->toPlainText();
    }
    QCOMPARE(undone, QStringList({"41 42 4", "41 42", "41 4", "41", "4"}));
    const qsizetype beeps = TestSeams::desktop()->calls.count(QStringLiteral("beep"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->toPlainText(), QStringLiteral("4"));
    QCOMPARE(TestSeams::desktop()->calls.count(QStringLiteral("beep")), beeps + 1);

    // A paste is not filtered; the regrouping cleans it.
    field->clear();
    // Inserting through the field sends no key events, so the key filter does not see the G.
    field->insertPlainText(QStringLiteral("41G42"));
    QCOMPARE(field->toPlainText(), QStringLiteral("41 42"));
}

void tst_SendFindMacroDialogs::formatSwitchConvertsTheField()
{
    auto* d = new WinFindHex(m_window);
    d->show();
    QPlainTextEdit* field = d->txtFind();
    field->setPlainText(QStringLiteral("AB"));
    QTextCursor c = field->textCursor();
    // Between A and B. Each character takes three places in hex, two digits and a blank, so offset
    // 1 becomes 3 after the switch.
    c.setPosition(1);
    field->setTextCursor(c);
    QTest::keyClick(field, Qt::Key_Return, Qt::AltModifier);
    QVERIFY(d->radioStringFormat(1)->isChecked());
    QCOMPARE(field->toPlainText(), QStringLiteral("41 42"));
    QCOMPARE(field->textCursor().position(), 3);
    // An odd last digit counts as a byte of its own: "41 42 4" turns into the three characters 41,
    // 42 and 04, and the caret at the end goes from 7 to 3.
    field->setPlainText(QStringLiteral("41 42 4"));
    field->moveCursor(QTextCursor::End);
    d->radioStringFormat(0)->click();
    QCOMPARE(field->toPlainText().toLatin1(), QByteArray("AB\x04"));
    QCOMPARE(field->textCursor().position(), 3);
    // In plain text Return starts a new line, Ctrl+Tab types a TAB; in hex it types nothing.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(field->toPlainText().toLatin1(), QByteArray("AB\x04\n\t"));
    QVERIFY(d->entry()->model().history().size() >= 1);
    d->radioStringFormat(1)->click();
    // Taken after the switch as the reference, so that the check covers only what Ctrl+Tab does
    // and not the conversion.
    const QString hex = field->toPlainText();
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(field->toPlainText(), hex);
    // This dialog was shown without showOverTerminal, so the test closes and deletes it itself.
    d->ensureClosed();
    delete d;
}

void tst_SendFindMacroDialogs::sendStringWindowsFollowTheirTerminal()
{
    // Opened by the terminal's command, any number of them.
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendString"));
    QVERIFY(TestTerminal::menuAction(m_w, "ConnectionSendString"));
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.size(), 2);
    // Held in guarded pointers, because the later checks for closing rely on them turning null
    // when the windows are deleted.
    QPointer<winSendString> a = qobject_cast<winSendString*>(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.value(0).data());
    QPointer<winSendString> b = qobject_cast<winSendString*>(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.value(1).data());
    QVERIFY(a && b && a->isVisible());
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.size(), 2);
    QCOMPARE(a->windowTitle(), QStringLiteral("Send String (Lab bench)"));
    m_window->setWindowTitle(QStringLiteral("Renamed"));
    // The new title is not expected at once; the check polls for up to five seconds, as do the two
    // on the Send button.
    QTRY_COMPARE_WITH_TIMEOUT(a->windowTitle(), QStringLiteral("Send String (Renamed)"), 5000);
    // Send follows the connection.
    m_w->connectPort();
    QVERIFY(m_w->portOpen());
    QTRY_VERIFY_WITH_TIMEOUT(a->cmdSend()->isEnabled(), 5000);
    m_w->disconnectPort();
    QTRY_VERIFY_WITH_TIMEOUT(!a->cmdSend()->isEnabled(), 5000);
    // Applied preferences reach every send-string window of the terminal.
    m_w->settings<ViewSettings>().TextFontColor = QColor(0xAA, 0, 0);
    m_w->settings<ViewSettings>().TextBackgroundColor = QColor(0, 0, 0x33);
    // Writing the settings alone is not enough, applyPreferences passes them on. The cast is
    // needed because m_window is held as a plain QWidget. The colours are read from the second
    // window, to show that the first is not the only one served.
    dynamic_cast<RegisteredTerminal*>(m_window.data())->applyPreferences();
    QCOMPARE(b->txtSendData()->palette().color(QPalette::Text), QColor(0xAA, 0, 0));
    QCOMPARE(b->txtSendData()->palette().color(QPalette::Base), QColor(0, 0, 0x33));
    // Esc closes the window.
    a->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(a));
    QTest::keyClick(a->txtSendData(), Qt::Key_Escape);
    // Closing also deletes the window, which the guarded pointer shows; after that only b may be
    // left in the terminal's list.
    QTRY_VERIFY(!a);
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.size(), 1);
    QCOMPARE(TestTerminal::transmitQueue(m_w)->state().SendStringWindows.value(0).data(), b.data());
    // The rest go with the terminal.
    TestTerminal::setClosing(m_w, true);
    delete m_window.data();
    QVERIFY(!b);
}

void tst_SendFindMacroDialogs::textFind_data()
{
    // Each action is a step for SubDialogScript: "type:" is followed by the text and "click:" by a
    // button's object name; the others are single words. The remaining columns are what the
    // terminal must hold afterwards.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("findPos");
    // The position starts at 7, so 0 shows that Find began a new search, while the Cancel and
    // Escape rows must still find 7 and "old".
    QTest::newRow("Find with a new text") << QStringList{"type:needle", "click:btnFind"} << "needle" << 0;
    QTest::newRow("Return presses Find") << QStringList{"type:x", "return"} << "x" << 0;
    QTest::newRow("empty text still searches") << QStringList{"clear", "click:btnFind"} << "" << 0;
    QTest::newRow("Cancel keeps the search") << QStringList{"type:other", "cancel"} << "old" << 7;
    QTest::newRow("Escape keeps the search") << QStringList{"type:other", "escape"} << "old" << 7;
}

void tst_SendFindMacroDialogs::textFind()
{
    QFETCH(QStringList, actions);
    // Values that differ from a fresh search, so that both a reset and an untouched state can be
    // told apart afterwards.
    TestTerminal::views(m_w).SearchString = QStringLiteral("old");
    TestTerminal::views(m_w).FindPos = 7;
    TestTerminal::views(m_w).SearchFormat = 1;
    QString shown, title;
    bool selected = false;
    // Registered before the dialog opens, because showOverTerminal returns only when the dialog
    // has ended. The function's return value is the dialog's result.
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& find = static_cast<WinFind&>(sub);
        title = find.windowTitle();
        shown = find.txtFind()->text();
        // The old search must be selected as a whole, so that typing replaces it instead of adding
        // to it.
        selected = find.txtFind()->selectedText() == shown;
        return SubDialogScript::act(sub, find.txtFind(), actions);
    });
    dialogs()->showOverTerminal(new WinFind(m_window), true);
    QCOMPARE(title, QStringLiteral("Find... (Lab bench)"));
    QCOMPARE(shown, QStringLiteral("old"));
    QVERIFY(selected);
    // QTEST compares with the data column of that name in the current row.
    QTEST(dialogs()->searchText(), "search");
    QTEST(TestTerminal::views(m_w).FindPos, "findPos");
    QCOMPARE(dialogs()->searchFormat(), 1);  // the text dialog leaves the format alone
    // A finished modal dialog must not stay bound to the terminal, or the terminal would go on
    // treating it as open.
    QVERIFY(!dialogs()->boundDialog());
}

void tst_SendFindMacroDialogs::hexFindStoresTheRegroupedSearch()
{
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& find = static_cast<WinFindHex&>(sub);
        // The script does not run the dialog's own loop, so it shows the dialog itself and at the
        // end returns the result that pressing Find has set.
        sub.show();
        find.radioStringFormat(1)->click();
        find.txtFind()->clear();
        QTest::keyClicks(find.txtFind(), QStringLiteral("410d"));
        // Shift is needed: in hex a bare Return is consumed by the key filter and would press
        // nothing.
        QTest::keyClick(find.txtFind(), Qt::Key_Return, Qt::ShiftModifier);  // presses Find
        return sub.result();
    });
    TestTerminal::views(m_w).FindPos = 9;
    dialogs()->showOverTerminal(new WinFindHex(m_window), true);
    // The search is stored as the field shows it, grouped and in capitals, so the typed "410d"
    // becomes "41 0D". The old position 9 goes back to 0.
    QCOMPARE(dialogs()->searchText(), QStringLiteral("41 0D"));
    QCOMPARE(dialogs()->searchFormat(), 1);
    QCOMPARE(TestTerminal::views(m_w).FindPos, 0);
}

void tst_SendFindMacroDialogs::hexFindOpensWithTheLastSearch()
{
    // A text search left under the hex format keeps only its hex digits, regrouped.
    TestTerminal::views(m_w).SearchString = QStringLiteral("a1 zz b2c");
    TestTerminal::views(m_w).SearchFormat = 1;
    QString shown;
    bool hex = false, selectedAll = false;
    TestSeams::prompter()->answerModal([&](QDialog& sub) {
        auto& find = static_cast<WinFindHex&>(sub);
        hex = find.radioStringFormat(1)->isChecked();
        shown = find.txtFind()->toPlainText();
        selectedAll = find.txtFind()->textCursor().selectedText() == shown;
        // Cancelling types nothing, so no field is passed.
        return SubDialogScript::act(sub, nullptr, {"cancel"});
    });
    dialogs()->showOverTerminal(new WinFindHex(m_window), true);
    QVERIFY(hex);
    QCOMPARE(shown, QStringLiteral("A1 B2 C"));
    QVERIFY(selectedAll);
    // The regrouping is for display only; after Cancel the terminal still holds the text as it
    // was.
    QCOMPARE(dialogs()->searchText(), QStringLiteral("a1 zz b2c"));
}

void tst_SendFindMacroDialogs::findCommandThenFindNext()
{
    // The terminal's Find command opens the text dialog over the plain view; Find Next goes
    // on from the hit.
    QVERIFY(TestTerminal::textField(m_w));
    TestTerminal::textField(m_w)->setPlainText(QStringLiteral("alpha beta\nalpha gamma"));
    TestSeams::prompter()->answerModal([](QDialog& sub) {
        return SubDialogScript::act(sub, static_cast<WinFind&>(sub).txtFind(), {"type:alpha", "click:btnFind"});
    });
    QVERIFY(TestTerminal::menuAction(m_w, "FindFind"));
    // An answer left over would mean that the command opened no dialog.
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    QCOMPARE(TestTerminal::views(m_w).FindPos, 0);
    QCOMPARE(TestTerminal::textField(m_w)->textCursor().selectedText(), QStringLiteral("alpha"));
    TestTerminal::menuAction(m_w, "FindFindNext");
    // "alpha beta" is ten characters and the line break one more, so the second hit starts at 11.
    // In the text view the position is the start of the hit.
    QCOMPARE(TestTerminal::views(m_w).FindPos, 11);
    QCOMPARE(TestTerminal::textField(m_w)->textCursor().selectionStart(), 11);
    QVERIFY(!dialogs()->boundDialog());
}

void tst_SendFindMacroDialogs::findInTheViewsAfterReceivedBytes()
{
    PtyPair pair;
    QVERIFY(pair.isValid());
    // The terminal opens one end of the pty pair and the test writes to the other, so the text
    // arrives as received bytes and not by setting the field.
    m_w->settings<ConnectionSettings>().PortName = pair.pathA();
    m_w->connectPort();
    QVERIFY2(m_w->portOpen(), qPrintable(TestTerminal::connection(m_w).LastConnectionErrorMessage));
    QSerialPort peer(pair.pathB());
    QVERIFY(peer.open(QIODevice::ReadWrite));
    peer.write("alpha beta\r\nalpha gamma\r\n");
    QVERIFY(peer.waitForBytesWritten(2000));
    // Bytes may arrive in pieces; searching before the second "alpha" is there would leave Find
    // Next without a further hit.
    QTRY_VERIFY_WITH_TIMEOUT(TestTerminal::wrapTextField(m_w)->toPlainText().count(QStringLiteral("alpha")) == 2, 5000);

    // The terminal's Find command opens the text dialog; Find Next goes on to the next hit.
    TestSeams::prompter()->answerModal([](QDialog& sub) {
        return SubDialogScript::act(sub, static_cast<WinFind&>(sub).txtFind(), {"type:alpha", "click:btnFind"});
    });
    TestTerminal::menuAction(m_w, "FindFind");
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    const int first = TestTerminal::views(m_w).FindPos;
    QCOMPARE(TestTerminal::wrapTextField(m_w)->textCursor().selectedText(), QStringLiteral("alpha"));
    TestTerminal::menuAction(m_w, "FindFindNext");
    QVERIFY(TestTerminal::views(m_w).FindPos > first);
    QCOMPARE(TestTerminal::wrapTextField(m_w)->textCursor().selectedText(), QStringLiteral("alpha"));

    // In the hex view the hex dialog opens; "67 61" (ga) is found as bytes.
    TestTerminal::views(m_w).switchViewerMode(1);
    QCOMPARE(m_w->settings<ViewSettings>().ViewerMode, 1);
    TestSeams::prompter()->answerModal([](QDialog& sub) {
        auto& find = static_cast<WinFindHex&>(sub);
        sub.show();
        find.radioStringFormat(1)->click();
        find.txtFind()->clear();
        QTest::keyClicks(find.txtFind(), QStringLiteral("6761"));
        find.btnFind()->click();
        return sub.result();
    });
    TestTerminal::menuAction(m_w, "FindFind");
    QVERIFY(TestSeams::prompter()->allAnswersUsed());
    QCOMPARE(dialogs()->searchText(), QStringLiteral("67 61"));
    // The first line with \r\n fills bytes 0 to 11 and "alpha " bytes 12 to 17, so g is byte 18
    // and a is byte 19. In the hex view the position is the end of the hit, not its start.
    QCOMPARE(TestTerminal::views(m_w).FindPos, 19);  // the last byte of "ga" in "alpha beta\r\nalpha gamma"
    // Disconnected here because the pty pair and the peer are locals: they are gone before cleanup
    // discards the terminal.
    m_w->disconnectPort();
}

void tst_SendFindMacroDialogs::macroManagerRoundTrip()
{
    // A record is the macro, a tab and the label. The empty record gets no row, hence five rows
    // from six; on saving, "a\t" loses its bare tab and "a\tb\tc" its third part.
    m_w->settings<TransmitSettings>().TxMacros = {"a", "a\tb", "\tb", "a\t", "a\tb\tc", ""};
    // Cleared first, so that the mark seen after OK can only come from OK.
    TestTerminal::dialogTerminal(m_w)->setChanged(false);
    auto* d = new WinMacros(m_window);
    QCOMPARE(d->windowTitle(), QStringLiteral("Transmit Macros (Lab bench)"));
    QCOMPARE(d->lMacros()->RowCount(), 5);
    // Nothing is selected in a newly opened manager, so there is nothing to delete.
    QVERIFY(!d->btnDelete()->isEnabled());
    d->btnOK()->click();
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({"a", "a\tb", "\tb", "a", "a\tb"}));
    QVERIFY(m_w->settingsChanged());

    // Cancel writes nothing and leaves the changed mark alone.
    TestTerminal::dialogTerminal(m_w)->setChanged(false);
    auto* c = new WinMacros(m_window);
    c->lMacros()->setCell(0, 0, QStringLiteral("edited"));
    QTest::keyClick(c, Qt::Key_Escape);
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros.value(0), QStringLiteral("a"));
    QVERIFY(!m_w->settingsChanged());
}

void tst_SendFindMacroDialogs::macroManagerRowsEdited()
{
    m_w->settings<TransmitSettings>().TxMacros = {"r0", "r1", "r2", "r3", "r4"};
    // The terminal's Macros command opens the manager beside it.
    QVERIFY(TestTerminal::menuAction(m_w, "MacrosManageMacros"));
    QPointer<WinMacros> d = qobject_cast<WinMacros*>(dialogs()->boundDialog().data());
    QVERIFY(d && d->isVisible());
    OptionsList* list = d->lMacros();
    // Delete rows 1 and 3: the row now at 1 is selected.
    list->topLevelItem(1)->setSelected(true);
    // Both rows go in one step, leaving r0, r2 and r4; the selection then falls on r2, which has
    // moved up to row 1.
    list->topLevelItem(3)->setSelected(true);
    d->btnDelete_Action();
    QCOMPARE(list->RowCount(), 3);
    QCOMPARE(list->selectedRows(), QList<int>({1}));
    // Add inserts above the selection; Backspace in the list deletes.
    d->btnAdd_Action();
    // The new empty row took place 1 and pushed r2 down, so the list is now r0, empty, r2, r4.
    QCOMPARE(list->cell(1, 0), QString());
    // Add leaves an editor open on the new row; Backspace is meant for the list and not for that
    // editor.
    list->setFocus();
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    QTest::keyClick(list, Qt::Key_Backspace);
    QCOMPARE(list->RowCount(), 3);
    // With r0 deleted the empty row is now the first, so these cells fill the row that Add made.
    list->setCell(0, 0, QStringLiteral("new"));
    list->setCell(0, 1, QStringLiteral("label"));
    d->btnOK_Action();
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({"new\tlabel", "r2", "r4"}));
    QTRY_VERIFY(!d);
    QVERIFY(!dialogs()->boundDialog());

    // Saved with the settings and read back: the same records.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("macros.QuillmarSettings"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(m_w->settingsText(true, true).toUtf8());
    // Closed before loading, so that the buffered text is really in the file.
    out.close();
    // Emptied so that the records compared below can only come from the file.
    m_w->settings<TransmitSettings>().TxMacros.clear();
    QVERIFY(m_w->loadSettingsFile(file));
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({"new\tlabel", "r2", "r4"}));
}

namespace {
// Whether any pixel of `area` of the list's rows has (nearly: a focused row is shaded) that colour.
bool macroCellShows(OptionsList* list, const QRect& area, const QColor& colour)
{
    const QImage shot = list->viewport()->grab().toImage();
    // The area is in widget coordinates but the image in device pixels: at a ratio of 2 the point
    // (10, 5) is read at (20, 10).
    const qreal ratio = shot.devicePixelRatio();
    // The differences in red, green and blue are added and must stay below 48. For (255, 0, 255) a
    // shaded (240, 10, 245) gives 35 and counts as the colour. The first match ends the search.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = shot.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 48)
                return true;
    return false;
}
}  // namespace

void tst_SendFindMacroDialogs::macroEditorMovesAlongTheRow()
{
    m_w->settings<TransmitSettings>().TxMacros = {"r0\tl0", "r1\tl1"};
    QPointer<WinMacros> d = new WinMacros(m_window);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    OptionsList* list = d->lMacros();
    // A colour the list does not otherwise use, so a hit can only be the selection. It is set for
    // the active and the inactive state, as the window is only waited for until exposed.
    const QColor mark(255, 0, 255);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, mark);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, mark);
    list->setPalette(palette);
    // Three pixels are cut off on each side, so that borders and neighbouring cells do not count.
    const auto labelCell = [&](int row) {
        return list->visualRect(list->model()->index(row, 1)).adjusted(3, 3, -3, -3);
    };
    // Null when no line editor is open in that cell, which the checks below use to show that an
    // edit has ended or has not moved elsewhere.
    const auto editorAt = [&](int row, int column) {
        return qobject_cast<QLineEdit*>(list->indexWidget(list->model()->index(row, column)));
    };

    // A selected row shows the selection colour in every cell.
    list->topLevelItem(1)->setSelected(true);
    QVERIFY(macroCellShows(list, labelCell(1), mark));

    // Add: the new row alone is selected, Delete applies to it, and while its macro is
    // edited the label cell beside the editor shows no selection.
    d->btnAdd_Action();
    QCOMPARE(list->selectedRows(), QList<int>({1}));
    QVERIFY(d->btnDelete()->isEnabled());
    QLineEdit* macro = editorAt(1, 0);
    QVERIFY(macro);
    QVERIFY(!macroCellShows(list, labelCell(1), mark));
    // Row 2 is the former row 1, selected until Add; its colour must have gone with the selection.
    QVERIFY(!macroCellShows(list, labelCell(2), mark));

    // Tab takes the edit on to the label; Return ends it.
    QTest::keyClicks(macro, QStringLiteral("ATZ"));
    QTest::keyClick(macro, Qt::Key_Tab);
    // Moving on with Tab already writes the macro into its cell; it does not wait for Return.
    QCOMPARE(list->cell(1, 0), QStringLiteral("ATZ"));
    QLineEdit* label = editorAt(1, 1);
    QVERIFY(label);
    // The edit must go to the label of the same row, not down to the next row's macro.
    QVERIFY(!editorAt(2, 0));
    QTest::keyClicks(label, QStringLiteral("Reset"));
    QTest::keyClick(label, Qt::Key_Return);
    // The editor may be removed only after the key event has returned, hence the polling. Once it
    // is gone the selection colour shows in the label cell again.
    QTRY_VERIFY(!editorAt(1, 1));
    QCOMPARE(list->cell(1, 1), QStringLiteral("Reset"));
    QVERIFY(macroCellShows(list, labelCell(1), mark));

    d->btnOK_Action();
    // The new macro is stored between the old two, where Add inserted it above the selected second
    // row.
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({"r0\tl0", "ATZ\tReset", "r1\tl1"}));
    QTRY_VERIFY(!d);
}

QUILLMAR_TEST_MAIN(tst_SendFindMacroDialogs)
#include "tst_SendFindMacroDialogs.moc"
