// SendProgress: the progress record of one long transmission. The transmit task owns it and
// writes it; the send-progress window only reads it (every 100 ms) and closes itself once
// Done is set, so closing the window or the terminal in the middle of a send is safe.
// ProgVal runs from 0 to ProgMax (1000); ProgText is the status line ("Sending...  25%").
// The window's Cancel marks the record (Cancelled), which the send path reads where no
// transmission runs yet (a file being read).
//
// The send-progress window's module sets createSendProgressWindow; the transmit path calls
// it when a transmission longer than TXPacketSize starts. Without it no window is shown and
// the record is still kept.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

struct SendProgress {
    int ProgMax = 1000;
    int ProgVal = 0;
    QString ProgText;
    bool Done = false;
    bool Cancelled = false;
};

// Makes (does not show) the send-progress window of `term` over the record.
inline std::function<QWidget*(QWidget* term, std::shared_ptr<SendProgress> progress)> createSendProgressWindow;
