// The Serial Port page: the port list with its custom, TCP and NULL rows and the re-scan,
// the port-information menu, the baud-rate list with its custom rate, the rules of the port
// and the rate, and the change handlers of the serial settings.
#include "dialogs/connoptions/WinConnOptions.h"

#include "controls/NewBevelButton.h"
#include "dialogs/connoptions/OptionsSubDialogs.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "prefs/AppPorts.h"
#include "system/PortObject.h"
#include "terminal/settings/TerminalSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// The system's port of that name, as the application's last scan has it.
const PortObject* connoptPort(const QString& name)
{
    AppPorts* app = AppPorts::current();
    if (!app || name.isEmpty())
        return nullptr;
    for (const PortObject& p : app->Ports())
        if (p.Name == name)
            return &p;
    return nullptr;
}

}  // namespace

// ---- the port list ----

void WinConnOptions::GetSerialPorts()
{
    GUISet = true;
    QList<std::pair<QString, QString>> ports;
    if (AppPorts* app = AppPorts::current())
        for (const PortObject& p : app->Ports())
            ports.append({p.Name, p.Description()});
    m_portRows = OptionsRules::portRows(ports, CustomPortName, TCPconfigStr);
    QStringList texts;
    for (const OptionsRules::PortRow& row : m_portRows)
        texts << row.text;
    QComboBox* popup = PopPort();
    setRows(popup, texts);
    // The row's port name is kept with it, so a name with blanks is stored whole.
    for (int i = 0; i < m_portRows.size(); ++i)
        popup->setItemData(i, m_portRows.at(i).portName);
    m_portShown = -1;
    AdjustPopMenuTextSize();
    GUISet = false;
}

void WinConnOptions::setPort()
{
    if (const int row = OptionsRules::portRowFor(m_portRows, mWinTerm().settings().PortName); row >= 0)
        PopPort()->setCurrentIndex(row);
    UpdatePortBevelButton();
}

bool WinConnOptions::getPort(TerminalSettings& s)
{
    // No row, or an action row left selected by code: the port stays as it is. (A new port
    // clears the window's lost-port state when the copy is assigned.)
    if (const std::optional<QString> name = OptionsRules::storedPortName(m_portRows, PopPort()->currentIndex()))
        s.PortName = *name;
    return true;
}

void WinConnOptions::AdjustPopMenuTextSize()
{
    QComboBox* popup = PopPort();
    const int limit = popup->width() - 40;
    const QFont system = QApplication::font();
    const int width = QFontMetrics(system).horizontalAdvance(popup->currentText());
    QFont font = system;
    if (width > limit)
        font.setPointSizeF(qMax(6.0, system.pointSizeF() * 0.85));
    popup->setFont(font);
}

void WinConnOptions::PopPort_Change(QWidget*)
{
    AdjustPopMenuTextSize();
    const int row = PopPort()->currentIndex();
    const bool action = portActionAt(row).has_value();
    if (!action)
        m_portShown = row;
    if (GUISet)
        return;
    UpdatePortBevelButton();
    // An action row acts only when chosen (bindActionRows); moving onto it changes nothing.
    if (action)
        return;
    PortSettingsChanged = true;
}

std::optional<OptionsRules::PortRow::Kind> WinConnOptions::portActionAt(int row) const
{
    if (row < 0 || row >= m_portRows.size())
        return std::nullopt;
    const OptionsRules::PortRow::Kind kind = m_portRows.at(row).kind;
    if (kind == OptionsRules::PortRow::TcpAction || kind == OptionsRules::PortRow::CustomAction)
        return kind;
    return std::nullopt;
}

void WinConnOptions::portActionFlow(OptionsRules::PortRow::Kind kind)
{
    if (isClosing)
        return;
    QPointer<WinConnOptions> self(this);
    // The sub-dialogs write their field as they close, "" when cancelled.
    const QString customBefore = CustomPortName, tcpBefore = TCPconfigStr;
    const bool tcp = kind == OptionsRules::PortRow::TcpAction;
    const QString chosen = tcp ? optionsSubDialogs().tcpConfiguration(*this, TCPconfigStr)
                               : optionsSubDialogs().customPortName(*this, CustomPortName);
    if (!self || isClosing)
        return;
    CustomPortName = customBefore;
    TCPconfigStr = tcpBefore;
    // Cancelled, or nothing usable entered: the list stays as it was, on the row it showed.
    int row = m_portShown;
    if (!chosen.isEmpty()) {
        (tcp ? TCPconfigStr : CustomPortName) = chosen;
        GetSerialPorts();
        row = OptionsRules::portRowFor(m_portRows, chosen);
    }
    GUISet = true;
    PopPort()->setCurrentIndex(row);
    GUISet = false;
    AdjustPopMenuTextSize();
    UpdatePortBevelButton();
    if (!chosen.isEmpty())
        PortSettingsChanged = true;
}

