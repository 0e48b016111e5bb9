// The macro manager and the Macros menu with the keyboard alone, on a terminal window
// connected to a TCP peer: Alt+M opens the menu, its first item the manager; Tab goes list,
// Add..., Delete, Help..., Cancel, OK; Space and Return press the focused button; Add...
// edits its new row, Tab moves on to the label, F2 edits a row; and the macro stored runs
// from the menu to the peer.
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/WinMacros.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "TestSeams.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), k, modifiers);
}

QMenu* shownMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

}  // namespace

class tst_MacrosByKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addNameAndRunAMacro();
    void eachButtonByItsKey_data();
    void eachButtonByItsKey();

private:
    bool openTerminal();
    // Alt+M, then Return on the menu's first item: the manager, shown and active.
    WinMacros* openManagerByKeys();
    // The focus visits these, in order, from the list round to the list again.
    QStringList tabCycle();

    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    std::unique_ptr<TcpPeer> m_peer;
};

void tst_MacrosByKeys::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_HelpUseBrowser = true;
    m_w = TestTerminal::create();
    m_window = m_w->widget();
}

void tst_MacrosByKeys::cleanup()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    TestTerminal::discard(m_w, m_window.data());
    m_peer.reset();
}

bool tst_MacrosByKeys::openTerminal()
{
    m_peer = TcpPeer::listen();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(m_peer->port());
    m_window->show();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window))
        return false;
    m_w->connectPort();
    if (!QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) || !m_peer->waitForConnection())
        return false;
    TestTerminal::textField(m_w)->setFocus();
    return focused() == TestTerminal::textField(m_w);
}

WinMacros* tst_MacrosByKeys::openManagerByKeys()
{
    key(Qt::Key_M, Qt::AltModifier);
    if (!QTest::qWaitFor([] { return shownMenu() && shownMenu()->activeAction(); }, 5000))
        return nullptr;
    if (shownMenu()->activeAction()->objectName() != QLatin1String("MacrosManageMacros"))
        return nullptr;
    QTest::keyClick(shownMenu(), Qt::Key_Return);
    const auto manager = [this] { return qobject_cast<WinMacros*>(TestTerminal::dialogTerminal(m_w)->boundDialog().data()); };
    if (!QTest::qWaitFor([&] { return manager() != nullptr; }, 5000))
        return nullptr;
    // The menu closing may hand the terminal the focus for a moment; it passes it on to its
    // bound dialog.
    WinMacros* d = manager();
    return QTest::qWaitFor([d] { return focused() && focused()->window() == d; }, 5000) ? d : nullptr;
}

QStringList tst_MacrosByKeys::tabCycle()
{
    QStringList names;
    QWidget* start = focused();
    for (int i = 0; i < 12; ++i) {
        key(Qt::Key_Tab);
        names << (focused() ? focused()->objectName() : QStringLiteral("<none>"));
        if (focused() == start)
            break;
    }
    return names;
}

