/*
 * Builds a desktop of an X display, a session bus and an accessibility bus, runs the program on
 * it, and drives it with xdotool keys and clicks while reading its windows as a screen reader
 * does. start() brings up the services, runProgram() needs them, and startForKeys() goes through
 * the whole sequence up to a focused terminal. Lookups ask the reader again until a node shows or
 * the time is up, and then return an invalid node. When closeWindowsBut() cannot tidy up it fills
 * m_gaveUp, and the methods that ask refused() then fail at once.
 */
#include "ScreenReaderDesktop.h"

#include "TestEvents.h"
#include "TestFiles.h"
#include "prefs/PreferencesNew.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QTest>

ScreenReaderDesktop::~ScreenReaderDesktop()
{
    // Done here, before the members are destroyed, because the failure record written in
    // stopProgram() still asks m_reader and m_x.
    stopProgram();
}

namespace {

// The reader's view of the programs' shown windows: a line a node, indented by its depth,
// with its role, name and focus; what is not showing is passed by. At most `limit` nodes
// and half a minute (a program that hangs answers no call).
QStringList readerView(AtspiReader& reader, int limit = 3000)
{
    QStringList lines;
    QDeadlineTimer deadline(30000);
    QList<std::pair<AtspiNode, int>> toVisit;
    for (const AtspiNode& app : reader.applications())
        for (const AtspiNode& w : reader.children(app))
            if (reader.states(w).contains(Atspi::StateShowing))
                toVisit.append({w, 0});
    // Nodes are taken from the end of the list, so windows and children are put in reversed:
    // children a, b go in as b, a, and a comes out first with all that is below it.
    std::reverse(toVisit.begin(), toVisit.end());
    while (!toVisit.isEmpty() && lines.size() < limit) {
        if (deadline.hasExpired()) {
            lines << QStringLiteral("(the reader gave up: no answers within the time)");
            break;
        }
        const auto [node, depth] = toVisit.takeLast();
        const QSet<int> states = reader.states(node);
        // A hidden node is dropped together with its subtree, since its children are not added.
        // Windows at depth 0 had this test before they were listed.
        if (depth > 0 && !states.contains(Atspi::StateShowing))
            continue;
        lines << QString(depth * 2, QLatin1Char(' ')) + reader.roleName(node) + QStringLiteral(" \"") + reader.name(node)
                     + QLatin1Char('"') + (states.contains(Atspi::StateFocused) ? QStringLiteral("  [focused]") : QString());
        QList<AtspiNode> children = reader.children(node);
        std::reverse(children.begin(), children.end());
        for (const AtspiNode& child : children)
            toVisit.append({child, depth + 1});
    }
    return lines;
}

}  // namespace

bool ScreenReaderDesktop::start()
{
    // Checked before anything is started, so one message can name all the tools to install.
    const QStringList missing = XvfbDisplay::missingTools(false);
    if (!missing.isEmpty()) {
        m_error = missing.join(u' ').toUtf8() + ": scripts/install-deps installs them";
        return false;
    }
    if (!m_x.start()) {
        m_error = m_x.error();
        return false;
    }
    if (!m_session.start()) {
        m_error = m_session.error();
        return false;
    }
    // Third in order, because it takes the address of the session bus and the name of the display.
    if (!m_atspi.start(m_session.address(), m_x.display())) {
        m_error = m_atspi.error();
        return false;
    }
    m_reader = std::make_unique<AtspiReader>(m_atspi.address());
    if (!m_reader->isConnected()) {
        m_error = "the reader could not join the accessibility bus";
        return false;
    }
    // The callback uses m_reader and m_x, so it is set up only after both work. The full view goes
    // to a file; the returned text is a short extract of it.
    m_record.emplace([this](const QString& folder) {
        const QStringList view = readerView(*m_reader);
        TestFiles::writeBytes(folder + QStringLiteral("/reader.txt"), view.join(QLatin1Char('\n')).toUtf8() + '\n');
        // Where the X server sends the keys: a window the program shows as active may not have them.
        const QByteArray xFocus =
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).trimmed();
        QStringList told{QStringLiteral("the reader's view (reader.txt): %1 nodes; the keys go to the X window \"%2\"")
                             .arg(view.size())
                             .arg(QString::fromUtf8(xFocus))};
        // A window's line has depth 0 and so no indent, which is how it is told from the nodes
        // inside it. The line that says the reader gave up has no indent either and is reported
        // too.
        for (const QString& line : view)
            if (!line.startsWith(QLatin1Char(' ')) || line.endsWith(QStringLiteral("[focused]")))
                told << line.trimmed();  // the windows and what has the focus
        return told.join(QStringLiteral("\n  "));
    });
    return true;
}

