// winFileXferConfig: the "File Transfer" dialog in which the user picks the protocol before
// a terminal window sends ("SEND") or receives ("RECV") files. It writes straight into the
// terminal: FileXferAbort is set while it is open and cleared only by OK, which also stores
// the chosen FileXferMode (0 Raw .. 4 YMODEM; "Raw" is not offered for receiving). The OK
// caption names the next step: one file, several files (YMODEM) or the destination.
//
//   auto* d = new winFileXferConfig(terminal, "SEND");
//   terminal->ShowLocalModalWindow(d, true);
//   if (!terminal->FileXferAbort) send(terminal->FileXferMode);
#pragma once

#include "dialogs/SettingsSubDialog.h"

class QGroupBox;
class QPushButton;
class RadioGroup;

class winFileXferConfig final : public SettingsSubDialog {
    Q_OBJECT
public:
    winFileXferConfig(QWidget* terminal, const QString& task);

    const QString mTask;

    QGroupBox* grpProtocolOption() const;
    RadioGroup* rProtocol() const;
    QPushButton* btnCancel() const;
    QPushButton* btnOK() const;

    void UpdateButton();

private:
    void Event_Open();
    void btnOK_Action();
    void btnCancel_Action();
};
