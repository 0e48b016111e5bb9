// The custom baud rate (winBaudRate) and custom font size (winFontSize) dialogs: twins that
// ask the connection options dialog's user for one whole number in a NumberField. They
// differ only in their layout, the field's limits and where the opener keeps the result.
// OK hands back the field's whole number (SubDialogRules::customValue), Cancel -1; a dialog
// closed otherwise keeps -1. The opener reads Result once its modal call has returned.
//
//   auto* d = new winBaudRate(options, 9600);
//   options->ShowLocalModalWindow(d, true);
//   int rate = d ? d->Result : -1;
#pragma once

#include "dialogs/SettingsSubDialog.h"

class NumberField;
class QLabel;
class QPushButton;

class CustomValueDialog : public SettingsSubDialog {
    Q_OBJECT
public:
    int Result = -1;

    QPushButton* btnOK() const;
    QPushButton* btnCancel() const;

protected:
    CustomValueDialog(WinConnOptions* opener, const DialogDesign& design, const char* fieldName, int value);

    NumberField* valueField() const { return m_field; }

private:
    void btnOK_Action();
    void btnCancel_Action();
    void Event_Open();

    NumberField* m_field = nullptr;
};

class winBaudRate final : public CustomValueDialog {
    Q_OBJECT
public:
    winBaudRate(WinConnOptions* opener, int value);

    QLabel* labBaudRate() const;
    NumberField* txtBaudRate() const;
};

class winFontSize final : public CustomValueDialog {
    Q_OBJECT
public:
    winFontSize(WinConnOptions* opener, int value);

    QLabel* labFontSize() const;
    NumberField* txtFontSize() const;
};