bool ScreenReaderDesktop::runProgram(const QString& settings)
{
    // The peer listens before the program starts, because its port is written into the settings
    // file that the program gets as its argument.
    m_peer = TcpPeer::listen();
    const QString file = m_dir.filePath(QStringLiteral("peer.QuillmarSettings"));
    TestFiles::writeBytes(file, QStringLiteral("Port = TCP:127.0.0.1:%1\n").arg(m_peer->port()).toUtf8() + settings.toUtf8());
    m_program = std::make_unique<QuillmarProcess>();
    // Before start(), which hands the environment to the process.
    m_program->runOnDesktop(m_x.display(), m_session.address());
    // Its start over the accessibility bus takes long on a busy machine: waited for while it works.
    if (!m_program->start({file}) || !m_program->waitWhileWorking([&] { return m_peer->isConnected(); }, QStringLiteral("the program connecting to its peer"))) {
        m_error = "the program did not connect to its peer: " + m_program->output();
        return false;
    }
    return true;
}

bool ScreenReaderDesktop::handOver(const QStringList& arguments, const QString& startupId)
{
    QuillmarProcess later;
    later.runOnDesktop(m_x.display(), m_session.address());
    if (!startupId.isEmpty())
        later.setEnv(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);
    // The handover counts as done when the later copy has started and ended by itself within the
    // default bound; its exit code is not looked at. A copy that still runs is killed by its
    // destructor on return.
    if (later.start(arguments) && later.waitForExit())
        return true;
    qWarning("the later copy: %s", later.output().constData());
    return false;
}

void ScreenReaderDesktop::stopProgram()
{
    FailureRecord::saveIfFailed();  // what the program shows, before it goes
    if (m_program) {
        m_program->process().terminate();
        m_program->waitForExit();
    }
    // A program that outlived the wait is killed here by its destructor. The peer goes after it,
    // so the program does not see its connection drop while it is closing.
    m_program.reset();
    m_peer.reset();
}

AtspiNode ScreenReaderDesktop::application()
{
    AtspiNode app;
    (void)QTest::qWaitFor([&] {
        // With no application on the bus yet, value(0) gives a default node, which is not valid,
        // and the wait goes on.
        app = m_reader->applications().value(0);
        return app.isValid();
    }, 40000);
    // The pointer is moved to its resting place before the test goes on, so that it does not lie
    // over a window by chance and give it the keyboard.
    if (app.isValid())
        parkPointer();
    return app;
}

void ScreenReaderDesktop::parkPointer()
{
    m_x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(m_rest.x()), QString::number(m_rest.y())});
}

bool ScreenReaderDesktop::giveKeyboardTo(const QString& title)
{
    // An ID of 0 stands for no such window yet, so the wait below repeats the search until it gets
    // another value.
    quint32 id = 0;
    if (!QTest::qWaitFor([&] { return (id = m_x.windowNamed(title)) != 0; }, 30000))
        return false;
    // As after a click on its title: twm gives the keyboard to the window the pointer enters.
    m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    // True means that the window was found and the focus asked for. The result of xdotool is not
    // looked at, so startForKeys() checks with focused() afterwards.
    return true;
}

