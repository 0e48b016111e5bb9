#include "ScreenReaderDesktop.h"

#include "TestEvents.h"
#include "TestFiles.h"

#include <QTest>

ScreenReaderDesktop::~ScreenReaderDesktop()
{
    stopProgram();
}

bool ScreenReaderDesktop::start()
{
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
    if (!m_atspi.start(m_session.address(), m_x.display())) {
        m_error = m_atspi.error();
        return false;
    }
    m_reader = std::make_unique<AtspiReader>(m_atspi.address());
    if (!m_reader->isConnected()) {
        m_error = "the reader could not join the accessibility bus";
        return false;
    }
    return true;
}

bool ScreenReaderDesktop::runProgram(const QString& settings)
{
    m_peer = TcpPeer::listen();
    const QString file = m_dir.filePath(QStringLiteral("peer.QuillmarSettings"));
    TestFiles::writeBytes(file, QStringLiteral("Port = TCP:127.0.0.1:%1\n").arg(m_peer->port()).toUtf8() + settings.toUtf8());
    m_program = std::make_unique<QuillmarProcess>();
    m_program->runOnDesktop(m_x.display(), m_session.address());
    // Its start over the accessibility bus takes long on a busy machine: waited for while it works.
    if (!m_program->start({file}) || !m_program->waitWhileWorking([&] { return m_peer->isConnected(); }, QStringLiteral("the program connecting to its peer"))) {
        m_error = "the program did not connect to its peer: " + m_program->output();
        return false;
    }
    return true;
}

void ScreenReaderDesktop::stopProgram()
{
    if (m_program) {
        m_program->process().terminate();
        m_program->waitForExit();
    }
    m_program.reset();
    m_peer.reset();
}

AtspiNode ScreenReaderDesktop::application()
{
    AtspiNode app;
    (void)QTest::qWaitFor([&] {
        app = m_reader->applications().value(0);
        return app.isValid();
    }, 40000);
    if (app.isValid()) {
        // The pointer off the windows, so only the keyboard focus routes the keys.
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1020"), QStringLiteral("760")});
    }
    return app;
}

AtspiNode ScreenReaderDesktop::window(const QString& namePrefix, int timeoutMs)
{
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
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

void ScreenReaderDesktop::closeWindowsBut(const QString& namePrefix)
{
    const auto open = [&] {
        for (const AtspiNode& w : m_reader->children(m_reader->applications().value(0)))
            if (!m_reader->name(w).startsWith(namePrefix) && m_reader->states(w).contains(Atspi::StateShowing))
                return true;
        return false;
    };
    for (int tries = 0; tries < 4 && open(); ++tries) {
        type(QStringLiteral("Escape"));
        (void)QTest::qWaitFor([&] { return !open(); }, 10000);
    }
}

AtspiNode ScreenReaderDesktop::find(const AtspiNode& app, const std::function<bool(const AtspiNode&, uint role)>& take,
                                    int timeoutMs)
{
    AtspiNode found;
    (void)QTest::qWaitFor([&] {
        // Each top-level window's tree, the newest window first, past the menus, which hold
        // most of the nodes: a walk is two calls a node.
        QList<AtspiNode> toVisit = m_reader->children(app);
        for (int visited = 0; !toVisit.isEmpty() && visited < 5000; ++visited) {
            const AtspiNode node = toVisit.takeLast();
            const uint role = m_reader->role(node);
            if (take(node, role)) {
                found = node;
                return true;
            }
            if (role == Atspi::RoleMenuBar || role == Atspi::RoleMenu || role == Atspi::RolePopupMenu)
                continue;
            const QList<AtspiNode> below = m_reader->children(node);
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
    for (const QString& key : keys.split(u' ', Qt::SkipEmptyParts))
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

bool ScreenReaderDesktop::choose(const AtspiNode& menuBar, const QString& menu, const QString& item,
                                 const std::function<bool()>& done)
{
    // The menu bar's item, the menu under it and its item.
    AtspiNode popup;
    for (const AtspiNode& entry : m_reader->children(menuBar))
        if (m_reader->name(entry) == menu)
            popup = m_reader->children(entry).value(0);
    AtspiNode found;
    for (const AtspiNode& entry : m_reader->children(popup))
        if (m_reader->name(entry) == item)
            found = entry;
    if (!found.isValid())
        return false;
    const auto shown = [&] { return m_reader->states(popup).contains(Atspi::StateShowing); };
    // The menu opened with Alt and its letter (its items are enabled as it shows), the item
    // pressed as a screen reader's command presses it: a letter typed on a loaded machine
    // may come after the menu has let the keyboard go, and the terminal would send it.
    // One try: a chord that opens no menu is a fault of the program.
    QString tried;
    type(QStringLiteral("alt+") + menu.at(0).toLower());
    if (!QTest::qWaitFor(shown, 15000)) {
        tried = QStringLiteral("the menu did not show");
    } else {
        const bool acted = m_reader->doAction(found, QStringLiteral("Press"));
        const bool pressed = acted && QTest::qWaitFor(done, 30000);
        if (shown())
            type(QStringLiteral("Escape"));
        if (pressed)
            return true;
        tried = acted ? QStringLiteral("no effect seen") : QStringLiteral("the press was refused");
    }
    qWarning("%s > %s: %s", qPrintable(menu), qPrintable(item), qPrintable(tried));
    return false;
}
