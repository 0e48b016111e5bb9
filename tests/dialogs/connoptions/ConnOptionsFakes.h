// Test doubles of the connection options dialog's two seams: a terminal that holds the
// settings (and the run state the dialog binds) and records the operations the dialog calls, and sub-dialogs that answer
// from a queue (and may act while they are "open", as a person or the program could).
#pragma once

#include "connection/DataConnection.h"
#include "connection/transport/Transport.h"
#include "dialogs/connoptions/OptionsSubDialogs.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "terminal/settings/TerminalSettings.h"
#include "terminal/connection/ConnectionState.h"
#include "terminal/transmit/TransmitState.h"
#include "terminal/views/ViewState.h"
#include "terminal/window/WindowState.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

// The fake is both the interface the dialog talks to and the state behind it: most overrides just
// read or write an inherited field, so a test can set a field and see what the dialog does with
// it. Operations with an outside effect are written to calls instead, as text with their argument,
// which lets tests check their order too.
class FakeOptionsTerminal final : public OptionsTerminal,
                                  public TerminalSettings,
                                  public ConnectionState,
                                  public TransmitState,
                                  public ViewState,
                                  public WindowState {
public:
    FakeOptionsTerminal()
    {
        BaudRates = {300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400, 57600, 115200,
                     230400};
        // Keeps the list without any custom rate; GetBaudRates rebuilds from it.
        appRates = BaudRates;
        PlainTextEncoding = QStringLiteral("SystemDefault");
        TXPacketSize = 1024;
    }

    // Owned here, while widget() hands out a plain pointer that is valid only as long as the fake
    // lives.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();  // the terminal's window
    QString title = QStringLiteral("Untitled_3 *");
    QStringList names;        // the open terminals, in window order
    QStringList calls;        // the operations called, in order
    QList<int> appRates;      // the application's rates
    bool showToolbar = false;
    int refresh = 100;
    qint64 bufferSize = 10000;
    bool resizeFails = false;
    QList<BetterToolbarButton*> items;  // what the toolbar holds

    // Returns the fake itself, so the caller sees later changes to the settings and not a
    // snapshot.
    const TerminalSettings& settings() override { return *this; }
    QWidget* widget() override { return host.get(); }
    QString windowName() override
    {
        // Works on a copy because remove() edits in place: "Untitled_3 *" becomes "Untitled_3" and
        // title keeps its star.
        QString t = title;
        return t.remove(QLatin1Char('*')).trimmed();
    }
    QStringList terminalNames() override { return names; }
    void setChanged(bool changed) override { calls << QStringLiteral("setChanged %1").arg(changed); }

    bool portOpen() override { return PortOpen; }
    QString customPortName() override { return CustomPortName; }
    QList<int> baudRates() override { return BaudRates; }
    void setCustomBaudrate(int rate) override { CustomBaudrate = rate; }
    void setOptionsDialog(QWidget* dialog) override { mWinConnOptions = dialog; }
    QWidget* optionsDialog() override { return mWinConnOptions; }
    void setBoundWindow(QWidget* window) override { CurrentModalWindow = window; }
    int lastOptionsPage() override { return LastPrefTab; }
    void setLastOptionsPage(int page) override { LastPrefTab = page; }
    bool expertMode() override { return ExpertMode; }
    void setExpertMode(bool on) override { ExpertMode = on; }
    QList<BetterToolbarButton*> ToolBarButtons;  // the window's toolbar catalogue
    QList<BetterToolbarButton*> toolbarButtons() override { return ToolBarButtons; }
    void setMacros(const QStringList& records) override { TxMacros = records; }

    void pauseDisplay(bool pause) override { calls << QStringLiteral("pauseDisplay %1").arg(pause); }
    // Starts again from appRates, so an earlier custom rate disappears. A positive rate not yet
    // listed is added and sorted in: 31250 lands between 28800 and 38400. Zero, a negative rate or
    // a duplicate adds nothing.
    void GetBaudRates() override
    {
        BaudRates = appRates;
        if (CustomBaudrate > 0 && !BaudRates.contains(CustomBaudrate)) {
            BaudRates << CustomBaudrate;
            std::sort(BaudRates.begin(), BaudRates.end());
        }
    }
    bool resizeReceiveBuffer(qint64 size) override
    {
        // Recorded before the failure check, so a refused attempt shows in calls too, while
        // bufferSize keeps its old value.
        calls << QStringLiteral("resize %1").arg(size);
        if (resizeFails)
            return false;
        bufferSize = size;
        return true;
    }
    qint64 receiveBufferSize() override { return bufferSize; }
    QList<BetterToolbarButton*> toolbarItems() override { return items; }
    void hideInvisibleCanvas() override { calls << QStringLiteral("hideInvisibleCanvas"); }

protected:
    // The cast limits the assignment to the TerminalSettings part; connection, transmit, view and
    // window state stay as they were.
    void replaceSettings(const TerminalSettings& edited) override { static_cast<TerminalSettings&>(*this) = edited; }
    void forgetLostPort() override { LostPort = false; }
    void ApplyFontSettings() override { calls << QStringLiteral("ApplyFontSettings"); }
    void setToolbarShown(bool show) override
    {
        // Keeps the state as well as the call, so tests can check either the end result or the
        // sequence.
        showToolbar = show;
        calls << QStringLiteral("ShowToolbar %1").arg(show);
    }
    void initializeToolbar() override { calls << QStringLiteral("initializeToolbar"); }
    void setRefreshInterval(int ms) override
    {
        refresh = ms;
        calls << QStringLiteral("RefreshInterval %1").arg(ms);
    }
    void showStatus() override { calls << QStringLiteral("showStatus"); }
    void SetTerminalMode(int mode) override { calls << QStringLiteral("SetTerminalMode %1").arg(mode); }
    // Besides recording the name, passes it to a real DataConnection, so that portHasBaudRate()
    // answers from the transport now in use.
    void usePortName(const QString& name) override
    {
        calls << QStringLiteral("usePortName ") + name;
        portConnection.usePortName(name);
    }
    bool portHasBaudRate() override { return portConnection.transport().hasBaudRate(); }

public:
    DataConnection portConnection;  // takes the transport the way a window's does
    void setPortOptions() override { calls << QStringLiteral("setPortOptions"); }
};

