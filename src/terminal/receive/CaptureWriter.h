// Capture writer: what one block of received or sent data adds to a capture file, in the
// formats Raw (0), Hex (1) and Plain (2), with optional time stamps, direction label lines
// and the hold-back of incomplete pieces until a termination string arrives. It only
// builds the bytes; the window writes them to the file in one call, so a failed write is
// seen at once and nothing is half-buffered.
//
//   CaptureOptions o{.format = CaptureWriter::Hex, .formatHexData = true};
//   CaptureProgress p;   // kept by the window from the start of a capture to its stop
//   QByteArray out = CaptureWriter::format(chunk, "Received 4 Bytes:", false, o, p, stamp, plainFilter);
//
// Lines end in CR LF. An empty termination string means no hold-back; held-back text
// longer than maxHeld is written as a piece of its own.
#pragma once

#include "terminal/receive/CaptureLabel.h"
#include "terminal/receive/CaptureOptions.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace CaptureWriter {

enum Format { Raw = 0, Hex = 1, Plain = 2 };

inline const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The bytes to append for one call of the capture. stamp: the time-stamp text of this call
// (used only with options.timeStamp). plain: the special-character filter of the Plain format.
QByteArray format(const QByteArray& data, const QString& label, bool immediate, const CaptureOptions& options,
                  CaptureProgress& progress, const QByteArray& stamp,
                  const std::function<QByteArray(const QByteArray&)>& plain);

// The line StopCapture writes for text still held back: stamp, TAB, the text, CR LF.
QByteArray remainderLine(const QByteArray& stamp, const QByteArray& remainder);

} // namespace CaptureWriter