bool ScreenReaderDesktop::click(const AtspiNode& window, const QString& name, bool dropDown)
{
    if (refused("a click"))
        return false;
    // An empty rectangle would give no point to click, so such a node does not count as on screen
    // even when its name fits.
    const auto onScreen = [&](const AtspiNode& n) {
        return m_reader->name(n) == name && m_reader->states(n).contains(Atspi::StateShowing) && !m_reader->extents(n).isEmpty();
    };
    AtspiNode target;
    (void)QTest::qWaitFor([&] {
        // An item of a menu shown since the last click: a pop-up menu is no child of the
        // application, the reader hears it show.
        const QList<AtspiReader::StateChange> shown = m_reader->stateChanges(QStringLiteral("showing"));
        // The newest change is looked at first, down to the mark left by the last click: with a
        // mark of 5 and 8 changes, 7, 6 and 5 are tried. A menu that has closed again since then
        // fails the test of its present state.
        for (qsizetype i = shown.size() - 1; i >= std::min(m_shownAtClick, shown.size()) && !target.isValid(); --i)
            if (shown[i].value && m_reader->role(shown[i].node) == Atspi::RolePopupMenu
                && m_reader->states(shown[i].node).contains(Atspi::StateShowing))
                for (const AtspiNode& item : m_reader->children(shown[i].node))
                    if (onScreen(item))
                        target = item;
        // Else a button of the window, past its menu bar.
        QList<AtspiNode> toVisit{window};
        // The count bounds one walk through a very large tree. If it finds nothing, the wait
        // starts a new walk from the window, which also sees nodes added meanwhile.
        for (int visited = 0; !target.isValid() && !toVisit.isEmpty() && visited < 5000; ++visited) {
            const AtspiNode node = toVisit.takeLast();
            const uint role = m_reader->role(node);
            // Skipped before its children are added, so nothing below the menu bar can be taken
            // for the button.
            if (role == Atspi::RoleMenuBar)
                continue;
            // The role is tested as well as the name, because a label may bear the same text as
            // the button.
            if (role == Atspi::RolePushButton && onScreen(node))
                target = node;
            toVisit += m_reader->children(node);
        }
        return target.isValid();
    }, 10000);
    if (!target.isValid()) {
        qWarning("%s: nothing of that name shows", qPrintable(name));
        return false;
    }
    // Extents are taken after the wait, for the node finally chosen. For a button at x 100 with
    // width 50, right() is 149, so a drop-down click lands at 145.
    const QRect at = m_reader->extents(target);
    // A drop-down button opens its menu on its arrow, at its right edge.
    const QPoint point = dropDown ? QPoint(at.right() - 4, at.center().y()) : at.center();
    // The mark is set before the click goes out. Set afterwards, it could already count the menu
    // this click opens, and the next click() would not look at that menu.
    m_shownAtClick = m_reader->stateChanges(QStringLiteral("showing")).size();
    // The pointer goes back to rest at once, before what the click opens shows: twm gives no
    // window the keyboard for being under it.
    m_x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                        QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                        QString::number(m_rest.x()), QString::number(m_rest.y())});
    return true;
}

AtspiNode ScreenReaderDesktop::window(const QString& namePrefix, int timeoutMs)
{
    if (refused("a window"))
        return {};
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        // Only windows directly under the first application are compared, and by the start of
        // their names, so the rest of a title may vary.
        for (const AtspiNode& w : m_reader->children(m_reader->applications().value(0)))
            if (m_reader->name(w).startsWith(namePrefix) && m_reader->states(w).contains(Atspi::StateShowing)) {
                found = w;
                return true;
            }
        return false;
    }, timeoutMs);
    return found;
}

