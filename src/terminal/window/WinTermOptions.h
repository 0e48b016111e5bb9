// WinTermOptions: the OptionsTerminal of a real terminal window: the connection options
// dialog's view of the window's settings and of the parts it shows or applies (connection,
// receive buffer, views, commands, appearance, indicators). It holds the window weakly, so it
// never outlives it in use.
#pragma once

#include "dialogs/connoptions/OptionsTerminal.h"

#include <QPointer>

class winTerm;

class WinTermOptions final : public OptionsTerminal {
public:
    explicit WinTermOptions(winTerm* terminal);

    const TerminalSettings& settings() override;

    QWidget* widget() override;
    QString windowName() override;
    QStringList terminalNames() override;
    void setChanged(bool changed) override;

    bool portOpen() override;
    QString customPortName() override;
    QList<int> baudRates() override;
    void setCustomBaudrate(int rate) override;
    void setOptionsDialog(QWidget* dialog) override;
    QWidget* optionsDialog() override;
    void setBoundWindow(QWidget* window) override;
    int lastOptionsPage() override;
    void setLastOptionsPage(int page) override;
    bool expertMode() override;
    void setExpertMode(bool on) override;
    QList<BetterToolbarButton*> toolbarButtons() override;
    void setMacros(const QStringList& records) override;

    void GetBaudRates() override;
    bool resizeReceiveBuffer(qint64 size) override;
    qint64 receiveBufferSize() override;
    void pauseDisplay(bool pause) override;
    QList<BetterToolbarButton*> toolbarItems() override;
    void hideInvisibleCanvas() override;

protected:
    void replaceSettings(const TerminalSettings& edited) override;
    void forgetLostPort() override;
    void ApplyFontSettings() override;
    void setToolbarShown(bool show) override;
    void initializeToolbar() override;
    void setRefreshInterval(int ms) override;
    void showStatus() override;
    void SetTerminalMode(int mode) override;
    void usePortName(const QString& name) override;
    bool portHasBaudRate() override;
    void setPortOptions() override;

private:
    QPointer<winTerm> m_term;
};
