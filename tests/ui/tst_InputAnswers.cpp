// Answers to the user's keys and clicks in the test's own process, through the application's
// event delivery: Shift+F10 asks the focused widget for its context menu as the Menu key does
// (a widget without one keeps the key); a menu popped up in answer to a key starts on its
// first item a key can choose (on its first item, disabled, when none can be chosen), one
// opened by the mouse on none; and which windows shown are raised to take the keyboard: those
// shown in answer to a key or a click (also by work that goes on after a question it asked
// was answered by a key), not those a timer shows (also in a dialog's loop a key started),
// not pop-ups, not those blocked by a modal dialog, not those shown without
// activating, nor a window shown again by a change of its stay-on-top state, which also keeps
// its place in the window registry. Events other threads deliver meanwhile are no part of
// the answer. Offscreen every window shown is active, so the raise is
// what tells; that the windows then have the keyboard is checked under a window manager
// (tst_MenusOpenWindowsByKeys, tst_ButtonsOpenWindowsByKeys).
#include "TestEvents.h"
#include "TestMain.h"
#include "TestWidgets.h"
#include "platform/Desktop.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <functional>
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

// A widget that runs `act` when a key or a mouse button reaches it.
class Actor : public QWidget {
public:
    explicit Actor(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::function<void()> act;

protected:
    void keyPressEvent(QKeyEvent*) override { act(); }
    void mousePressEvent(QMouseEvent*) override { act(); }
};

// An object whose events, delivered on its own thread, wait until the test lets them go.
class HeldReceiver : public QObject {
public:
    QSemaphore entered, release;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        entered.release();
        release.acquire();
        return true;
    }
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
    void menuWithoutChoiceStartsOnItsFirstItem();
    void windowsShownInAnswer_data();
    void windowsShownInAnswer();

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

void tst_InputAnswers::menuWithoutChoiceStartsOnItsFirstItem()
{
    auto* window = new QWidget;
    m_window.reset(window);
    auto* field = new QLineEdit(window);
    auto* menu = new QMenu(window);
    for (const char* text : {"Copy", "Paste"})
        menu->addAction(QString::fromLatin1(text))->setEnabled(false);
    auto* owner = new MenuOwner(menu);
    owner->setParent(window);
    window->show();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // An empty field's own menu with nothing to paste: no item can be chosen.
    QApplication::clipboard()->clear();
    QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
    const QPointer<QMenu> fieldMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(fieldMenu);
    QVERIFY(QTest::qWaitFor([&] { return !fieldMenu || fieldMenu->activeAction() != nullptr; }, 5000));
    QVERIFY(fieldMenu);
    QAction* first = nullptr;
    for (QAction* item : fieldMenu->actions()) {
        if (item->isSeparator())
            continue;
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        if (!first)
            first = item;
    }
    QCOMPARE(fieldMenu->activeAction(), first);
    fieldMenu->close();
    // A menu kept after it closes has its style back: opened by the mouse, it starts on none.
    owner->setFocus();
    QTest::keyClick(owner, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
    QCOMPARE(menu->activeAction()->text(), QStringLiteral("Copy"));
    menu->close();
    QCOMPARE(menu->style(), QApplication::style());
    menu->popup(window->mapToGlobal(QPoint()));
    QTest::mouseMove(menu, menu->actionGeometry(menu->actions().first()).center());
    QVERIFY(drainEventLoop());
    QCOMPARE(menu->activeAction(), nullptr);
}

void tst_InputAnswers::windowsShownInAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("raised");
    QTest::newRow("in a key's delivery") << "key" << true;
    QTest::newRow("in a click's delivery") << "click" << true;
    QTest::newRow("a dialog in a key's delivery") << "dialog" << true;
    QTest::newRow("in a key's delivery around another thread's event") << "other thread" << true;
    QTest::newRow("by a timer") << "timer" << false;
    QTest::newRow("by a timer in a dialog's loop a key started") << "nested timer" << false;
    QTest::newRow("by a timer after a question it asked was answered by a key") << "answered" << true;
    QTest::newRow("by a timer after a question it asked ended by itself") << "unanswered" << false;
    QTest::newRow("shown without activating in a key's delivery") << "without activating" << false;
    QTest::newRow("behind a modal dialog in a key's delivery") << "behind modal" << false;
    QTest::newRow("shown again for its stay-on-top state in a key's delivery") << "stay on top" << false;
}

void tst_InputAnswers::windowsShownInAnswer()
{
    QFETCH(QString, how);
    QFETCH(bool, raised);
    auto* window = new QWidget;
    m_window.reset(window);
    window->resize(200, 100);
    auto* actor = new Actor(window);
    actor->resize(100, 50);
    const bool dialog = how == u"dialog";
    std::unique_ptr<QWidget> shown(dialog ? new QDialog : new QWidget);
    shown->resize(100, 50);
    if (how == u"without activating")
        shown->setAttribute(Qt::WA_ShowWithoutActivating);
    TestWidgets::RaiseCounter counter;
    shown->installEventFilter(&counter);
    std::unique_ptr<QDialog> modal;
    RealDesktop desktop;
    const auto showIt = [&] { shown->show(); };
    if (how == u"timer") {
        actor->act = [&] { QTimer::singleShot(0, shown.get(), showIt); };
    } else if (how == u"nested timer") {
        actor->act = [&] {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                showIt();
                loop.quit();
            });
            loop.exec();
        };
    } else if (how == u"answered" || how == u"unanswered") {
        // The timer's work asks a question (a loop of its own) and goes on once it is over.
        auto* answerer = new Actor(window);
        actor->act = [&, answerer] {
            QTimer::singleShot(0, shown.get(), [&, answerer] {
                QEventLoop question;
                answerer->act = [&] { question.quit(); };
                QTimer::singleShot(0, &question, [&, answerer] {
                    if (how == u"answered")
                        QTest::keyClick(answerer, Qt::Key_Return);
                    else
                        question.quit();
                });
                question.exec();
                showIt();
            });
        };
    } else if (how == u"other thread") {
        // Other work: a worker's event starts being delivered, a key comes and shows the
        // window while the worker's delivery ends; the worker's is no part of the key's.
        auto* inner = new Actor(window);
        actor->act = [&, inner] {
            QTimer::singleShot(0, shown.get(), [&, inner] {
                HeldReceiver receiver;
                std::unique_ptr<QThread> worker(QThread::create([&receiver] {
                    QEvent event(QEvent::User);
                    QCoreApplication::sendEvent(&receiver, &event);
                }));
                receiver.moveToThread(worker.get());
                worker->start();
                receiver.entered.acquire();
                inner->act = [&] {
                    receiver.release.release();
                    worker->wait();
                    showIt();
                };
                QTest::keyClick(inner, Qt::Key_B);
            });
        };
    } else if (how == u"stay on top") {
        shown->show();
        window->show();
        window->activateWindow();
        actor->act = [&] { desktop.setStayOnTop(shown.get(), true); };
    } else {
        actor->act = showIt;
    }
    window->show();
    actor->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (how == u"behind modal") {
        modal = std::make_unique<QDialog>();
        auto* inModal = new Actor(modal.get());
        inModal->act = showIt;
        modal->setModal(true);
        modal->show();
        inModal->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(modal.get()));
        actor = inModal;
    }
    WindowRegistry* registry = WindowRegistry::current();
    QVERIFY(registry);
    const QList<QWidget*> order = registry->frontToBack();
    counter.raises = 0;
    if (how == u"click")
        QTest::mouseClick(actor, Qt::LeftButton);
    else
        QTest::keyClick(actor, Qt::Key_A);
    if (how == u"stay on top") {
        QVERIFY(shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!shown->testAttribute(Qt::WA_ShowWithoutActivating));
        // Before the platform hands the window the activation every offscreen window gets.
        QCOMPARE(registry->frontToBack(), order);
    }
    QVERIFY(QTest::qWaitFor([&] { return shown->isVisible(); }, 5000));
    QVERIFY(drainEventLoop());
    QCOMPARE(counter.raises > 0, raised);
}

QUILLMAR_TEST_MAIN(tst_InputAnswers)
#include "tst_InputAnswers.moc"
