// CaptureTriggers: finds the capture's start and stop trigger texts in the data handed to
// the capture writer, wherever the reads split them. Before a capture runs it keeps the
// last (trigger length - 1) bytes it searched, so a start trigger begun in one call and
// ended in the next is found. While a capture runs it holds back the end of the data that
// could be the beginning of the stop trigger: the next call either completes the trigger
// (the held bytes are dropped with it) or gives them back in front of its own data.
//
//   qsizetype from = triggers.findStart("GO", chunk);   // -1: not there
//   CaptureTriggers::StopCut cut = triggers.cutAtStop("END", chunk);
//   write(cut.write); if (cut.found) stop();
//
// Comparisons are byte for byte. An empty trigger finds nothing and holds nothing back.
#pragma once

#include <QByteArray>

class CaptureTriggers {
public:
    struct StopCut {
        QByteArray write;    // what may go to the file now, held bytes first
        bool found = false;  // the stop trigger ended here; what followed it is dropped
    };

    // While no capture runs: the offset in data just past the start trigger, or -1.
    qsizetype findStart(const QByteArray& trigger, const QByteArray& data);
    // While a capture runs.
    StopCut cutAtStop(const QByteArray& trigger, const QByteArray& data);
    // The bytes held back as a possible start of the stop trigger, given up (the capture
    // stops or closes its file).
    QByteArray takeHeld();
    const QByteArray& held() const { return m_held; }
    // Forgets everything seen: a capture started or stopped.
    void reset();

private:
    QByteArray m_seen;  // the end of what the start search saw last
    QByteArray m_held;
};
