// Saving text from the views: the caller prepares the text (a selection, the receive
// buffer, hex text, chart data); SaveText asks for a file, remembers its folder and appends
// the text to it. Only a regular file (new or existing) is written, opened without
// blocking, and a failure is reported instead of passing silently.
#include "terminal/window/winTerm.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/FileTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends data to a regular file (created when missing); false on any failure.
bool saveAppend(const QString& path, const QByteArray& data)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0'))
        return false;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile file;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
              && file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
              && file.write(data) == data.size();
    file.close();
    ok = ::close(fd) == 0 && ok;
    return ok;
}

} // namespace

void winTerm::SaveText(const QByteArray& data)
{
    const AppPrefs* app = AppPrefs::current();
    Prompter::FileRequest r;
    r.title = QStringLiteral("Capture to Text File");
    r.directory = !LastSaveFolder.isEmpty() ? LastSaveFolder : app ? app->LastSaveFolder : QString();
    r.suggestedName = QStringLiteral("Quillmar Data (%1).txt").arg(WindowTitle());
    r.filter = fileDialogFilter({TextTypes::TextPlainSave(), TextTypes::SpecialAny()});
    r.parent = this;
    QPointer<winTerm> self(this);
    const QString chosen = seams().prompter().saveFile(r);
    if (!self || chosen.isEmpty())
        return;
    LastSaveFolder = QFileInfo(chosen).absolutePath();
    if (AppPrefs* context = AppPrefs::current())
        context->LastSaveFolder = LastSaveFolder;
    if (!saveAppend(chosen, data) && !ScriptIsRunning) {
        if (AppServices* context = AppServices::current())
            context->ErrorMessage(QStringLiteral("Capture to Text File (%1)").arg(WindowTitle()),
                                  QStringLiteral("An error occured."),
                                  QStringLiteral("The data could not be written to %1.").arg(chosen), nullptr, false, 3);
    }
}
