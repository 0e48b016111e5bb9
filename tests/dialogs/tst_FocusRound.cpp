// Tab round every window the program opens, as a screen reader follows it: at each stop one
// node alone of those shown reports the focus, and one focus event told that node. Where Tab
// enters a set of radio buttons it stops at the chosen one, and a control that shows a text
// (a button's caption, a link's picture) is named by it. The windows are the top-level window
// classes the sources define (one without a row here fails), every page of those with pages,
// the terminal in each of its views, and message boxes.
#include "TestMain.h"
#include "TableDialogs.h"
#include "TestAccessibility.h"
#include "TestEvents.h"
#include "TestWidgets.h"
#include "controls/NewBevelButton.h"
#include "controls/ResourceNames.h"
#include "terminal/frame/TerminalCommands.h"
#include "dialogs/WinMacros.h"
#include "dialogs/WinSendProgress.h"
#include "dialogs/winSendString.h"
#include "filetransfer/WinFileXferProgress.h"
#include "platform/Prompter.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/transmit/SendProgress.h"
#include "ui/debug.h"
#include "windows/AboutWindow.h"
#include "windows/winErr.h"
#include "windows/winHelp.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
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

// The top-level window classes the sources define: those made from a Qt window class, or
// from a plain widget made as a window, and the classes made from those, less the bases of
// others; and Qt's message boxes and choosers that the sources make.
QSet<QString> windowClassesInSources()
{
    // The build folder (the program's, else the one above the tests') names its sources.
    const QString binary = qEnvironmentVariable("QUILLMAR_BINARY");
    const QString build = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : QFileInfo(binary).absolutePath();
    QString home;
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cache.readAll().split('\n'))
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                home = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1)).trimmed();
    const QDir src(home + QStringLiteral("/src"));
    static const QRegularExpression derives(QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    static const QRegularExpression madeAsWindow(
        QStringLiteral(R"((\w+)::\1\([^)]*\)\s*:\s*QWidget\([^)]*Qt::(?:Window|Tool|Dialog)\b)"));
    static const QRegularExpression qtDialog(
        QStringLiteral(R"(\b(QMessageBox|QFileDialog|QColorDialog|QFontDialog)(?:\s*\(|::get))"));
    QHash<QString, QString> baseOf;
    QSet<QString> windows{QStringLiteral("QDialog"), QStringLiteral("QMainWindow"), QStringLiteral("QMessageBox")};
    QSet<QString> found;
    QDirIterator it(src.absolutePath(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = derives.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
        for (auto m = madeAsWindow.globalMatch(text); m.hasNext();)
            windows.insert(m.next().captured(1));
        for (auto m = qtDialog.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured(1));
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (auto b = baseOf.cbegin(); b != baseOf.cend(); ++b)
            if (windows.contains(b.value()) && !windows.contains(b.key())) {
                windows.insert(b.key());
                grew = true;
            }
    }
    QSet<QString> bases(baseOf.cbegin(), baseOf.cend());
    for (const QString& w : std::as_const(windows))
        if (!bases.contains(w) && w != QLatin1String("QDialog") && w != QLatin1String("QMainWindow")
            && w != QLatin1String("QMessageBox"))
            found.insert(w);
    return found;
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
    // Shows the window of the row, active; null when it did not open.
    QStringList roundWindow(const QString& which);
    QStringList roundShown(QWidget* window, QListWidget* pages);

    QPointer<QWidget> m_w;
    QSet<QString> m_rounded;  // the window classes gone round, over the rows
    std::unique_ptr<TestAccessibility> m_accessibility;
    QAccessible::UpdateHandler m_previous = nullptr;
};

void tst_FocusRound::initTestCase()
{
    // As while a screen reader listens: the widgets tell their changes.
    m_accessibility = std::make_unique<TestAccessibility>();
    QVERIFY(m_accessibility->isOn());
    m_previous = QAccessible::installUpdateHandler(&recordFocus);
}

void tst_FocusRound::cleanupTestCase()
{
    QAccessible::installUpdateHandler(m_previous);
    m_accessibility.reset();
}

void tst_FocusRound::init()
{
    m_w = TableDialogs::makeTerminal();
}

void tst_FocusRound::cleanup()
{
    delete winHelp::current();
    delete AboutWindow::current();
    QVERIFY(TableDialogs::closeAll(m_w));
}

QStringList tst_FocusRound::roundShown(QWidget* window, QListWidget* pages)
{
    m_rounded.insert(QString::fromLatin1(window->metaObject()->className()));
    if (!pages)
        return roundProblems(window, window->objectName());
    return TableDialogs::eachPage(window, pages, [window, pages](const QString& what) {
        pages->setFocus(Qt::TabFocusReason);
        drainEventLoop();
        return roundProblems(window, what);
    });
}

void tst_FocusRound::oneFocusAtEachStop_data()
{
    QTest::addColumn<QString>("which");
    for (const char* row : {"terminal", "table dialogs", "Send String", "Macros", "Send Progress", "Transfer Progress",
                            "Help", "About", "Error Report", "Debug", "message box", "message box, selectable",
                            "file chooser", "colour chooser", "font chooser"})
        QTest::newRow(row) << QString::fromLatin1(row);
}

void tst_FocusRound::oneFocusAtEachStop()
{
    QFETCH(QString, which);
    const QStringList problems = roundWindow(which);
    // Each on its own line: a long failure message is cut.
    for (const QString& p : problems)
        qWarning("%s", qPrintable(p));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, the first: %2").arg(problems.size()).arg(problems.value(0))));
}

QStringList tst_FocusRound::roundWindow(const QString& which)
{
    TerminalControl* t = TerminalControl::of(m_w);
    const auto shown = [this](QWidget* w) -> QStringList {
        if (!w || !TableDialogs::showActive(w))
            return {QStringLiteral("did not show")};
        return roundShown(w, nullptr);
    };
    const auto owned = [&shown](QWidget* w) {
        const QPointer<QWidget> kept = w;
        QStringList problems = shown(w);
        delete kept.data();
        return problems;
    };
    if (which == QLatin1String("terminal")) {
        QStringList problems;
        TestTerminal::commands(t).showToolbar(true);
        if (!TableDialogs::showActive(m_w))
            return {QStringLiteral("the terminal did not show")};
        // Both plain views (as the settings choose one), the hex list and the chart.
        ViewSettings& settings = t->settings<ViewSettings>();
        for (const auto& [view, wrap] : {std::pair{0, true}, {0, false}, {1, true}, {2, true}}) {
            settings.WrapPlainText = wrap;
            TestTerminal::views(t).switchViewerMode(view);
            QWidget* shownView = TestTerminal::views(t).shownView();
            if (!shownView || shownView->focusPolicy() == Qt::NoFocus)
                shownView = TestTerminal::inputLine(t);
            shownView->setFocus(Qt::OtherFocusReason);
            drainEventLoop();
            problems << roundShown(m_w, nullptr);
        }
        settings.WrapPlainText = true;
        return problems;
    }
    if (which == QLatin1String("table dialogs")) {
        QStringList problems;
        if (!TableDialogs::visit(m_w, [&](QWidget* d, QListWidget* pages) { problems << roundShown(d, pages); }))
            problems << QStringLiteral("a table-built dialog did not open");
        // The macro manager over the options dialog is the one over the terminal's class.
        return problems;
    }
    if (which == QLatin1String("Send String"))
        return owned(new winSendString(m_w));
    if (which == QLatin1String("Macros"))
        return owned(new WinMacros(m_w));
    if (which == QLatin1String("Send Progress")) {
        auto progress = std::make_shared<SendProgress>();
        progress->ProgText = QStringLiteral("Sending");
        return owned(new WinSendProgress(m_w, progress));
    }
    if (which == QLatin1String("Transfer Progress"))
        return owned(new WinFileXferProgress(m_w, QStringLiteral("Lab bench")));
    if (which == QLatin1String("Help")) {
        winHelp::instance()->Show(QStringLiteral("SerialPort"));
        return shown(winHelp::current());
    }
    if (which == QLatin1String("About")) {
        AboutWindow::instance()->Show(true);
        return shown(AboutWindow::current());
    }
    if (which == QLatin1String("Error Report")) {
        // As ShowError shows it, without its modal loop.
        return owned(winErr::instance());
    }
    if (which == QLatin1String("Debug"))
        return owned(debug::instance());
    // The modal windows the program asks through: rounded from inside their loop.
    QStringList problems{which + QStringLiteral(" did not open")};
    QTimer::singleShot(0, this, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }, 10000);
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (TableDialogs::showActive(modal))
            problems = roundShown(modal, nullptr);
        modal->reject();
    });
    RealPrompter prompter;
    if (which == QLatin1String("file chooser")) {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Open Settings");
        r.prompt = QStringLiteral("Choose the settings to open.");
        r.parent = m_w;
        (void)prompter.openFile(r);
    } else if (which == QLatin1String("colour chooser")) {
        (void)prompter.selectColor(Qt::red, QStringLiteral("Text Colour"), m_w);
    } else if (which == QLatin1String("font chooser")) {
        (void)prompter.selectFont(QApplication::font(), QStringLiteral("Font"), m_w);
    } else {
        // A message box as the program asks: its buttons, the default one focused.
        Prompter::Message m;
        m.title = QStringLiteral("Quillmar");
        m.text = QStringLiteral("Start with a connection to a port?");
        m.explanation = QStringLiteral("You can change this later in the preferences.");
        m.buttons = {QStringLiteral("Connect"), QStringLiteral("Not Now"), QStringLiteral("Cancel")};
        m.cancelButton = 2;
        m.parent = m_w;
        m.selectable = which.endsWith(QLatin1String("selectable"));
        (void)prompter.message(m);
    }
    return problems;
}

void tst_FocusRound::everyWindowClassIsRounded()
{
    // After the rows: every class the sources make a window of went round.
    QVERIFY(!m_rounded.isEmpty());
    const QSet<QString> inSources = windowClassesInSources();
    QVERIFY2(inSources.contains(QStringLiteral("winTerm")) && inSources.contains(QStringLiteral("winSendString")),
             "the sources' window classes were not found");
    QStringList missed;
    for (const QString& c : inSources)
        if (!m_rounded.contains(c))
            missed << c;
    missed.sort();
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not gone round: ") + missed.join(QStringLiteral(", "))));
}

QUILLMAR_TEST_MAIN(tst_FocusRound)
#include "tst_FocusRound.moc"