QList<AtspiNode> ScreenReaderDesktop::focused(const AtspiNode& window)
{
    // Collects all showing nodes with the focus instead of stopping at the first. Callers ask for
    // exactly one: none or several means that the focus has not settled yet.
    QList<AtspiNode> found;
    QList<AtspiNode> toVisit{window};
    for (int visited = 0; !toVisit.isEmpty() && visited < 5000; ++visited) {
        const AtspiNode node = toVisit.takeLast();
        const QSet<int> states = m_reader->states(node);
        if (!states.contains(Atspi::StateShowing))
            continue;
        if (states.contains(Atspi::StateFocused))
            found << node;
        toVisit += m_reader->children(node);
    }
    return found;
}

bool ScreenReaderDesktop::closeWindowsBut(const QString& namePrefix)
{
    // After one failure further calls return at once, without typing Escape or waiting again.
    if (!m_gaveUp.isEmpty())
        return false;
    const auto open = [&] {
        QStringList names;
        for (const AtspiNode& w : m_reader->children(m_reader->applications().value(0)))
            if (!m_reader->name(w).startsWith(namePrefix) && m_reader->states(w).contains(Atspi::StateShowing))
                names << m_reader->name(w);
        return names;
    };
    // At most four Escapes, each with up to 10 seconds for all the other windows to close. With
    // two dialogs stacked, the first Escape closes one, the wait runs out because the other is
    // still open, and the second Escape closes that one.
    for (int tries = 0; tries < 4 && !open().isEmpty(); ++tries) {
        type(QStringLiteral("Escape"));
        (void)QTest::qWaitFor([&] { return open().isEmpty(); }, 10000);
    }
    const QStringList left = open();
    if (left.isEmpty())
        return true;
    // The rows after this one would each wait out their time on a desktop they cannot use.
    m_gaveUp = "Escape left \"" + left.join(QStringLiteral("\", \"")).toUtf8() + "\" open";
    qWarning("the desktop could not be tidied: %s; the rows after this one fail at once", m_gaveUp.constData());
    return false;
}

bool ScreenReaderDesktop::refused(const char* what) const
{
    // The text serves as the flag too: empty means that the desktop can be used, otherwise it
    // holds the reason for the warning.
    if (m_gaveUp.isEmpty())
        return false;
    qWarning("not looking for %s: the desktop could not be tidied after an earlier row (%s)", what, m_gaveUp.constData());
    return true;
}

// take is given the role along with the node, because the walk has already asked for it and a
// second call over the bus would cost time. The first node it accepts ends the search.
AtspiNode ScreenReaderDesktop::find(const AtspiNode& app, const std::function<bool(const AtspiNode&, uint role)>& take,
                                    int timeoutMs)
{
    if (refused("a node"))
        return {};
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        // Each top-level window's tree, the newest window first, past the menus, which hold
        // most of the nodes: a walk is two calls a node.
        QList<AtspiNode> toVisit = m_reader->children(app);
        for (int visited = 0; !toVisit.isEmpty() && visited < 5000; ++visited) {
            const AtspiNode node = toVisit.takeLast();
            const uint role = m_reader->role(node);
            // Asked before the menu test below, so a menu bar or a menu can itself be found,
            // though nothing under it is.
            if (take(node, role)) {
                found = node;
                return true;
            }
            if (role == Atspi::RoleMenuBar || role == Atspi::RoleMenu || role == Atspi::RolePopupMenu)
                continue;
            const QList<AtspiNode> below = m_reader->children(node);
            // Added in reverse, so that children are visited in their own order. The top-level
            // list is left as it came, which is why its last window is visited first.
            for (auto it = below.rbegin(); it != below.rend(); ++it)
                toVisit << *it;
        }
        return false;
    }, timeoutMs);
    return found;
}

bool ScreenReaderDesktop::heardAll(const AtspiNode& app)
{
    // The bus keeps a sender's order: its events came before its answer, and the reader
    // takes them from the event loop.
    m_reader->name(app);
    return drainEventLoop();
}

