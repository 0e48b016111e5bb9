// Tab round every window the program opens, as a screen reader follows it: as the window opens
// and at each stop one node alone of those shown reports the focus, and one focus event told
// that node. Where Tab enters a set of radio buttons it stops at the chosen one, and a control
// that shows a text (a button's caption, a link's picture) is named by it. The windows are the
// top-level window classes the sources define (EveryWindow; one not visited fails), every page
// of those with pages, the terminal in each of its views, and message boxes.
#include "TestMain.h"
#include "EveryWindow.h"
#include "TestAccessibility.h"
#include "TestEvents.h"
#include "TestWidgets.h"
#include "controls/NewBevelButton.h"
#include "controls/ResourceNames.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/settings/ViewSettings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The focus events told, each as the node it names (0: none).
QList<QAccessible::Id> g_told;
QStringList g_toldNames;

QString describe(QAccessibleInterface* node)
{
    if (!node)
        return QStringLiteral("<none>");
    const QObject* o = node->object();
    return QStringLiteral("\"%1\" (role %2, %3)")
        .arg(node->text(QAccessible::Name))
        .arg(int(node->role()))
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName() : QStringLiteral("cell"));
}

void recordFocus(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::Focus)
        return;
    QAccessibleInterface* node = event->accessibleInterface();
    g_told << (node ? QAccessible::uniqueId(node) : 0);
    g_toldNames << describe(node);
}

void forgetTold()
{
    g_told.clear();
    g_toldNames.clear();
}

// The node lies in the window's tree, as a reader walks up from it.
bool isIn(QAccessibleInterface* node, const QWidget* window)
{
    for (int depth = 0; node && depth < 64; ++depth, node = node->parent())
        if (node->object() == window)
            return true;
    return false;
}

void collectFocused(QAccessibleInterface* node, QList<QAccessibleInterface*>& found, int depth = 0)
{
    if (!node || depth > 64)
        return;
    const QAccessible::State s = node->state();
    if (s.invisible)
        return;
    if (s.focused)
        found << node;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i)
        collectFocused(node->child(i), found, depth + 1);
}

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("<nothing>");
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && w->objectName().isEmpty())
        name = b->text();
    const QVariant index = w->property("index");
    return index.isValid() ? name + u'$' + index.toString() : name;
}

// What a control shows as text, mnemonics gone; empty where it shows none.
QString shownText(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* bevel = qobject_cast<const NewBevelButton*>(w))
        text = bevel->Caption();
    else if (w->objectName() == QLatin1String("ZbIconCanvas"))  // the About badge draws it
        text = QString::fromLatin1(ResourceNames::AboutBadgeText);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    // Signs alone ("...") are no words to name it by.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return {};
    return text.simplified();
}

// The widget's name to a screen reader contains the text it shows.
QString nameProblem(QWidget* w, QAccessibleInterface* node)
{
    if (!node || node->object() != w)
        return {};
    const QString shown = shownText(w);
    const QString name = node->text(QAccessible::Name).simplified();
    if (node->role() == QAccessible::Link && shown.isEmpty())
        return QStringLiteral("a link whose shown text is not known here: ") + describe(node);
    if (!shown.isEmpty() && !name.contains(shown, Qt::CaseInsensitive))
        return QStringLiteral("shows \"%1\" but is named \"%2\"").arg(shown, name);
    return {};
}

// As the window opened: one focus event for a node of the window, the one that has the focus.
// `alone`: what was told since is the window's opening alone, and nothing else was told
// either (else what the window before told in leaving is passed by).
QStringList openingProblems(QWidget* window, bool alone)
{
    drainEventLoop();
    QList<QAccessibleInterface*> focused;
    collectFocused(QAccessible::queryAccessibleInterface(window), focused);
    QStringList told;
    QList<QAccessible::Id> ids;
    for (int i = 0; i < g_told.size(); ++i)
        if (alone || isIn(QAccessible::accessibleInterface(g_told.at(i)), window)) {
            told << g_toldNames.at(i);
            ids << g_told.at(i);
        }
    const QString where = window->objectName() + QStringLiteral(" as it opens");
    if (focused.size() != 1)
        return {QStringLiteral("%1: %2 nodes focused").arg(where).arg(focused.size())};
    if (ids.size() != 1 || ids.first() != QAccessible::uniqueId(focused.first()))
        return {QStringLiteral("%1: focus on %2, told: %3").arg(where, describe(focused.first()), told.join(QStringLiteral(", ")))};
    return {};
}