class FakeSubDialogs final : public OptionsSubDialogs {
public:
    // When the queue is empty, a modal call gets an invalid QVariant, which reads as 0 or as an
    // empty string.
    std::deque<QVariant> answers;  // one per modal call, in order
    QStringList calls;
    std::shared_ptr<KeywordFormatSet> lastRule;
    // Runs inside the next modal call, while the sub-dialog would be open.
    std::function<void(WinConnOptions&)> whileOpen;

    // The four modal calls share this pattern: record the value offered, then let open() supply
    // the answer, converted to the type the caller wants.
    int customBaudRate(WinConnOptions& opener, int rate) override
    {
        calls << QStringLiteral("baud %1").arg(rate);
        return open(opener).toInt();
    }
    int customFontSize(WinConnOptions& opener, int size) override
    {
        calls << QStringLiteral("fontsize %1").arg(size);
        return open(opener).toInt();
    }
    QString tcpConfiguration(WinConnOptions& opener, const QString& current) override
    {
        calls << QStringLiteral("tcp %1").arg(current);
        return open(opener).toString();
    }
    QString customPortName(WinConnOptions& opener, const QString& current) override
    {
        calls << QStringLiteral("port %1").arg(current);
        return open(opener).toString();
    }
    // Takes nothing from the queue. The rule is shared, not copied, so a test can edit it through
    // lastRule as the sub-dialog would.
    void editKeywordFormat(WinConnOptions&, const std::shared_ptr<KeywordFormatSet>& rule) override
    {
        calls << QStringLiteral("keyword");
        lastRule = rule;
    }
    void manageMacros(WinConnOptions&) override { calls << QStringLiteral("macros"); }

private:
    // Plays one modal call: first the callback, then the next answer, so a callback may still push
    // the answer for its own call.
    QVariant open(WinConnOptions& opener)
    {
        // The callback is cleared before it runs, so it fires once, and a modal call made from
        // inside it does not start it again.
        if (auto during = std::exchange(whileOpen, nullptr))
            during(opener);  // may close or destroy the opener: it is not touched afterwards
        if (answers.empty())
            return {};
        QVariant a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Installs a FakeSubDialogs for as long as it lives.
class FakeSubDialogsScope {
public:
    // Installing the fake returns the sub-dialogs in place before, which are held here until the
    // destructor puts them back. Nested scopes must therefore end in reverse order.
    FakeSubDialogsScope() : m_old(setOptionsSubDialogs(std::make_unique<FakeSubDialogs>()))
    {
        // The cast holds because the object installed just above is a FakeSubDialogs.
        fake = static_cast<FakeSubDialogs*>(&optionsSubDialogs());
    }
    ~FakeSubDialogsScope() { setOptionsSubDialogs(std::move(m_old)); }
    FakeSubDialogsScope(const FakeSubDialogsScope&) = delete;
    FakeSubDialogsScope& operator=(const FakeSubDialogsScope&) = delete;

    // Not owned: the fake is replaced when the scope ends, so this pointer must not be used after
    // that.
    FakeSubDialogs* fake = nullptr;

private:
    std::unique_ptr<OptionsSubDialogs> m_old;
};
