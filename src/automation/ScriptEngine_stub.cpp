// Placeholder bodies of the file-transfer commands, which need the transfer task.
#include "automation/ScriptEngine.h"
#include "terminal/window/Placeholder.h"

QM_PENDING bool ScriptEngine::SendFiles(qint64, const QStringList&, qint64) { return false; }
QM_PENDING bool ScriptEngine::ReceiveFiles(qint64, const QString&, qint64) { return false; }
QM_PENDING qint64 ScriptEngine::FileTransferStatus(qint64) { return 0; }