// Tab entered a set of radio buttons on one that is not the chosen one.
bool offTheChosenRadio(QWidget* w, QWidget* from)
{
    auto* radio = qobject_cast<QRadioButton*>(w);
    if (!radio || radio->isChecked())
        return false;
    const QList<QAbstractButton*> group = TestWidgets::radioSetOf(radio);
    // Within the set the arrow keys move; Tab comes from outside it.
    if (group.contains(qobject_cast<QAbstractButton*>(from)))
        return false;
    return std::any_of(group.cbegin(), group.cend(), [](QAbstractButton* b) { return b->isChecked(); });
}

// A control that takes the Tab as input: the terminal's views (the TAB goes to the peer),
// a table that moves from cell to cell.
bool takesTab(const QWidget* w)
{
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->tabChangesFocus();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->tabChangesFocus();
    auto* view = qobject_cast<const QAbstractItemView*>(w);
    return view && view->tabKeyNavigation();
}

// Where Tab would go from a control that takes the Tab.
QWidget* nextTabStop(QWidget* from)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return w;
    return from;
}

// The problems at the stop the focus is at.
QStringList stopProblems(QWidget* window, const QString& where, bool told, QWidget* from)
{
    QStringList problems;
    QWidget* at = QApplication::focusWidget();
    const QString here = QStringLiteral("%1, at %2").arg(where, nameOf(at));
    QList<QAccessibleInterface*> focused;
    collectFocused(QAccessible::queryAccessibleInterface(window), focused);
    QStringList names;
    for (QAccessibleInterface* node : std::as_const(focused))
        names << describe(node);
    if (focused.size() != 1) {
        problems << QStringLiteral("%1: %2 nodes focused: %3").arg(here).arg(focused.size()).arg(names.join(QStringLiteral(", ")));
    } else if (told && (g_told.size() != 1 || g_told.first() != QAccessible::uniqueId(focused.first()))) {
        problems << QStringLiteral("%1: focus on %2, told: %3").arg(here, names.first(), g_toldNames.join(QStringLiteral(", ")));
    }
    if (offTheChosenRadio(at, from))
        problems << here + QStringLiteral(": Tab entered the radio buttons off the chosen one");
    if (const QString wrong = nameProblem(at, QAccessible::queryAccessibleInterface(at)); !wrong.isEmpty())
        problems << here + QStringLiteral(": ") + wrong;
    return problems;
}

// Chooses the last button of each set of radio buttons shown that has another chosen; false
// when there is none.
bool chooseLastRadios(QWidget* window)
{
    bool chose = false;
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        const QList<QAbstractButton*> set = TestWidgets::radioSetOf(radio);
        if (set.isEmpty() || set.last() != radio || radio->isChecked() || !radio->isVisible() || !radio->isEnabled())
            continue;
        radio->setChecked(true);
        chose = true;
    }
    return chose;
}

// Tab round the window from where its focus is, back to there.
QStringList roundOnce(QWidget* window, const QString& where);

// The round as the window shows, and again with the last of each set of radio buttons chosen.
QStringList roundProblems(QWidget* window, const QString& where)
{
    QStringList problems = roundOnce(window, where);
    if (chooseLastRadios(window)) {
        // The focus goes with the choice, as where the arrow keys make it.
        if (auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget()); radio && !radio->isChecked())
            for (QAbstractButton* b : TestWidgets::radioSetOf(radio))
                if (b->isChecked())
                    b->setFocus(Qt::OtherFocusReason);
        drainEventLoop();
        problems << roundOnce(window, where + QStringLiteral(" (the last radio buttons chosen)"));
    }
    return problems;
}

QStringList roundOnce(QWidget* window, const QString& where)
{
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window)
        return {where + QStringLiteral(": no control of the window has the focus as it opens")};
    QStringList problems = stopProblems(window, where, false, nullptr);
    QWidget* at = start;
    QStringList stops{nameOf(start)};
    const auto said = qScopeGuard([&] { qInfo("%s: %s", qPrintable(where), qPrintable(stops.join(QStringLiteral(" > ")))); });
    for (int stop = 0; stop < 200; ++stop) {
        g_told.clear();
        g_toldNames.clear();
        if (takesTab(at))
            nextTabStop(at)->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(at, Qt::Key_Tab);
        drainEventLoop();
        QWidget* now = QApplication::focusWidget();
        if (now == start && at == start)
            return problems;  // the window's one stop
        if (!now || now == at || now->window() != window)
            return problems << QStringLiteral("%1: the focus stays or leaves at %2").arg(where, nameOf(at));
        problems << stopProblems(window, where, true, at);
        stops << nameOf(now);
        at = now;
        if (at == start)
            return problems;
    }
    return problems << where + QStringLiteral(": Tab never comes back");
}

}  // namespace

