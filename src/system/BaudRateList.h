// The baud rates the port settings offer: the 16 standard rates plus the whole, positive
// numbers the user lists one a line in "baudrates.ini", sorted ascending. Repeats are kept (a
// rate listed again appears twice). The file is read afresh at every build, so edits apply to
// windows set up afterwards. App::GetBaudrates fills App::BaudRates from baudRateList().
#pragma once

#include "files/ListFile.h"

#include <QList>

QList<qint64> standardBaudRates();

// Lines that begin with no number, or whose whole part is not positive, are skipped.
QList<qint64> baudRateList(const ListFileLocations& locations);
