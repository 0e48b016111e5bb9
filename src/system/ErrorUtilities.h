// ErrorUtilities: the short texts users see for the error codes that connections report.
// Each lookup is by exact code; a code outside its table gives the table's prefix followed by
// the code in decimal ("Network Error 109", "Error 1", "OT Error -3157"), so the text is
// never empty. GetSocketError serves TCP connections and the HTTP server, GetSerialError
// serial ports (-99999 is a window without a connection), GetOTError the result codes of the
// old transport interface.
#pragma once

#include <QString>

namespace ErrorUtilities {
QString GetSocketError(qint64 code);
QString GetSerialError(qint64 code);
QString GetOTError(qint64 code);
}