void WinConnOptions::btnRescan_Action(QWidget*)
{
    QWidget* const locked[] = {GroupSerialOptions(), GroupReceiveOptions(),  GroupCaptureText(),
                               GroupTransmitOptions(), GroupTerminalOptions(), GroupSpecialHandling(),
                               GroupSendString(),    GroupSendText(),        GroupMisc(),
                               btnCancel(),          btnRescan(),            btnOK()};
    for (QWidget* w : locked)
        w->setEnabled(false);
    repaint();
    // The selection comes back by the port's name, not by its row.
    const std::optional<QString> selected = OptionsRules::storedPortName(m_portRows, PopPort()->currentIndex());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (AppPorts* app = AppPorts::current())
        app->GetSerialPorts(false, false);
    GetSerialPorts();
    GUISet = true;
    PopPort()->setCurrentIndex(selected ? OptionsRules::portRowFor(m_portRows, *selected) : -1);
    GUISet = false;
    for (QWidget* w : locked)
        w->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// ---- the port-information menu ----

void WinConnOptions::UpdatePortBevelButton()
{
    const int k = PopPort()->currentIndex();
    AppPorts* app = AppPorts::current();
    if (k < 0 || !app || app->Ports().isEmpty())
        return;
    const OptionsRules::PortRow& row = m_portRows.at(k);
    const PortObject* port = row.kind == OptionsRules::PortRow::Port ? connoptPort(row.portName) : nullptr;
    fillPortInfoMenu(OptionsRules::portInfoRows(port));
}

void WinConnOptions::fillPortInfoMenu(const QStringList& rows)
{
    NewBevelButton* button = BevelPortInfo();
    auto* menu = new QMenu(button);
    for (const QString& text : rows)
        menu->addAction(text);
    QMenu* old = button->Menu();
    button->setMenu(menu);
    if (old)
        old->deleteLater();
}

void WinConnOptions::BevelPortInfo_MenuSelected(QWidget*, QAction* item)
{
    const int k = PopPort()->currentIndex();
    if (!item || k < 0 || k >= m_portRows.size() || m_portRows.at(k).kind != OptionsRules::PortRow::Port)
        return;
    const PortObject* port = connoptPort(m_portRows.at(k).portName);
    if (!port)
        return;
    if (const std::optional<qint64> speed = OptionsRules::portInfoSpeed(*port, item->text()))
        PopBaudrate()->setCurrentIndex(int(mWinTerm().baudRates().indexOf(int(*speed))));
}

// ---- baud rate, data format, flow control ----

void WinConnOptions::GetBaudRates()
{
    OptionsTerminal& t = mWinTerm();
    t.GetBaudRates();
    setRows(PopBaudrate(), OptionsRules::baudRows(t.baudRates()));
}

void WinConnOptions::setBaudRate()
{
    const int rate = mWinTerm().settings().BaudRate;
    PopBaudrate()->setCurrentIndex(int(mWinTerm().baudRates().indexOf(rate)));
    BaudRate = rate;
}

bool WinConnOptions::getBaudRate(TerminalSettings& s)
{
    const QList<int> rates = mWinTerm().baudRates();
    if (const int row = PopBaudrate()->currentIndex(); row >= 0 && row < rates.size())
        s.BaudRate = rates.at(row);
    return true;
}

void WinConnOptions::PopBaudrate_Change(QWidget*)
{
    QComboBox* popup = PopBaudrate();
    // A cleared selection (a rate the list does not hold) chooses nothing; "Custom..." acts
    // only when chosen (bindActionRows).
    if (popup->currentIndex() < 0 || popup->currentText() == OptionsRules::kCustomRow)
        return;
    BaudRate = OptionsRules::rowNumber(popup->currentText());
    if (!GUISet)
        PortSettingsChanged = true;
}

void WinConnOptions::customBaudRateFlow()
{
    if (isClosing)
        return;
    QPointer<WinConnOptions> self(this);
    const int rate = optionsSubDialogs().customBaudRate(*this, BaudRate);
    if (!self || isClosing)
        return;
    CustomBaudRate = rate;
    OptionsTerminal& t = mWinTerm();
    QComboBox* popup = PopBaudrate();
    if (CustomBaudRate >= 1) {
        t.setCustomBaudrate(CustomBaudRate);
        GetBaudRates();
        popup->setCurrentIndex(int(t.baudRates().indexOf(CustomBaudRate)));
    } else {
        popup->setCurrentIndex(int(t.baudRates().indexOf(BaudRate)));
    }
}

void WinConnOptions::PopDataBits_Change(QWidget*)
{
    if (!GUISet)
        PortSettingsChanged = true;
}

void WinConnOptions::chkFlowControl_Action(QWidget* sender)
{
    const int index = sender->property("index").toInt();
    const std::array<bool, 3> before{chkFlowControl(0)->isChecked(), chkFlowControl(1)->isChecked(),
                                     chkFlowControl(2)->isChecked()};
    const std::array<bool, 3> after = OptionsRules::flowControlAfter(before, index);
    for (int i = 0; i < 3; ++i)
        if (after[size_t(i)] != before[size_t(i)])
            chkFlowControl(i)->setChecked(after[size_t(i)]);
    if (!GUISet)
        PortSettingsChanged = true;
}
