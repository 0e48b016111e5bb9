// Copy from the hex and plain views, the views' context menus, and the close rules that
// skip the questions (skip-save preference, dialogs suppressed) or end a capture.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/HexView.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/views/TerminalViews.h"

#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CaptureFile.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/KeyboardSettings.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <memory>

namespace {

// The whole menu as one string, where "-" is a separator and "(off) " marks a disabled item, so a
// single comparison covers order, wording and state: "(off) Copy|(off) Paste|-".
QString menuLines(QMenu& m)
{
    QStringList lines;
    for (QAction* a : m.actions())
        lines << (a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? QString() : QStringLiteral("(off) ")) + a->text());
    return lines.join(QLatin1Char('|'));
}

}  // namespace

// Each test starts from a new terminal window with nine bytes in its receive buffer. The copy
// tests set a selection, then check the clipboard and the menus. The close tests call cancelClose,
// where false lets the window close, or close the window for real, and check that no question was
// asked or that the capture ended.
class tst_CopyAndClose : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hexCopy_data();
    void hexCopy();
    void plainCopyAndMenus();
    void skipSaveAndSuppressedDialogs();
    void closingEndsACapture();

private:
    TerminalControl* m_w = nullptr;
    // Turns null when the window is destroyed, so cleanup can delete it whether or not a test has
    // already closed it.
    QPointer<QWidget> m_window;
};

void tst_CopyAndClose::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    // The literal is split because the escape \x7E would otherwise swallow the hex digits a to f
    // that follow. The length is given outright: 3 bytes and 6 letters.
    m_w->receiveBuffer()->append(QByteArray("\x41\x0D\x7E" "abcdef", 9));
}

// The preferences are shared by all tests and must be put back, or a later close would skip its
// questions. The last check fails any test during which an unexpected question came up.
void tst_CopyAndClose::cleanup()
{
    delete m_window.data();
    AppPrefs* app = AppPrefs::current();
    app->Pref_SkipSave = app->Pref_AutoSave = app->SuppressDialogs = false;
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

void tst_CopyAndClose::hexCopy_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("clipboard");
    // -1 means not set. Both ends are included and may come in either order. An end past the data
    // is cut to it: 7 to 20 gives bytes 7 and 8, "ef". A selection wholly beyond the data still
    // copies, and so empties the clipboard.
    QTest::newRow("no selection keeps the clipboard") << -1 << -1 << "kept";
    QTest::newRow("anchor only") << 2 << -1 << "7E";
    QTest::newRow("forward") << 0 << 1 << "41 0D";
    QTest::newRow("backward") << 1 << 0 << "41 0D";
    QTest::newRow("past the end") << 7 << 20 << "65 66";
    QTest::newRow("beyond the data") << 30 << 40 << "";
}

void tst_CopyAndClose::hexCopy()
{
    QFETCH(int, first);
    QFETCH(int, last);
    // A known text, so that a copy that does nothing can be told from one that writes an empty
    // text.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    TestTerminal::views(m_w).switchViewerMode(1);
    TestTerminal::views(m_w).hex().selection() = {first, last};
    TestTerminal::updateMenuBar(m_w);
    // The start alone decides, so Copy is enabled even for a selection beyond the data.
    QCOMPARE(TestTerminal::menuItem(m_w, "EditCopy")->isEnabled(), first >= 0);
    TestTerminal::views(m_w).copy();
    QTEST(QGuiApplication::clipboard()->text(), "clipboard");

    QMenu menu;
    QVERIFY(TestTerminal::views(m_w).hexContextMenu(&menu));
    const QString off = first >= 0 ? QString() : QStringLiteral("(off) ");
    QCOMPARE(menuLines(menu), off + "Copy (Hex)|(off) Paste|-|" + off
                                  + "Save Selection (Hex)...|Save Receive Buffer Contents (Hex)...|-|Font Settings...");
}

