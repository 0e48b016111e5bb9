// Every combo box of every window the program opens (EveryWindow; every page of those with
// pages), as a screen reader reads it through the interfaces Qt's AT-SPI bridge reads, in the
// test's own process with accessibility on: the combo box has its list as its first child,
// whose parent it is, the list's rows are the combo box's items by their texts, and the
// current row alone is selected, closed or open. A row chosen with the arrow keys, or selected
// by its action, becomes the combo box's name and the selected row, told as a change of its
// value. Opened, the list
// shows the current row selected and focused, the one focused node, told by one focus event;
// closed again, no row is focused.
#include "TestMain.h"
#include "EveryWindow.h"
#include "TestAccessibility.h"
#include "TestEvents.h"

#include <QAccessible>
#include <QComboBox>

namespace {

struct Told {
    QAccessible::Event type;
    QAccessible::Id node;
};
QList<Told> g_told;

void record(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus && event->type() != QAccessible::ValueChanged)
        return;
    QAccessibleInterface* node = event->accessibleInterface();
    g_told << Told{event->type(), node ? QAccessible::uniqueId(node) : 0};
}

QList<QAccessible::Id> told(QAccessible::Event type)
{
    QList<QAccessible::Id> ids;
    for (const Told& t : std::as_const(g_told))
        if (t.type == type)
            ids << t.node;
    return ids;
}

QString nameOf(const QComboBox* combo)
{
    return QStringLiteral("%1 %2").arg(combo->window()->objectName(),
                                        combo->objectName().isEmpty() ? QStringLiteral("(unnamed)") : combo->objectName());
}

// The combo box's list, as its first child, with the combo box as its parent.
QAccessibleInterface* listOf(QComboBox* combo, QStringList& problems)
{
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo);
    if (!box || box->role() != QAccessible::ComboBox) {
        problems << nameOf(combo) + QStringLiteral(": not read as a combo box");
        return nullptr;
    }
    QAccessibleInterface* list = box->childCount() > 0 ? box->child(0) : nullptr;
    if (!list || list->role() != QAccessible::List || list->object() != combo->view()) {
        problems << nameOf(combo) + QStringLiteral(": has no list");
        return nullptr;
    }
    if (list->parent() != box || box->indexOfChild(list) != 0)
        problems << nameOf(combo) + QStringLiteral(": its list's parent is not the combo box");
    // A reader keeps the node it was given (the list may have been made just now, by asking).
    const QAccessible::Id id = QAccessible::uniqueId(list);
    drainEventLoop();
    if (!QAccessible::accessibleInterface(id) || box->child(0) != list)
        problems << nameOf(combo) + QStringLiteral(": its list was replaced after it was read");
    return QAccessible::accessibleInterface(id) ? list : box->child(0);
}

// The rows are the items, and the current one alone is selected; `open`: and focused.
QStringList rowProblems(QComboBox* combo, bool open)
{
    QStringList problems;
    QAccessibleInterface* list = listOf(combo, problems);
    if (!list)
        return problems;
    const QString where = nameOf(combo) + (open ? QStringLiteral(" open") : QString());
    QStringList rows;
    QStringList items;
    QList<int> selected;
    QList<int> focused;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        if (!row || row->role() != QAccessible::ListItem) {
            problems << QStringLiteral("%1: child %2 is no row").arg(where).arg(i);
            continue;
        }
        rows << row->text(QAccessible::Name);
        if (row->state().selected)
            selected << i;
        if (row->state().focused)
            focused << i;
    }
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    if (rows != items)
        problems << QStringLiteral("%1: rows [%2], items [%3]").arg(where, rows.join(u'|'), items.join(u'|'));
    const QList<int> current = combo->currentIndex() >= 0 ? QList<int>{combo->currentIndex()} : QList<int>{};
    if (selected != current) {
        QStringList said;
        for (int i : std::as_const(selected))
            said << QString::number(i);
        problems << QStringLiteral("%1: the current row is %2, selected: [%3]").arg(where).arg(combo->currentIndex()).arg(said.join(u','));
    }
    if (focused != (open ? current : QList<int>{}))
        problems << QStringLiteral("%1: %2 rows focused").arg(where).arg(focused.size());
    return problems;
}

// The next row the arrow keys reach from the current one, down or else up; -1 when none.
std::pair<int, Qt::Key> nextRow(const QComboBox* combo)
{
    const auto enabled = [combo](int row) {
        return combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex()).flags() & Qt::ItemIsEnabled;
    };
    for (int row = combo->currentIndex() + 1; row < combo->count(); ++row)
        if (enabled(row))
            return {row, Qt::Key_Down};
    for (int row = combo->currentIndex() - 1; row >= 0; --row)
        if (enabled(row))
            return {row, Qt::Key_Up};
    return {-1, Qt::Key_Down};
}

// An arrow key chooses the next row: the combo box is named by it and the row is selected,
// told as a change of its value. The key back restores the choice.
QStringList keyProblems(QComboBox* combo)
{
    const auto [row, key] = nextRow(combo);
    if (row < 0)
        return {};
    combo->setFocus(Qt::TabFocusReason);
    drainEventLoop();
    g_told.clear();
    QStringList problems;
    QTest::keyClick(combo, key);
    drainEventLoop();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(combo);
    const QString where = nameOf(combo) + QStringLiteral(" after ") + QKeySequence(key).toString();
    if (combo->currentIndex() != row)
        return {QStringLiteral("%1: row %2 is current, not %3").arg(where).arg(combo->currentIndex()).arg(row)};
    if (box->text(QAccessible::Name) != combo->itemText(row))
        problems << QStringLiteral("%1: named \"%2\", chosen \"%3\"").arg(where, box->text(QAccessible::Name), combo->itemText(row));
    if (!told(QAccessible::ValueChanged).contains(QAccessible::uniqueId(box)))
        problems << where + QStringLiteral(": the change was not told");
    problems << rowProblems(combo, false);
    QTest::keyClick(combo, key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down);
    drainEventLoop();
    return problems;
}

