// Keys that a screen reader's accessibility bridge holds: each key press and release is kept
// until the reader has seen it and then posted again, as Qt's bridge does while a reader
// listens, and a quick key meets the window before the one typed first comes back. Alt and a
// letter still open that menu of a terminal's bar, and choosing a row that opens a dialog in
// a list of the options dialog opens it once, whether the list's pop-up was worked by keys
// or by the mouse, or the closed list took Return. The same with no reader, and with a reader
// that goes just before the key that decides (the menu's letter, Return).
#include "TableDialogs.h"
#include "TestEvents.h"
#include "TestMain.h"
#include "dialogs/connoptions/OptionsRules.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

// The bridge's part: spontaneous key events kept, then posted again to where they went.
class HoldingBridge final : public QObject {
public:
    bool holding = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (!holding || !event->spontaneous() || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
            return false;
        const auto* k = static_cast<const QKeyEvent*>(event);
        m_held.append({watched, new QKeyEvent(type, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                                              k->nativeModifiers(), k->text(), k->isAutoRepeat(), quint16(k->count()))});
        return true;
    }

    // The reader has seen every key held: they go on, in the order typed.
    void giveBack()
    {
        for (const auto& [target, key] : std::as_const(m_held)) {
            if (target)
                QCoreApplication::postEvent(target, key);
            else
                delete key;
        }
        m_held.clear();
    }

private:
    QList<std::pair<QPointer<QObject>, QKeyEvent*>> m_held;
};

class tst_HeldKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void menuLetters_data();
    void menuLetters();
    void actionRowsOpenOneDialog_data();
    void actionRowsOpenOneDialog();

private:
    // Before the keys of a test: the reader listening throughout, gone before the key that
    // decides (with Alt held, before the menu's letter; before Return), or none.
    void setReader(const QString& reader);
    // A key typed into the window (or the pop-up open over it), with the reader holding it
    // (when it does) until the next key has come in.
    void type(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Everything typed has come back from the reader and been handled.
    void settle();
    // The reader "gone" has held the keys so far and goes now.
    void beforeDecidingKey();

    HoldingBridge* m_bridge = nullptr;
    QPointer<QWidget> m_w;
    QString m_reader;
};

void tst_HeldKeys::initTestCase()
{
    m_bridge = new HoldingBridge;
    qApp->installEventFilter(m_bridge);
}

void tst_HeldKeys::cleanupTestCase()
{
    delete m_bridge;
}

void tst_HeldKeys::init()
{
    m_w = TableDialogs::makeTerminal();
    QVERIFY(TableDialogs::showActive(m_w));
}

void tst_HeldKeys::cleanup()
{
    m_bridge->holding = false;
    m_bridge->giveBack();
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QVERIFY(TableDialogs::closeAll(m_w));
}

void tst_HeldKeys::setReader(const QString& reader)
{
    m_reader = reader;
    if (reader == u"none")
        return;
    // A key the reader held, so the program has met one.
    m_bridge->holding = true;
    type(m_w->windowHandle(), Qt::Key_Shift);
    settle();
}

void tst_HeldKeys::beforeDecidingKey()
{
    if (m_reader != u"gone")
        return;
    settle();
    m_bridge->holding = false;
}

void tst_HeldKeys::type(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    m_bridge->giveBack();
    // An open pop-up holds the keyboard: the window system gives it the keys.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup->windowHandle() : window, key, modifiers);
}

void tst_HeldKeys::settle()
{
    m_bridge->giveBack();
    QVERIFY(drainEventLoop(4));
}

void tst_HeldKeys::menuLetters_data()
{
    QTest::addColumn<QString>("reader");
    for (const char* reader : {"listening", "gone", "none"})
        QTest::newRow(reader) << reader;
}

