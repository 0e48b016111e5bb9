// The application's serial port list read from a "ports.ini" that names one device, in a
// temporary folder the caller keeps.
#pragma once

#include <QString>

class QTemporaryDir;

bool listOnlyPort(const QTemporaryDir& lists, const QString& device);