void ScreenReaderDesktop::type(const QString& keys)
{
    // Keys are parted by blanks and sent one after the other: "alt+f Down Return" makes three
    // xdotool runs. The blank itself therefore has to be given by its key name, "space".
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts))
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

bool ScreenReaderDesktop::choose(const AtspiNode& menuBar, const QString& menu, const QString& item,
                                 const std::function<bool()>& done)
{
    if (refused("a menu item"))
        return false;
    // The menu bar's item, the menu under it and its item.
    AtspiNode popup;
    // The items are read from the tree while the menu is still closed; an entry's first child is
    // the menu it opens.
    for (const AtspiNode& entry : m_reader->children(menuBar))
        if (m_reader->name(entry) == menu)
            popup = m_reader->children(entry).value(0);
    AtspiNode found;
    for (const AtspiNode& entry : m_reader->children(popup))
        if (m_reader->name(entry) == item)
            found = entry;
    // Tested before any key is typed, so a name that does not exist leaves no menu open.
    if (!found.isValid())
        return false;
    const auto shown = [&] { return m_reader->states(popup).contains(Atspi::StateShowing); };
    // The menu opened with Alt and its letter (its items are enabled as it shows), the item
    // pressed as a screen reader's command presses it: a letter typed on a loaded machine
    // may come after the menu has let the keyboard go, and the terminal would send it.
    // One try: a chord that opens no menu is a fault of the program.
    QString tried;
    // The shortcut comes from the first letter of the name, "File" giving "alt+f", so the menu's
    // underlined letter must be its first and the name must not be empty.
    type(QStringLiteral("alt+") + menu.at(0).toLower());
    if (!QTest::qWaitFor(shown, 15000)) {
        tried = QStringLiteral("the menu did not show");
    } else {
        // An accepted press is not yet an effect, so done() decides. It is not waited for when the
        // press was refused.
        const bool acted = m_reader->doAction(found, QStringLiteral("Press"));
        const bool pressed = acted && QTest::qWaitFor(done, 30000);
        // Escape is typed only while the menu still shows; with the menu gone, the key would go to
        // the window behind it.
        if (shown())
            type(QStringLiteral("Escape"));
        if (pressed)
            return true;
        tried = acted ? QStringLiteral("no effect seen") : QStringLiteral("the press was refused");
    }
    qWarning("%s > %s: %s", qPrintable(menu), qPrintable(item), qPrintable(tried));
    return false;
}

// seen is the caller's place in the list of focus events and moves past whatever was looked at.
// With seen at 4, event 4 a menu bar entry and event 5 an item, the call returns the node of 5 and
// leaves seen at 6, so the next call does not return it again.
AtspiNode ScreenReaderDesktop::nextMenuItemTold(int& seen, int timeoutMs)
{
    if (refused("a menu item told"))
        return {};
    AtspiNode item;
    (void)QTest::qWaitFor([&] {
        const QList<AtspiReader::Event> told = m_reader->events(QStringLiteral("Focus"));
        for (; seen < told.size() && !item.isValid(); ++seen) {
            // An item of a menu, not an entry of the menu bar.
            const uint role = m_reader->role(told[seen].node);
            // A submenu's entry may have the role of a menu, so that role counts too; the parent's
            // role then tells it from an entry of the menu bar.
            if ((role == Atspi::RoleMenuItem || role == Atspi::RoleCheckMenuItem || role == Atspi::RoleRadioMenuItem
                 || role == Atspi::RoleMenu)
                && m_reader->role(m_reader->parent(told[seen].node)) != Atspi::RoleMenuBar)
                item = told[seen].node;
        }
        return item.isValid();
    }, timeoutMs);
    return item;
}

