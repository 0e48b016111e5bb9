// The status bar's quick menu: connect or disconnect, the running capture, aborting a
// macro, the port (serial ports, a custom name, TCP, NULL) and the baud rate. Built from the
// window's state at each call; a choice is recognised by its caption.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "connection/PortLookup.h"
#include "connection/TCPconfig.h"
#include "dialogs/TerminalSubDialogs.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "system/PortObject.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"

#include <QMenu>
#include <QPointer>

namespace {

QAction* addQuickMenuEntry(QMenu* menu, const QString& caption, bool checked = false)
{
    QAction* a = menu->addAction(caption);
    if (checked) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

bool quickMenuCaptionIs(const QString& caption, const char* text)
{
    return caption.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// The leading number of a caption ("115200" -> 115200, "abc" -> 0).
double quickMenuLeadingNumber(const QString& caption)
{
    // A point counts only after the first digit, and text that starts with anything but a digit
    // leaves an empty string, which converts to 0.
    qsizetype end = 0;
    const QString t = caption.trimmed();
    while (end < t.size() && (t.at(end).isDigit() || (t.at(end) == QLatin1Char('.') && end > 0)))
        ++end;
    return t.left(end).toDouble();
}

}  // namespace

// Returns true only when the menu is closed without a choice; a handled choice, a missing port and
// a destroyed window all give false. Entries carry no handlers: the chosen caption is compared
// further down, so a caption changed where it is added must be changed there too.
bool winTerm::ShowQuickMenu(const QPoint& position)
{
    if (!tPort())
        return false;
    const AppPrefs* app = AppPrefs::current();
    const int type = tPort()->ConnectionType();

    QMenu root(this);
    // Bare names of the ports offered, gathered as the entries are made, so that a chosen caption
    // can later be told apart from a baud rate.
    QStringList portNames;
    addQuickMenuEntry(&root, PortOpen ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));

    // The capture entries appear only while a capture stream exists, and CaptureEnabled decides
    // whether Pause or Resume is offered.
    if (CaptureStream) {
        root.addSeparator();
        QMenu* capture = root.addMenu(QStringLiteral("Capture"));
        addQuickMenuEntry(capture, CaptureEnabled ? QStringLiteral("Pause") : QStringLiteral("Resume"));
        addQuickMenuEntry(capture, QStringLiteral("Stop"));
        addQuickMenuEntry(capture, QStringLiteral("Open capture file location"));
    }

    if (txMacroThread() && txMacroThread()->isRunning()) {
        root.addSeparator();
        addQuickMenuEntry(&root, QStringLiteral("Abort current Macro"));
    }

    // The port can be picked only while it is closed; the baud rates further down are offered for
    // an open serial port as well.
    if (!PortOpen) {
        // With auto-refresh the ports are scanned each time the menu is built while disconnected;
        // otherwise the menu offers a manual re-scan entry.
        const bool autoRefresh = app && app->Pref_AutoRefreshSerialPorts;
        if (app && autoRefresh)
            PortLookup::rescan();
        // Empty unless the current port name parses as a TCP configuration. The loop below notes
        // whether the port list already holds it, so that it is not added a second time.
        const QString tcpName = parseTCPconfig(settings().PortName) ? settings().PortName : QString();
        // Made a child of root, as the baud rate menu is, so both go when root leaves scope;
        // adding a menu to another does not pass on its ownership.
        auto* port = new QMenu(QStringLiteral("Port"), &root);
        bool tcpNameListed = false;
        if (app) {
            for (const PortObject& p : PortLookup::ports()) {
                const QString caption =
                    p.Description().isEmpty() ? p.Name : p.Name + QStringLiteral(" (") + p.Description() + QLatin1Char(')');
                addQuickMenuEntry(port, caption, p.Name == settings().PortName);
                portNames << p.Name;
                tcpNameListed = tcpNameListed || p.Name == tcpName;
            }
        }
        if (!CustomPortName.isEmpty()) {
            addQuickMenuEntry(port, CustomPortName);
            portNames << CustomPortName;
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

    if (type == DataConnection::Serial) {
        auto* rates = new QMenu(QStringLiteral("Baudrates"), &root);
        for (int rate : BaudRates)
            addQuickMenuEntry(rates, QString::number(rate), rate == settings().BaudRate);
        root.addSeparator();
        root.addMenu(rates);
    }

    // The menu runs a nested event loop: the window may be gone when it returns.
    QPointer<winTerm> self(this);
    QAction* chosen = seams().prompter().popupMenu(root, position);
    if (!self)
        return false;
    if (!chosen)
        return true;
    const QString caption = chosen->text();

    if (quickMenuCaptionIs(caption, "Connect")) {
        DoConnect();
    } else if (quickMenuCaptionIs(caption, "Disconnect")) {
        DoDisconnect();
    } else if (quickMenuCaptionIs(caption, "Stop")) {
        StopCapture();
    } else if (quickMenuCaptionIs(caption, "Pause")) {
        PauseCapture();
    } else if (quickMenuCaptionIs(caption, "Resume")) {
        ResumeCapture();
    } else if (quickMenuCaptionIs(caption, "Open capture file location")) {
        if (!CaptureFile.isEmpty())
            Globals::Reveal(CaptureFile);
    } else if (quickMenuCaptionIs(caption, "Abort current Macro")) {
        AbortMacro();
    } else if (quickMenuCaptionIs(caption, "Re-scan Serial Ports")) {
        if (app)
            PortLookup::rescan();
    } else if (quickMenuCaptionIs(caption, "Custom...")) {
        // The window can be destroyed or begin closing while this dialog runs, so both are checked
        // before any setting is touched.
        if (!TerminalSubDialogs::customPort(*this) || !self || isClosing)
            return false;
        // An empty custom name is filled from the current port name; otherwise the custom name
        // becomes the port in use.
        if (CustomPortName.isEmpty())
            CustomPortName = settings().PortName;
        else
            settings().PortName = CustomPortName;
        tPort()->setConnectionType(DataConnection::Serial);
        Changed(true);
        SetPortOptions();
    } else if (quickMenuCaptionIs(caption, "TCP Connection...")) {
        tPort()->setConnectionType(DataConnection::TCP);
        TerminalSubDialogs::tcpConfiguration(*this);
    } else if (quickMenuCaptionIs(caption, "NULL Device")) {
        settings().PortName = QStringLiteral("NULL");
        tPort()->setConnectionType(DataConnection::NULLdevice);
        Changed(true);
    } else if (quickMenuCaptionIs(caption, "Port") || quickMenuCaptionIs(caption, "Baudrates")) {
        // submenu titles: nothing
    } else {
        // Port captions may carry a description after the name, as in "ttyS0 (Serial port)"; the
        // text up to the first space gives "ttyS0" to look up in portNames.
        const QString name = caption.section(QLatin1Char(' '), 0, 0);
        bool listed = false;
        for (const QString& p : portNames)
            listed = listed || p.compare(name, Qt::CaseInsensitive) == 0;
        // Names are tried before numbers, so a listed port whose name begins with a digit is not
        // read as a baud rate. "115200", if no port has that name, sets the rate to 115200; a
        // caption with no leading number changes nothing.
        if (listed) {
            settings().PortName = name;
            tPort()->setConnectionType(DataConnection::Serial);
            Changed(true);
            SetPortOptions();
        } else if (const double rate = quickMenuLeadingNumber(caption); rate > 0) {
            settings().BaudRate = int(rate);
            Changed(true);
            SetPortOptions();
        }
    }
    return false;
}