void tst_MacrosByKeys::addNameAndRunAMacro()
{
    QVERIFY(openTerminal());
    QPointer<WinMacros> d = openManagerByKeys();
    QVERIFY(d);
    OptionsList* list = d->lMacros();
    QCOMPARE(focused(), list);

    // Add... from the list, pressed by Space: a new row, its macro being edited.
    key(Qt::Key_Tab);
    QCOMPARE(focused(), d->btnAdd());
    key(Qt::Key_Space);
    QCOMPARE(list->RowCount(), 1);
    QVERIFY(qobject_cast<QLineEdit*>(focused()));
    QTest::keyClicks(focused(), QStringLiteral("hallo"));
    key(Qt::Key_Tab);  // on to the label
    QVERIFY(qobject_cast<QLineEdit*>(focused()));
    QTest::keyClicks(focused(), QStringLiteral("Greeting"));
    key(Qt::Key_Return);  // ends the edit, not the dialog
    QTRY_COMPARE(focused(), list);
    QVERIFY(d && d->isVisible());
    QCOMPARE(list->cell(0, 0), QStringLiteral("hallo"));
    QCOMPARE(list->cell(0, 1), QStringLiteral("Greeting"));

    // F2 edits the row again, from its macro.
    key(Qt::Key_F2);
    QVERIFY(qobject_cast<QLineEdit*>(focused()));
    QTest::keyClicks(focused(), QStringLiteral("hello"));
    key(Qt::Key_Return);
    QTRY_COMPARE(list->cell(0, 0), QStringLiteral("hello"));

    // With a row selected every control takes its turn, in reading order.
    QTRY_COMPARE(focused(), list);
    QVERIFY(d->btnDelete()->isEnabled());
    QCOMPARE(tabCycle(), QStringList({"btnAdd", "btnDelete", "btnHelp", "btnCancel", "btnOK", "lMacros"}));

    // Return from the list is OK.
    key(Qt::Key_Return);
    QTRY_VERIFY(!d);
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, QStringList({"hello\tGreeting"}));

    // The macro runs from the menu: Alt+M, Down to it, Return.
    QTRY_COMPARE(QApplication::activeWindow(), m_window.data());
    key(Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(shownMenu() && shownMenu()->activeAction());
    QMenu* menu = shownMenu();
    for (int i = 0; i < 4 && menu->activeAction()->text() != QLatin1String("Greeting"); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Greeting"));
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(m_peer->waitForBytes(5));
    QCOMPARE(m_peer->take(), QByteArray("hello"));
}

void tst_MacrosByKeys::eachButtonByItsKey_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pressKey");
    QTest::addColumn<int>("rows");        // rows left in an open manager; -1: closed
    QTest::addColumn<QStringList>("stored");
    const QStringList before{"a\tA", "b\tB"};
    QTest::newRow("Add..., Return") << "btnAdd" << int(Qt::Key_Return) << 3 << before;
    QTest::newRow("Delete, Space") << "btnDelete" << int(Qt::Key_Space) << 1 << before;
    QTest::newRow("Delete, Return") << "btnDelete" << int(Qt::Key_Return) << 1 << before;
    QTest::newRow("Help..., Space") << "btnHelp" << int(Qt::Key_Space) << 2 << before;
    QTest::newRow("Help..., Return") << "btnHelp" << int(Qt::Key_Return) << 2 << before;
    QTest::newRow("Cancel, Return") << "btnCancel" << int(Qt::Key_Return) << -1 << before;
    QTest::newRow("Cancel, Space") << "btnCancel" << int(Qt::Key_Space) << -1 << before;
    QTest::newRow("OK, Return") << "btnOK" << int(Qt::Key_Return) << -1 << QStringList{"a\tA"};
    QTest::newRow("OK, Space") << "btnOK" << int(Qt::Key_Space) << -1 << QStringList{"a\tA"};
}

void tst_MacrosByKeys::eachButtonByItsKey()
{
    QFETCH(QString, button);
    QFETCH(int, pressKey);
    QFETCH(int, rows);
    QFETCH(QStringList, stored);
    m_w->settings<TransmitSettings>().TxMacros = {"a\tA", "b\tB"};
    QVERIFY(openTerminal());
    QPointer<WinMacros> d = openManagerByKeys();
    QVERIFY(d);
    QCOMPARE(focused(), d->lMacros());
    // Down selects the second row: Delete can take it.
    key(Qt::Key_Down);
    QCOMPARE(d->lMacros()->selectedRows(), QList<int>({1}));
    if (button == QLatin1String("btnOK") || button == QLatin1String("btnCancel"))
        key(Qt::Key_Delete);  // OK stores the one row left, Cancel nothing
    for (int i = 0; i < 8 && focused()->objectName() != button; ++i)
        key(Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), button);

    key(Qt::Key(pressKey));
    if (rows < 0) {
        QTRY_VERIFY(!d);
    } else {
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->lMacros()->RowCount(), rows);
    }
    if (button == QLatin1String("btnHelp")) {
        const QList<QUrl> urls = TestSeams::desktop()->urls;
        QCOMPARE(urls.size(), 1);
        QVERIFY2(urls.first().toString().contains(QLatin1String("TransmitMacros")), qPrintable(urls.first().toString()));
    }
    QCOMPARE(m_w->settings<TransmitSettings>().TxMacros, stored);
}

QUILLMAR_TEST_MAIN(tst_MacrosByKeys)
#include "tst_MacrosByKeys.moc"