void tst_HeldKeys::menuLetters()
{
    QFETCH(QString, reader);
    setReader(reader);
    QMenuBar* bar = TestTerminal::menuBar(TerminalControl::of(m_w));
    QWindow* window = m_w->windowHandle();
    int menus = 0;
    for (QAction* entry : bar->actions()) {
        if (!entry->menu() || !entry->isVisible())
            continue;
        const QKeySequence letter = QKeySequence::mnemonic(entry->text());
        QVERIFY2(!letter.isEmpty(), qPrintable(entry->text()));
        ++menus;
        m_bridge->holding = reader != u"none";
        // Alt, the letter and the releases, each a key of its own as a keyboard sends them.
        const Qt::Key key = Qt::Key(letter[0].key());
        m_bridge->giveBack();
        QTest::simulateEvent(window, true, Qt::Key_Alt, Qt::NoModifier, QString(), false);
        beforeDecidingKey();
        QTest::simulateEvent(window, true, key, Qt::AltModifier, QString(), false);
        QTest::simulateEvent(window, false, key, Qt::AltModifier, QString(), false);
        QTest::simulateEvent(window, false, Qt::Key_Alt, Qt::AltModifier, QString(), false);
        settle();
        QVERIFY2(QApplication::activePopupWidget() == entry->menu(),
                 qPrintable(QStringLiteral("%1 opened %2").arg(letter.toString(), QApplication::activePopupWidget()
                                                                                       ? QApplication::activePopupWidget()->objectName()
                                                                                       : QStringLiteral("nothing"))));
        type(window, Qt::Key_Escape);
        settle();
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(letter.toString()));
        // Escape left the bar holding the keyboard: the view takes it back.
        type(window, Qt::Key_Escape);
        settle();
    }
    QVERIFY(menus >= 8);
}

void tst_HeldKeys::actionRowsOpenOneDialog_data()
{
    QTest::addColumn<QString>("list");    // the control's name
    QTest::addColumn<QString>("row");     // the row that opens a dialog
    QTest::addColumn<QString>("choice");  // "pop-up keys": Alt+Down, arrows, Return; "closed": arrows, Return;
                                          // "mouse": the row clicked in the pop-up
    QTest::addColumn<QString>("reader");
    const struct {
        const char* list;
        QString row;
    } rows[] = {{"PopPort", QStringLiteral("TCP Connection...")},
                {"PopPort", OptionsRules::kCustomRow},
                {"PopBaudrate", OptionsRules::kCustomRow},
                {"popTextSize", OptionsRules::kOtherSize},
                {"pSizeLineMode", OptionsRules::kOtherSize},
                {"popHexSize", OptionsRules::kOtherSize}};
    for (const auto& [list, row] : rows)
        for (const char* choice : {"pop-up keys", "closed", "mouse"})
            for (const char* reader : {"listening", "gone", "none"})
                QTest::addRow("%s %s, %s, reader %s", list, qPrintable(row), choice, reader) << list << row << choice << reader;
}

void tst_HeldKeys::actionRowsOpenOneDialog()
{
    QFETCH(QString, list);
    QFETCH(QString, row);
    QFETCH(QString, choice);
    QFETCH(QString, reader);
    TerminalControl* t = TerminalControl::of(m_w);
    TestTerminal::openOptions(t, false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(t));
    QVERIFY(options && TableDialogs::showActive(options));
    auto* popup = qobject_cast<QComboBox*>(options->control(list));
    QVERIFY(popup);
    for (int page = 0; page < options->lbPages()->count() && !popup->isVisible(); ++page)
        options->lbPages()->setCurrentRow(page);
    QVERIFY(popup->isVisible());
    popup->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), popup);
    setReader(reader);

    // Each dialog stays up a moment, as a person reads it, then is cancelled.
    int opened = 0;
    for (int i = 0; i < 3; ++i)
        TestSeams::prompter()->answerModal([&opened](QDialog&) {
            ++opened;
            (void)drainEventLoop(4);
            return int(QDialog::Rejected);
        });
    const int target = popup->findText(row);
    QVERIFY(target >= 0);
    QWindow* window = options->windowHandle();
    if (choice == u"closed") {
        for (int i = 0; i < popup->count() && popup->currentIndex() != target; ++i) {
            type(window, popup->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            settle();
        }
        QCOMPARE(popup->currentText(), row);
        beforeDecidingKey();
        type(window, Qt::Key_Return);
    } else {
        type(window, Qt::Key_Down, Qt::AltModifier);
        settle();
        QTRY_VERIFY(popup->view()->isVisible());
        QAbstractItemView* view = popup->view();
        if (choice == u"mouse") {
            const QModelIndex index = view->model()->index(target, popup->modelColumn(), view->rootIndex());
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        } else {
            for (int i = 0; i < popup->count() && view->currentIndex().row() != target; ++i) {
                type(window, view->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
                settle();
            }
            QCOMPARE(view->currentIndex().row(), target);
            beforeDecidingKey();
            type(window, Qt::Key_Return);
        }
    }
    settle();
    QTRY_COMPARE(opened, 1);
    QVERIFY(drainEventLoop(8));
    QCOMPARE(opened, 1);
    QVERIFY(options);
    QVERIFY(popup->currentText() != row);
    options->btnCancel()->click();
}

QUILLMAR_TEST_MAIN(tst_HeldKeys)
#include "tst_HeldKeys.moc"
