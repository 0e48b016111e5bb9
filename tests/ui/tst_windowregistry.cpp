// The window registry over real widgets: which windows it lists from their show, hide and
// destroy events, where a minimized window goes, and terminals that are hidden, closed or
// destroyed without closing.
#include "TestRegistry.h"
#include "ui/RegisteredTerminal.h"
#include "ui/WindowRegistry.h"

#include <QMenu>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

class FakeTerminal : public QWidget, public RegisteredTerminal {
public:
    bool onTop = false;
    bool keptOnTop() const override { return onTop; }
};

// Shown and active, so no activation arrives later to change the order.
bool open(QWidget* window)
{
    window->show();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class tst_WindowRegistry : public QObject {
    Q_OBJECT
private slots:
    void listsTheOpenWindows();
    void terminalsHiddenClosedAndDestroyed();
};

void tst_WindowRegistry::listsTheOpenWindows()
{
    WindowRegistry registry;
    auto a = std::make_unique<QWidget>();
    auto b = std::make_unique<QWidget>();
    QVERIFY(open(a.get()));
    QVERIFY(open(b.get()));
    QCOMPARE(registry.frontToBack(), (QList<QWidget*>{b.get(), a.get()}));

    // Menus and the widgets inside a window are no windows of the list.
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    menu.popup(QPoint(10, 10));
    QTRY_VERIFY(menu.isVisible());
    auto* child = new QWidget(a.get());
    child->show();
    QCOMPARE(registry.frontToBack(), (QList<QWidget*>{b.get(), a.get()}));
    menu.hide();

    // A minimized window stays open (the desktop hides it, it stays visible): out of the
    // order, it follows the others in the order the windows were made.
    b->showMinimized();
    QTRY_COMPARE(registry.frontToBack(), (QList<QWidget*>{a.get(), b.get()}));
    QVERIFY(b->isVisible());

    b->hide();
    QCOMPARE(registry.frontToBack(), QList<QWidget*>{a.get()});
    b->showNormal();
    QVERIFY(open(b.get()));
    QCOMPARE(registry.frontToBack(), (QList<QWidget*>{b.get(), a.get()}));
    a.reset();
    QCOMPARE(registry.frontToBack(), QList<QWidget*>{b.get()});
}

void tst_WindowRegistry::terminalsHiddenClosedAndDestroyed()
{
    WindowRegistry registry;
    auto first = std::make_unique<FakeTerminal>();
    auto second = std::make_unique<FakeTerminal>();
    QCOMPARE(registry.addTerminal(first.get()), 0);
    QCOMPARE(registry.addTerminal(second.get()), 1);
    QCOMPARE(registry.addTerminal(second.get()), 1);
    QVERIFY(open(first.get()));
    QVERIFY(open(second.get()));
    second->onTop = true;
    QCOMPARE(registry.terminalsKeptOnTop(), QList<QWidget*>{second.get()});

    // Hidden, a terminal keeps its ID and its place among the terminals.
    first->hide();
    QCOMPARE(registry.frontToBack(), QList<QWidget*>{second.get()});
    QCOMPARE(registry.windowWithId(0), first.get());
    QCOMPARE(registry.terminals(), (QList<QWidget*>{first.get(), second.get()}));

    // Closed (still on screen until it hides): no terminal and no ID any more.
    registry.removeTerminal(second.get());
    QCOMPARE(registry.terminals(), QList<QWidget*>{first.get()});
    QCOMPARE(registry.windowWithId(1), nullptr);
    QCOMPARE(registry.frontToBack(), QList<QWidget*>{second.get()});
    QVERIFY(registry.terminalsKeptOnTop().isEmpty());

    // Destroyed without closing: its ID is free for the next terminal at once.
    first.reset();
    QCOMPARE(registry.idCount(), qint64(0));
    QVERIFY(registry.terminals().isEmpty());
    FakeTerminal third;
    QCOMPARE(registry.addTerminal(&third), 0);
}

QUILLMAR_TEST_GUI_MAIN(tst_WindowRegistry)
#include "tst_windowregistry.moc"