// A reader's selection of a row (its action) chooses it, as the keys do.
QStringList actionProblems(QComboBox* combo)
{
    const int row = nextRow(combo).first;
    const int was = combo->currentIndex();
    QStringList problems;
    QAccessibleInterface* list = row < 0 ? nullptr : listOf(combo, problems);
    QAccessibleInterface* cell = list ? list->child(row) : nullptr;
    QAccessibleActionInterface* action = cell ? cell->actionInterface() : nullptr;
    if (!action || action->actionNames().isEmpty())
        return problems << (row < 0 ? QStringList() : QStringList{nameOf(combo) + QStringLiteral(": its rows have no action")});
    action->doAction(action->actionNames().first());
    drainEventLoop();
    if (combo->currentIndex() != row)
        problems << QStringLiteral("%1: row %2 selected by its action, %3 is current").arg(nameOf(combo)).arg(row).arg(combo->currentIndex());
    problems << rowProblems(combo, false);
    combo->setCurrentIndex(was);
    return problems;
}

// Opened, the list's current row is selected and has the focus, told once; closed by Escape.
QStringList openProblems(QComboBox* combo)
{
    if (combo->count() == 0)
        return {};
    g_told.clear();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible() && view->hasFocus(); }, 5000)) {
        combo->hidePopup();
        return {nameOf(combo) + QStringLiteral(": the list did not open")};
    }
    drainEventLoop();
    QStringList problems = rowProblems(combo, true);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* row = list ? list->child(combo->currentIndex()) : nullptr;
    const QList<QAccessible::Id> focus = told(QAccessible::Focus);
    if (row && (focus.size() != 1 || focus.first() != QAccessible::uniqueId(row)))
        problems << QStringLiteral("%1 open: %2 focus events, for the current row: %3")
                        .arg(nameOf(combo))
                        .arg(focus.size())
                        .arg(focus.contains(QAccessible::uniqueId(row)));
    QTest::keyClick(view, Qt::Key_Escape);
    if (!QTest::qWaitFor([view] { return !view->isVisible(); }, 5000))
        combo->hidePopup();
    drainEventLoop();
    return problems << rowProblems(combo, false);
}

}  // namespace

class tst_ComboLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyComboBoxHasItsRows_data();
    void everyComboBoxHasItsRows();
    void everyWindowClassIsVisited();

private:
    QStringList checkWindow(QWidget* window, QListWidget* pages);

    QPointer<QWidget> m_w;
    QSet<QString> m_visited;
    int m_combos = 0;  // met over all rows, so that a walk that finds none fails
    std::unique_ptr<TestAccessibility> m_accessibility;
};

void tst_ComboLists::initTestCase()
{
    m_accessibility = std::make_unique<TestAccessibility>(&record);
    QVERIFY(m_accessibility->isOn());
}

void tst_ComboLists::cleanupTestCase()
{
    m_accessibility.reset();
}

void tst_ComboLists::init()
{
    m_w = TableDialogs::makeTerminal();
}

void tst_ComboLists::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
}

QStringList tst_ComboLists::checkWindow(QWidget* window, QListWidget* pages)
{
    m_visited.insert(QString::fromLatin1(window->metaObject()->className()));
    // Every combo box, shown or on a page not shown, as the window opens.
    QStringList problems;
    const QList<QComboBox*> combos = window->findChildren<QComboBox*>();
    m_combos += int(combos.size());
    for (QComboBox* combo : combos)
        problems << rowProblems(combo, false);
    qInfo("%s: %d combo boxes", qPrintable(window->objectName()), int(combos.size()));
    // Those shown, by keys and opened.
    const auto shown = [window, combos](const QString&) {
        QStringList found;
        for (QComboBox* combo : combos)
            if (combo->isVisible() && combo->isEnabled() && combo->window() == window)
                found << keyProblems(combo) << actionProblems(combo) << openProblems(combo);
        return found;
    };
    return problems << (pages ? TableDialogs::eachPage(window, pages, shown) : shown(QString()));
}

void tst_ComboLists::everyComboBoxHasItsRows_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : EveryWindow::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void tst_ComboLists::everyComboBoxHasItsRows()
{
    QFETCH(QString, kind);
    QStringList problems;
    if (!EveryWindow::visit(m_w, kind, [&](QWidget* w, QListWidget* pages) { problems << checkWindow(w, pages); }))
        problems << kind + QStringLiteral(": a window did not open");
    for (const QString& p : problems)
        qWarning("%s", qPrintable(p));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, the first: %2").arg(problems.size()).arg(problems.value(0))));
}

void tst_ComboLists::everyWindowClassIsVisited()
{
    QVERIFY2(m_combos > 0, "no combo box was met");
    const QStringList missed = EveryWindow::unvisitedClasses(m_visited);
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not visited: ") + missed.join(QStringLiteral(", "))));
}

QUILLMAR_TEST_MAIN(tst_ComboLists)
#include "tst_ComboLists.moc"
