// AtomicFile: writes a whole file so that a failed or interrupted write leaves the previous
// file as it was (QSaveFile), and checks the bytes really reached the disk first: a write
// cut short (disk full, size limit) is otherwise committed as if it were whole.
#pragma once

#include <QByteArray>
#include <QString>

// Mode 0600 when privateFile, else the usual rights. On failure error gets the reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, bool privateFile, QString* error = nullptr);
