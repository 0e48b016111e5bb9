// Answers to the user's keys in the test's own process, through the application's event
// delivery: Shift+F10 asks the focused widget for its context menu as the Menu key does (a
// widget without one keeps the key), and a menu popped up in answer to a key starts on its
// first item a key can choose, one opened by the mouse on none. The windows that take the
// keyboard are checked under a window manager (tst_OpenedWindowsTakeKeys): offscreen every
// window shown is active.
#include "TestEvents.h"
#include "TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

namespace {

// A widget that counts the keyboard's context-menu requests and shows `menu` for them.
class MenuOwner : public QWidget {
public:
    explicit MenuOwner(QMenu* menu) : m_menu(menu) { setFocusPolicy(Qt::StrongFocus); }
    int requests = 0;
    QList<int> keys;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (event->reason() == QContextMenuEvent::Keyboard)
            ++requests;
        if (m_menu)
            m_menu->popup(event->globalPos());
        else
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Shift)  // QTest presses the modifiers on their own
            keys << event->key();
    }

private:
    QMenu* m_menu;
};

QMenu* menuOf(QWidget* parent, bool firstEnabled)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Copy"))->setEnabled(firstEnabled);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Paste"));
    menu->addAction(QStringLiteral("Font Settings..."));
    return menu;
}

}  // namespace

class tst_InputAnswers : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void shiftF10AsksForTheContextMenu_data();
    void shiftF10AsksForTheContextMenu();
    void widgetWithoutMenuKeepsTheKey();
    void mouseMenuStartsOnNoItem();

private:
    std::unique_ptr<QWidget> m_window;  // the test's window, with its menus
};

void tst_InputAnswers::cleanup()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_window.reset();
}

void tst_InputAnswers::shiftF10AsksForTheContextMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<QString>("first");  // the item the menu starts on
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true << "Copy";
    QTest::newRow("Shift+F10, first item disabled") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false << "Paste";
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true << "Copy";
}

void tst_InputAnswers::shiftF10AsksForTheContextMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, firstEnabled);
    QFETCH(QString, first);
    auto* window = new QWidget;
    m_window.reset(window);
    auto* owner = new MenuOwner(menuOf(window, firstEnabled));
    owner->setParent(window);
    window->show();
    owner->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (key == Qt::Key_Menu) {
        // As the platform turns the Menu key into a request.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), owner->mapToGlobal(QPoint()));
        QApplication::sendEvent(owner, &request);
    } else {
        QTest::keyClick(owner, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(owner->requests, 1);
    QVERIFY(owner->keys.isEmpty());
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QVERIFY(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
    QCOMPARE(menu->activeAction()->text(), first);
}

void tst_InputAnswers::widgetWithoutMenuKeepsTheKey()
{
    auto* window = new QWidget;
    m_window.reset(window);
    auto* owner = new MenuOwner(nullptr);
    owner->setParent(window);
    window->show();
    owner->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(owner, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(owner->requests, 1);
    QCOMPARE(owner->keys, QList<int>{Qt::Key_F10});
    QVERIFY(!QApplication::activePopupWidget());
    // The fields' own menus, as Qt's text fields offer them.
    for (QWidget* field : std::initializer_list<QWidget*>{new QLineEdit(QStringLiteral("text"), window),
                                                          new QPlainTextEdit(QStringLiteral("text"), window)}) {
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
        qInfo("%s", qPrintable(menu->activeAction()->text()));
        menu->close();
    }
}

void tst_InputAnswers::mouseMenuStartsOnNoItem()
{
    auto* window = new QWidget;
    m_window.reset(window);
    auto* button = new QPushButton(QStringLiteral("Menu"), window);
    QMenu* menu = menuOf(window, true);
    connect(button, &QPushButton::pressed, menu, [menu, button] { menu->popup(button->mapToGlobal(QPoint())); });
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(menu->isVisible());
    QVERIFY(drainEventLoop());
    QCOMPARE(menu->activeAction(), nullptr);
    menu->close();
    QTest::mouseRelease(button, Qt::LeftButton);
    // Space on the same button: a key.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Copy"));
}

QUILLMAR_TEST_MAIN(tst_InputAnswers)
#include "tst_InputAnswers.moc"