bool ScreenReaderDesktop::chooseByKeys(const QString& keys, const QStringList& path)
{
    if (refused("a menu item by keys"))
        return false;
    // Counted before the keys are typed: older events are passed over, and one that comes quickly
    // is still seen.
    int seen = m_reader->events(QStringLiteral("Focus")).size();
    type(keys);
    QStringList told;
    int level = 0;
    // The step limit ends the search in a menu that wraps round from its last item to its first
    // without holding the wanted one.
    for (int step = 0; step < 60 && level < path.size(); ++step) {
        // The first wait is short because a menu may open with no item current, which Down then
        // puts right. Later, 10 seconds without a new item end the search.
        const AtspiNode item = nextMenuItemTold(seen, step == 0 ? 3000 : 10000);
        if (!item.isValid()) {
            if (step != 0)
                break;
            type(QStringLiteral("Down"));  // a menu that opened on no item
            continue;
        }
        // The comparison below is by the start of the name, with the dots of the wanted caption
        // removed: "Print..." matches "Print". A wanted "Save" would also stop at "Save As" if
        // that came first, so a path has to give enough of the name.
        const QString name = m_reader->name(item);
        told << name;
        // Qt tells an item without the dots of its caption.
        if (!name.startsWith(QString(path[level]).remove(QStringLiteral("...")))) {
            type(QStringLiteral("Down"));
            continue;
        }
        // For the path "Font", "Size..." the first match raises level to 1 and Right opens the
        // submenu; the second raises it to 2, the length of the path, and Return chooses the item.
        if (++level == path.size()) {
            qInfo("%s: %s", qPrintable(keys), qPrintable(told.join(QStringLiteral(", "))));
            type(QStringLiteral("Return"));
            return true;
        }
        type(QStringLiteral("Right"));
    }
    qWarning("%s: %s not reached; told: %s", qPrintable(keys), qPrintable(path.join(QStringLiteral(" > "))),
             qPrintable(told.join(QStringLiteral(", "))));
    return false;
}

QList<AtspiNode> ScreenReaderDesktop::shownWindows()
{
    QList<AtspiNode> shown;
    // Tool tips are windows of the application for the reader as well, so they are left out by
    // role.
    for (const AtspiNode& w : m_reader->children(m_reader->applications().value(0)))
        if (m_reader->states(w).contains(Atspi::StateShowing) && m_reader->role(w) != Atspi::RoleToolTip)
            shown << w;
    return shown;
}

bool ScreenReaderDesktop::tabTo(const AtspiNode& window, const QString& name, const QString& key, int stops)
{
    if (refused("a Tab stop"))
        return false;
    QStringList passed;
    // While the focus moves, none or two nodes may report it. Both cases give an invalid node, and
    // the waits below go on.
    const auto focusedOne = [&] {
        const QList<AtspiNode> now = focused(window);
        return now.size() == 1 ? now.first() : AtspiNode();
    };
    AtspiNode at;
    (void)QTest::qWaitFor([&] { return (at = focusedOne()).isValid(); }, 10000);
    // The name is tested before a key is typed, so a node that already has the focus needs no key.
    // stops is the number of nodes tested, the starting one included.
    for (int stop = 0; stop < stops && at.isValid(); ++stop) {
        const QString atName = m_reader->name(at);
        if (atName.contains(name))
            return true;
        passed << atName;
        // The wait after the key ends when a single other node has the focus. If the same node
        // keeps it until the time is up, the loop types the key again; if no single node has it,
        // the loop ends.
        const AtspiNode before = at;
        type(key);
        (void)QTest::qWaitFor([&] { return (at = focusedOne()).isValid() && !(at == before); }, 10000);
    }
    qWarning("%s not reached by %s: %s", qPrintable(name), qPrintable(key), qPrintable(passed.join(QStringLiteral(" > "))));
    return false;
}