class tst_FocusRound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void oneFocusAtEachStop_data();
    void oneFocusAtEachStop();
    void everyWindowClassIsRounded();

private:
    QStringList roundTerminal();
    // `first`: the first window the row opens, over the terminal.
    QStringList roundShown(QWidget* window, QListWidget* pages, bool first);

    QPointer<QWidget> m_w;
    QSet<QString> m_rounded;  // the window classes gone round, over the rows
    std::unique_ptr<TestAccessibility> m_accessibility;
};

void tst_FocusRound::initTestCase()
{
    // As while a screen reader listens: the widgets tell their changes, and the test hears
    // what the platform's bridge would.
    m_accessibility = std::make_unique<TestAccessibility>(&recordFocus);
    QVERIFY(m_accessibility->isOn());
}

void tst_FocusRound::cleanupTestCase()
{
    m_accessibility.reset();
}

void tst_FocusRound::init()
{
    forgetTold();
    m_w = TableDialogs::makeTerminal();
}

void tst_FocusRound::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
}

QStringList tst_FocusRound::roundShown(QWidget* window, QListWidget* pages, bool first)
{
    m_rounded.insert(QString::fromLatin1(window->metaObject()->className()));
    QStringList problems = openingProblems(window, first);
    if (!pages)
        return problems << roundProblems(window, window->objectName());
    return problems << TableDialogs::eachPage(window, pages, [window, pages](const QString& what) {
        pages->setFocus(Qt::TabFocusReason);
        drainEventLoop();
        return roundProblems(window, what);
    });
}

QStringList tst_FocusRound::roundTerminal()
{
    m_rounded.insert(QString::fromLatin1(m_w->metaObject()->className()));
    QStringList problems = openingProblems(m_w, false);
    // Both plain views (as the settings choose one), the hex list and the chart.
    TerminalControl* t = TerminalControl::of(m_w);
    ViewSettings& settings = t->settings<ViewSettings>();
    for (const auto& [view, wrap] : {std::pair{0, true}, {0, false}, {1, true}, {2, true}}) {
        settings.WrapPlainText = wrap;
        TestTerminal::views(t).switchViewerMode(view);
        QWidget* shownView = TestTerminal::views(t).shownView();
        if (!shownView || shownView->focusPolicy() == Qt::NoFocus)
            shownView = TestTerminal::inputLine(t);
        shownView->setFocus(Qt::OtherFocusReason);
        drainEventLoop();
        problems << roundProblems(m_w, m_w->objectName());
    }
    settings.WrapPlainText = true;
    return problems;
}

void tst_FocusRound::oneFocusAtEachStop_data()
{
    QTest::addColumn<QString>("which");
    for (const QString& kind : EveryWindow::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void tst_FocusRound::oneFocusAtEachStop()
{
    QFETCH(QString, which);
    if (which == QLatin1String("terminal"))
        TestTerminal::commands(TerminalControl::of(m_w)).showToolbar(true);
    QStringList problems;
    // The terminal opens in init(), and what it told since is its opening; a window over it
    // opens alone.
    if (which != QLatin1String("terminal")) {
        drainEventLoop();
        forgetTold();
    }
    bool first = true;
    if (!EveryWindow::visit(m_w, which, [&](QWidget* w, QListWidget* pages) {
            problems << (w == m_w ? roundTerminal() : roundShown(w, pages, std::exchange(first, false)));
            forgetTold();
        }))
        problems << which + QStringLiteral(": a window did not open");
    // Each on its own line: a long failure message is cut.
    for (const QString& p : problems)
        qWarning("%s", qPrintable(p));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, the first: %2").arg(problems.size()).arg(problems.value(0))));
}

void tst_FocusRound::everyWindowClassIsRounded()
{
    // After the rows: every class the sources make a window of went round.
    QVERIFY(!m_rounded.isEmpty());
    const QStringList missed = EveryWindow::unvisitedClasses(m_rounded);
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not gone round: ") + missed.join(QStringLiteral(", "))));
}

QUILLMAR_TEST_MAIN(tst_FocusRound)
#include "tst_FocusRound.moc"
