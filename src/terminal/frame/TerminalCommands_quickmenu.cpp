// The status bar's quick menu: connect or disconnect, the running capture, aborting a
// macro, the port (serial ports, a custom name, TCP, NULL) and the baud rate. Built from the
// window's state at each call; a choice is recognised by its caption.
#include "terminal/frame/TerminalCommands.h"

#include "connection/PortLookup.h"
#include "connection/PortName.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "system/PortObject.h"
#include "terminal/settings/ConnectionSettings.h"
#include "ui/Globals.h"

#include <QMenu>
#include <QPointer>

namespace {

// Entries start uncheckable; only an entry that is to show a mark is made checkable, because a
// QAction ignores setChecked until it is.
QAction* addQuickMenuEntry(QMenu* menu, const QString& caption, bool checked = false)
{
    QAction* a = menu->addAction(caption);
    if (checked) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

// Case is ignored here and in the port name lookup at the end of showQuickMenu, so both kinds of
// caption are matched alike.
bool quickMenuCaptionIs(const QString& caption, const char* text)
{
    return caption.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// The leading number of a caption ("115200" -> 115200, "abc" -> 0).
double quickMenuLeadingNumber(const QString& caption)
{
    qsizetype end = 0;
    const QString t = caption.trimmed();
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == QLatin1Char('.') && end > 0)))
        ++end;
    return t.left(end).toDouble();
}

// Deletes the menu at the end of the call unless it went with its window meanwhile.
struct QuickMenuGuard {
    // QPointer turns null when the menu is destroyed along with its parent window, which makes the
    // delete in the destructor a no-op instead of a double delete.
    QPointer<QMenu> menu;
    ~QuickMenuGuard() { delete menu.data(); }
};

}  // namespace

