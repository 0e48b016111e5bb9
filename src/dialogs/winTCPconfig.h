// winTCPconfig: the "TCP Configuration" dialog. The user picks Client or Server, a host and
// a port; OK turns them into the TCP port name the connection layer reads ("TCP:" + host +
// ":" + port, or "TCPSERVER:" + port) and writes it into the opener: a connection options
// dialog's TCPconfigStr ("" when the name is refused, and on Cancel) or a terminal window's
// PortName (left as it was on Cancel or a refused name). It opens on the opener's current
// TCP name, or on Client, "127.0.0.1" and 1025. Any other opener gets nothing written.
//
//   auto* d = new winTCPconfig(terminal);      // titled with the terminal's name
//   terminal->ShowLocalModalWindow(d, true);
#pragma once

#include "dialogs/SettingsSubDialog.h"

class NumberField;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class winTCPconfig final : public SettingsSubDialog {
    Q_OBJECT
public:
    explicit winTCPconfig(QWidget* opener);

    // The name written on OK ("" when refused), "" on Cancel; "" until then.
    QString Result;

    QLabel* labIP1() const;
    QRadioButton* rbType(int index) const;
    QLabel* labIP() const;
    QLineEdit* txtIP() const;
    QLabel* labPort() const;
    NumberField* txtPort() const;
    QPushButton* btnCancel() const;
    QPushButton* btnOK() const;

private:
    void Event_Open();
    void rbType_Action(QWidget* sender);
    void btnOK_Action();
    void btnCancel_Action();
};
