// winCaptureFilename: the "Autocapture Filename" dialog the automatic capture start shows
// before it creates a new capture file, when the terminal asks for a name. It opens on the
// terminal's CustomCaptureName (the generated name) and OK writes the text back exactly as
// typed: no trimming, nothing expanded, no extension added. There is no Cancel: Escape does
// nothing, and OK is the only way out.
//
//   terminal->CustomCaptureName = generatedName;
//   auto* d = new winCaptureFilename(terminal);
//   terminal->showOverTerminal(d, true);   // then read terminal->CustomCaptureName
#pragma once

#include "dialogs/SettingsSubDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class winCaptureFilename final : public SettingsSubDialog {
    Q_OBJECT
public:
    explicit winCaptureFilename(QWidget* opener);

    QLabel* labFilename() const;
    QLineEdit* txtFilename() const;
    QPushButton* btnOK() const;

protected:
    void cancelRequested() override {}

private:
    void Event_Open();
    void btnOK_Action();
};
