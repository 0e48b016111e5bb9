// The ways a user sends a file from a terminal window, driven through its menu, its Send
// Again and a drop on its plain view, with the questions answered by the scripted prompter.
//
//   SendWays::sendFile(w, "menu", path);    // Send File(s)... with the Raw protocol
//   SendWays::sendFile(w, "ymodem", path);  // the same with YMODEM
#pragma once

#include "TestSeams.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "controls/NewEditField.h"
#include "controls/RadioGroup.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/TransmitSettings.h"

#include <QDialog>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace SendWays {

// Answers the next protocol question (Send or Receive File(s)...) with the row of that caption.
inline void answerProtocol(const QString& caption)
{
    TestSeams::prompter()->answerModal([caption](QDialog& dialog) {
        auto* rows = dialog.findChild<RadioGroup*>(QStringLiteral("rProtocol"));
        for (int i = 0; rows && i < rows->count(); ++i)
            if (rows->rowText(i) == caption)
                rows->setSelectedIndex(i);
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return int(QDialog::Accepted);
    });
}

// "menu": Send File(s)... with the Raw protocol, the file chosen; "ymodem": the same with
// YMODEM; "send again": Send Again of that file as a text file; "drop": dropped on the plain
// view.
inline void sendFile(TerminalControl* w, const QString& way, const QString& path)
{
    if (way == "menu" || way == "ymodem") {
        const bool ymodem = way == "ymodem";
        answerProtocol(ymodem ? QStringLiteral("YMODEM") : QStringLiteral("Raw"));
        if (ymodem)
            TestSeams::prompter()->answerFiles({path});
        else
            TestSeams::prompter()->answerFile(path);
        TestTerminal::menuAction(w, "ConnectionSendFiles");
    } else if (way == "send again") {
        w->settings<TransmitSettings>().FileXferMode = 0;
        TestTerminal::fileTransfer(w)->state().files = {path};
        TestTerminal::menuAction(w, "ConnectionSendAgain");
    } else {
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(path)});
        TestWidgets::drop(TestTerminal::textField(w)->viewport(), &dropped);
    }
}

} // namespace SendWays