// Builds the menu, waits for the choice and dispatches on its caption. The captions are therefore
// keys: one changed while building must also change in the chain below. Returns true only when the
// menu is dismissed without a choice; a missing connection, a vanished window and a handled choice
// all give false.
bool TerminalCommands::showQuickMenu(const QPoint& position)
{
    CommandsHost& host = *m_host;
    if (!host.hasConnection())
        return false;
    // A snapshot from before the menu opens. The choice later acts on the caption that was shown,
    // not on a fresh reading of this state.
    const ToolbarState state = host.toolbarState();
    // A reference, so the assignments below write straight into the host's settings.
    ConnectionSettings& conn = host.connectionSettings();

    // The menu is the window's child, so it may go with the window while it is shown.
    const QuickMenuGuard guard{new QMenu(host.commandsWidget())};
    QMenu& root = *guard.menu;
    // The port names offered in the menu, without their descriptions. It stays empty while the
    // port is open, so a caption can then match no port and falls through to the baud rate test.
    QStringList portNames;
    addQuickMenuEntry(&root, state.portOpen ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));

    if (state.captureOpen) {
        root.addSeparator();
        QMenu* capture = root.addMenu(QStringLiteral("Capture"));
        addQuickMenuEntry(capture, state.captureRunning ? QStringLiteral("Pause") : QStringLiteral("Resume"));
        addQuickMenuEntry(capture, QStringLiteral("Stop"));
        addQuickMenuEntry(capture, QStringLiteral("Open capture file location"));
    }

    if (host.macroRunning()) {
        root.addSeparator();
        addQuickMenuEntry(&root, QStringLiteral("Abort current Macro"));
    }

    if (!state.portOpen) {
        // Without the application there is no port list to show.
        const bool autoRefresh = m_prefs && m_prefs->Pref_AutoRefreshSerialPorts;
        // With automatic refresh the list is rescanned before it is read, and the manual "Re-scan
        // Serial Ports" entry is left out further down.
        if (autoRefresh)
            PortLookup::rescan();
        const QString tcpName = PortName::isTcp(conn.PortName) ? conn.PortName : QString();
        // QMenu::addMenu(QMenu*) does not take ownership, so the submenu needs root as its parent
        // to be deleted with it. The same holds for the baud rate menu.
        auto* port = new QMenu(QStringLiteral("Port"), &root);
        bool tcpNameListed = false;
        if (m_prefs) {
            for (const PortObject& p : PortLookup::ports()) {
                const QString caption =
                    p.Description().isEmpty() ? p.Name : p.Name + QStringLiteral(" (") + p.Description() + QLatin1Char(')');
                addQuickMenuEntry(port, caption, p.Name == conn.PortName);
                portNames << p.Name;
                // Remembers whether the current TCP name already came up in the port list, so that
                // it is not added a second time below.
                tcpNameListed = tcpNameListed || p.Name == tcpName;
            }
        }
        const QString customName = host.customPortName();
        if (!customName.isEmpty()) {
            addQuickMenuEntry(port, customName);
            portNames << customName;
        }
        addQuickMenuEntry(port, QStringLiteral("Custom..."));
        port->addSeparator();
        if (!tcpName.isEmpty() && !tcpNameListed) {
            addQuickMenuEntry(port, tcpName, true);
            portNames << tcpName;
        }
        addQuickMenuEntry(port, QStringLiteral("TCP Connection..."));
        port->addSeparator();
        addQuickMenuEntry(port, QStringLiteral("NULL Device"));
        if (!autoRefresh) {
            port->addSeparator();
            addQuickMenuEntry(port, QStringLiteral("Re-scan Serial Ports"));
        }
        root.addSeparator();
        root.addMenu(port);
    }

    if (state.baudRate) {
        auto* rates = new QMenu(QStringLiteral("Baudrates"), &root);
        // The plain number is the whole caption, and the dispatch parses it back: "115200" becomes
        // 115200.
        for (int rate : host.baudRates())
            addQuickMenuEntry(rates, QString::number(rate), rate == conn.BaudRate);
        root.addSeparator();
        root.addMenu(rates);
    }

    // The menu runs a nested event loop: the window, and these commands with it, may be gone
    // when it returns.
    QPointer<QWidget> window(host.commandsWidget());
    QAction* chosen = seams().prompter().popupMenu(root, position);
    // This check has to come before any use of host, conn or a member, since they may have gone
    // with the window. Only locals are touched until then.
    if (!window)
        return false;
    if (!chosen)
        return true;
    const QString caption = chosen->text();

    if (quickMenuCaptionIs(caption, "Connect")) {
        host.connectPort();
    } else if (quickMenuCaptionIs(caption, "Disconnect")) {
        host.disconnectPort();
    } else if (quickMenuCaptionIs(caption, "Stop")) {
        host.stopCapture();
    } else if (quickMenuCaptionIs(caption, "Pause")) {
        host.pauseCapture();
    } else if (quickMenuCaptionIs(caption, "Resume")) {
        host.resumeCapture();
    } else if (quickMenuCaptionIs(caption, "Open capture file location")) {
        const QString file = host.captureFileName();
        if (!file.isEmpty())
            Globals::Reveal(file);
    } else if (quickMenuCaptionIs(caption, "Abort current Macro")) {
        host.abortMacro();
    } else if (quickMenuCaptionIs(caption, "Re-scan Serial Ports")) {
        if (m_prefs)
            PortLookup::rescan();
    } else if (quickMenuCaptionIs(caption, "Custom...")) {
        if (!host.askCustomPort())
            return false;
        // Taken by reference so that an empty custom name can be filled in from the current port
        // name. A custom name that is set goes the other way, into the connection settings.
        QString& customName = host.customPortName();
        if (customName.isEmpty())
            customName = conn.PortName;
        else
            conn.PortName = customName;
        host.useSerialPort();
        host.setChanged(true);
        host.applyPortOptions();
    } else if (quickMenuCaptionIs(caption, "TCP Connection...")) {
        host.useTcpConnection();
        host.askTcpConfiguration();
    } else if (quickMenuCaptionIs(caption, "NULL Device")) {
        conn.PortName = PortName::null();
        host.usePortName(conn.PortName);
        host.setChanged(true);
    } else if (quickMenuCaptionIs(caption, "Port") || quickMenuCaptionIs(caption, "Baudrates")) {
        // submenu titles: nothing
    } else {
        // Cuts the description off a port caption: "COM3 (USB Serial)" becomes "COM3", which is
        // the form kept in portNames.
        const QString name = caption.section(QLatin1Char(' '), 0, 0);
        bool listed = false;
        for (const QString& p : portNames)
            listed = listed || p.compare(name, Qt::CaseInsensitive) == 0;
        // Port names are tried before numbers, so an offered port whose name is made of digits is
        // taken as a port and not as a baud rate.
        if (listed) {
            conn.PortName = name;
            host.useSerialPort();
            host.setChanged(true);
            host.applyPortOptions();
        } else if (const double rate = quickMenuLeadingNumber(caption); rate > 0) {
            conn.BaudRate = int(rate);
            host.setChanged(true);
            host.applyPortOptions();
        }
    }
    return false;
}
