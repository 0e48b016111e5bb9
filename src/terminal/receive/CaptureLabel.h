// The direction label of a captured block, apart from the capture writer so that the
// receive pipeline, which only names its blocks, does not depend on how they are written.
#pragma once

#include <QString>

namespace CaptureWriter {

// The direction label of a block: "Received 1 Byte:", "Sent 12 Bytes:".
QString label(const QString& direction, qsizetype count);

} // namespace CaptureWriter
