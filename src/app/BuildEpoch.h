// The build's date in seconds since 1970 (UTC): SOURCE_DATE_EPOCH, else the date of the
// commit the build was configured at, else the configure time. Its body is a source the
// build generates (cmake/BuildEpoch.cmake), the one file that changes with the date.
#pragma once

#include <QtGlobal>

qint64 buildEpochSeconds();
