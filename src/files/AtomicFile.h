// AtomicFile: writes a whole file so that a failed or interrupted write leaves the previous
// file as it was (QSaveFile), and checks the bytes really reached the disk first: a write
// cut short (disk full, size limit) is otherwise committed as if it were whole.
//
// A path that names an existing folder, device, pipe or socket is refused: it is neither
// opened (a tty's open changes its lines, a pipe's waits for a reader) nor replaced by a file.
#pragma once

#include <QByteArray>
#include <QString>

// Mode 0600 when privateFile, else the usual rights. On failure error gets the reason and
// errorNumber the system's error code (0 when the system gave none, as for a path that is
// no regular file, whose reason says what it is: notRegularReason).
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool privateFile, QString* error = nullptr,
                         int* errorNumber = nullptr);
