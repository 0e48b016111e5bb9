// Receive time stamps: puts a time stamp and a separator in front of each line that starts
// in a chunk of received (or locally echoed) text and ends lines with CR LF. Lines are cut
// at CR LF, CR or LF, or, in termination mode, at a termination string, where the text
// after the last terminator is held back until the chunk that ends it. Two pieces of state
// carry from chunk to chunk: whether the next text starts a line, and the held text.
//
//   TimeStampOptions o{.separator = " --> ", .waitForEOL = true};
//   TimeStampState state;
//   ReceiveTimeStamps::stamp(chunk, o, state, /*bufferEmpty*/ false, "12:00:01");
//
// An empty termination string means no termination mode. Held text longer than
// maxHeld is let go as a line of its own, so a sender that never terminates cannot make
// the window hold back its data without bound.
#pragma once

#include <QByteArray>

struct TimeStampOptions {
    QByteArray separator;
    bool waitForEOL = false;
    bool waitForTermination = false;
    QByteArray termination = "\r\n";
    bool retainTermination = false;
    qsizetype maxHeld = 1 << 20;
};

struct TimeStampState {
    bool addStamp = false;
    QByteArray remainder;
};

namespace ReceiveTimeStamps {

// Rewrites data in place. bufferEmpty: the receive buffer holds nothing yet (the text
// then starts a line). Empty data changes nothing, held text included.
void stamp(QByteArray& data, const TimeStampOptions& options, TimeStampState& state, bool bufferEmpty,
           const QByteArray& stampText);

} // namespace ReceiveTimeStamps
