// winCustomPort: the "Custom Serial Port" dialog, which asks for the name of a serial port
// the port list does not offer. It opens on the opener's CustomPortName (a connection options
// dialog's or a terminal window's) and writes it back: the trimmed text on OK, "" on Cancel.
// Nothing is checked; an empty name means none was given. Any other opener gets nothing.
//
//   auto* d = new winCustomPort(terminal);
//   terminal->ShowLocalModalWindow(d, true);   // then read terminal->CustomPortName
#pragma once

#include "dialogs/SettingsSubDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class winCustomPort final : public SettingsSubDialog {
    Q_OBJECT
public:
    explicit winCustomPort(QWidget* opener);

    // The name written on OK, "" on Cancel; "" until then.
    QString Result;

    QLabel* labPort() const;
    QLineEdit* txtPort() const;
    QPushButton* btnCancel() const;
    QPushButton* btnOK() const;

private:
    void Event_Open();
    void btnOK_Action();
    void btnCancel_Action();
    void store(const QString& name);
};
