// The update check as the program runs it: CheckUpdate reads the update and proxy
// preferences, starts an UpdateCheckSocket (system/UpdateCheckSocket.h) and shows its
// outcome in a message: a newer version online (with "Visit Website"), up to date, or newer
// than the online one. A check the user asked for that could not tell says so, with the
// reason; the one at start stays silent then. A check started while another runs replaces
// it; the replaced one reports nothing.
//
//   AboutModule::CheckUpdate(true);   // at start: only a newer version is told
#pragma once

#include "system/UpdateCheckSocket.h"

namespace AboutModule {

void CheckUpdate(bool reportNewOnly);
// The socket of the latest check, or none before the first.
UpdateCheckSocket* mUpdateCheckSocket();
// Shows the outcome of a check; "Visit Website" opens the product page for a final
// release and the pre-release page otherwise.
void ReportUpdate(const UpdateCheckSocket::Result& result);
// Tells that the check could not be made, and why.
void ReportFailure(const QString& reason);

} // namespace AboutModule