// The field's text is set directly and is independent of the receive buffer, so saving the buffer
// is offered although nothing is selected.
void tst_CopyAndClose::plainCopyAndMenus()
{
    TerminalControl* w = m_w;
    TestTerminal::textField(w)->setPlainText(QStringLiteral("hello world"));
    QMenu none;
    TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &none);
    QCOMPARE(menuLines(none), QStringLiteral("(off) Copy|(off) Paste|-|(off) Save Selection...|Save Receive Buffer "
                                             "Contents...|-|Font Settings..."));
    // Unlike the hex view, which keeps the clipboard when there is no selection.
    TestTerminal::views(w).copy();  // nothing selected: the empty text
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());

    QTextCursor c(TestTerminal::textField(w)->document());
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    // The cursor is a copy, so the field has no selection until it is set back. Positions 6 to 11
    // cover "world".
    TestTerminal::textField(w)->setTextCursor(c);
    QMenu selected;
    TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &selected);
    QVERIFY(selected.actions().at(0)->isEnabled());
    TestTerminal::views(w).plainContextMenuAction(TestTerminal::textField(w), selected.actions().at(0));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("world"));

    w->receiveBuffer()->clear();
    QMenu empty;
    TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &empty);
    // Index 4 counts the separator: it is the item that saves the receive buffer, off now that the
    // buffer is empty.
    QVERIFY(!empty.actions().at(4)->isEnabled());
}

void tst_CopyAndClose::skipSaveAndSuppressedDialogs()
{
    AppPrefs* app = AppPrefs::current();
    QTemporaryDir dir;
    const QString file = dir.filePath("w.QuillmarSettings");
    m_w->setDocument(file);
    // Makes the settings differ and marks them changed, so that closing would have a reason to
    // ask.
    m_w->settings<KeyboardSettings>().LocalEcho = !m_w->settings<KeyboardSettings>().LocalEcho;
    TestTerminal::dialogTerminal(m_w)->setChanged(true);

    app->Pref_SkipSave = true;  // no question; with auto-save, written to its file
    app->Pref_AutoSave = true;
    QVERIFY(!TestTerminal::cancelClose(m_w, false));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(TestSeams::prompter()->messages().isEmpty());

    // Removed so that finding it again could only mean a new save.
    QFile::remove(file);
    app->Pref_AutoSave = false;  // without it, nothing is written
    QVERIFY(!TestTerminal::cancelClose(m_w, false));
    QVERIFY(!QFileInfo::exists(file));

    app->Pref_SkipSave = false;  // dialogs suppressed: neither question
    app->SuppressDialogs = true;
    // The port is only marked open, without a device, to give the close a second reason to ask. It
    // must end up closed without the question.
    TestTerminal::connection(m_w).PortOpen = true;
    TestTerminal::dialogTerminal(m_w)->setChanged(true);
    QVERIFY(!TestTerminal::cancelClose(m_w, true));
    QVERIFY(!m_w->portOpen());
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

void tst_CopyAndClose::closingEndsACapture()
{
    QTemporaryDir dir;
    TestTerminal::capture(m_w).file().path = dir.filePath("capture.txt");
    TestTerminal::capture(m_w).file().CaptureStream = std::make_unique<QFile>(TestTerminal::capture(m_w).file().path);
    QVERIFY(TestTerminal::capture(m_w).file().CaptureStream->open(QIODevice::WriteOnly));
    TestTerminal::capture(m_w).file().CaptureEnabled = true;
    // No unsaved changes, so the open capture is all that closing has to deal with.
    TestTerminal::dialogTerminal(m_w)->setChanged(false);
    QVERIFY(m_w->widget()->close());
    // Either outcome will do, the stream dropped or just closed. The null test comes first, so a
    // dropped stream is not touched.
    QVERIFY(!TestTerminal::capture(m_w).file().CaptureStream || !TestTerminal::capture(m_w).file().CaptureStream->isOpen());
}

QUILLMAR_TEST_MAIN(tst_CopyAndClose)
#include "tst_CopyAndClose.moc"
