// XferFiles: the file side of a received transfer and its log. Received files are written
// only as new regular files in the chosen place (never blocking on a FIFO or device); names
// that come from the peer are reduced to a plain name, and renaming never replaces an
// existing item. Files to send are read as files/SendFile.h tells.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace XferFiles {

// The XMODEM target: created or emptied, opened for reading and writing (unbuffered);
// null when it cannot be, or is not a regular file.
std::unique_ptr<QFile> createTarget(const QString& path);
// A new file in `folder` named `base`, or base + "_2", "_3", ... when taken; never an
// existing item, never through a link. Fills `name` with the name used.
std::unique_ptr<QFile> createNew(const QString& folder, const QString& base, QString* name);
// Renames within the file system; false when `to` exists (a dangling link included).
bool renameNoReplace(const QString& from, const QString& to);
// The name a file from the peer may take in the receive folder: the last part of the
// path it gave ("/" and "\" both separate); empty for "", "." and "..".
QString safeName(const QString& peerName);
// Writes `text` as a new file in `folder` named `name`, or name + "_2" ... "_99" before its
// extension when taken (a transfer's log); never over an existing item. The path written;
// empty when nothing was.
QString writeNewFile(const QString& folder, const QString& name, const QByteArray& text);

} // namespace XferFiles