bool ScreenReaderDesktop::step(const QString& step, AtspiNode& current)
{
    if (refused("a step"))
        return false;
    // The first word is the kind, and the rest keeps its blanks: "window New connection" gives
    // "window" and "New connection".
    const QString kind = step.section(u' ', 0, 0);
    const QString what = step.section(u' ', 1);
    if (kind == u"menu") {
        // "menu File/Print..." becomes the keys "alt+f" and a path with the one entry "Print...".
        QStringList path = what.split(u'/');
        const QString menu = path.takeFirst();
        return chooseByKeys(QStringLiteral("alt+") + menu.at(0).toLower(), path);
    }
    // Typed as the keyboard's own Menu key. The text is taken as one item and is not split at
    // slashes.
    if (kind == u"context")
        return chooseByKeys(QStringLiteral("Menu"), {what});
    if (kind == u"keys") {
        type(what);
        return true;
    }
    if (kind == u"window") {
        // Sets the window that later page, tab, click and drop steps work in, so such a step needs
        // a window step, or a window from the caller, before it.
        current = window(what, 30000);
        const bool focusedOne = current.isValid() && QTest::qWaitFor([&] { return focused(current).size() == 1; }, 30000);
        if (!focusedOne)
            qWarning("%s: %s", qPrintable(what), current.isValid() ? "no one node focused" : "not shown");
        return focusedOne;
    }
    if (kind == u"page") {
        // Home goes to the first entry of the list, so the search downwards does not depend on
        // which page was current.
        type(QStringLiteral("Home"));
        return tabTo(current, what, QStringLiteral("Down"), 15);
    }
    if (kind == u"tab")
        return tabTo(current, what);
    if (kind == u"click" || kind == u"drop")
        return click(current, what, kind == u"drop");
    qWarning("no such step: %s", qPrintable(step));
    return false;
}

// Returns an empty string when the terminal has the keyboard, otherwise a text that says which
// stage failed.
QString ScreenReaderDesktop::startForKeys(const QStringList& events, AtspiNode& terminal, const QString& settings,
                                          const QVariantHash& extraPrefs)
{
    // Written before the program starts, which reads them then. As the file now exists,
    // seedPreferences() leaves it alone.
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_HelpUseBrowser"), false);
    // An update request goes to a free port of this machine and not to a real server.
    prefs.Put(QStringLiteral("Pref_UpdateServer"), QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()));
    // Put last, so a test can replace the values set above.
    for (auto it = extraPrefs.cbegin(); it != extraPrefs.cend(); ++it)
        prefs.Put(it.key(), it.value());
    if (!prefs.WriteFile())
        return QStringLiteral("the preferences were not written");
    if (!start())
        return QString::fromUtf8(m_error);
    // Started ahead of the program, so that its first window is already managed when it appears.
    if (m_manager && !m_x.startWindowManager(*m_manager))
        return QString::fromUtf8(m_x.error());
    // Before the program starts, which asks the registry what is listened for.
    if (!m_reader->listen(QStringList{QStringLiteral("object:state-changed"), QStringLiteral("focus:")} + events))
        return m_reader->lastError();
    // runProgram() counts the connection to the peer as the sign of a started program, so the
    // settings have to make it connect without being asked.
    if (!runProgram(QStringLiteral("AutoConnect = true\n") + settings))
        return QString::fromUtf8(m_error);
    if (!application().isValid())
        return QStringLiteral("the program never joined the accessibility bus");
    // The window is looked up twice, by the start of its name for the reader and by the name of
    // the settings file for the X server, because nodes and X windows have separate identities.
    terminal = window(QStringLiteral("peer"));
    if (!terminal.isValid() || !giveKeyboardTo(QStringLiteral("peer.QuillmarSettings")))
        return QStringLiteral("the terminal window did not show");
    m_peer->send("1,2\r\n2,4\r\n3,6\r\n4,8\r\n");
    // giveKeyboardTo() has only asked for the focus; this confirms that exactly one node in the
    // terminal window has it.
    if (!QTest::qWaitFor([&] { return focused(terminal).size() == 1; }, 30000))
        return QStringLiteral("the terminal does not have the keyboard");
    return {};
}
