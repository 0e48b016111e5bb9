// WinTermOptions: the OptionsTerminal of a real terminal window. It forwards to the window's
// own fields and methods and holds the window weakly, so it never outlives it in use.
#pragma once

#include "dialogs/connoptions/OptionsTerminal.h"

#include <QPointer>

class winTerm;

class WinTermOptions final : public OptionsTerminal {
public:
    explicit WinTermOptions(winTerm* terminal);

    ConnectionState& connection() override;
    TransmitState& transmit() override;
    ReceiveState& receive() override;
    ViewState& view() override;
    CaptureState& capture() override;
    WindowState& window() override;

    QWidget* widget() override;
    QString WindowTitle() override;
    QStringList terminalNames() override;
    void Changed(bool changed) override;

    bool ShowToolbar() override;
    void ShowToolbar(bool show) override;
    int RefreshInterval() override;
    void RefreshInterval(int ms) override;
    void PauseDisplay(bool pause) override;

    void GetBaudRates() override;
    bool resizeReceiveBuffer(qint64 size) override;
    qint64 receiveBufferSize() override;
    void SetTerminalMode(int mode) override;
    void setConnectionType(int type) override;
    void SetPortOptions() override;
    void SetStatusLabels() override;
    void ApplyFontSettings() override;
    void InitializeToolbar() override;
    QList<BetterToolbarButton*> toolbarItems() override;
    void HideInvisibleCanvas() override;

private:
    QPointer<winTerm> m_term;
};
