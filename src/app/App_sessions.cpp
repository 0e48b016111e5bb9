// Sessions: saving the open terminals as a session file, opening one, and showing where
// the current one lies. Each save and load uses a store of its own.
#include "app/App.h"

#include "files/FileError.h"
#include "ui/Globals.h"
#include "ui/MyMessageDialog.h"
#include "app/TerminalLink.h"
#include "prefs/SessionStore.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WindowRegistry.h"

#include <QFileInfo>

// Writes the open terminals' titles and document paths to a session file, and opens such a file
// again. Saving goes in stages: terminals without a document are offered a save dialog, those that
// have one are gathered in a fresh store, a target is settled, and SessionDocument follows once
// the write succeeds. The dialogs in between let windows come and go, so the list of terminals is
// read again after them.
bool App::DoSaveSession(bool saveAs)
{
    const QString suggested = SessionDocument.isEmpty() ? QStringLiteral("CurrentSession")
                                                         : QFileInfo(SessionDocument).fileName();
    // Guarded pointers, because a window can close while the question or another terminal's save
    // dialog is on screen; each is tested again before use.
    QList<TerminalPointer> unsaved;
    for (TerminalControl* w : TerminalControl::openTerminals())
        if (TerminalLink::Document(w).isEmpty())
            unsaved << w;
    if (!unsaved.isEmpty()) {
        MyMessageDialog d;
        d.Icon = Prompter::Icon::Caution;
        d.Title = QStringLiteral("Quillmar - Warning");
        d.Message = QStringLiteral("At least one of the currently open terminals has has never been saved.");
        d.Explanation = QStringLiteral("All terminals must have saved settings in order to be included in a saved session.\n"
                                       "Press \"Continue\" to open save dialogs for terminals that have never been saved.");
        d.ActionButton.Caption = QStringLiteral("Continue...");
        d.CancelButton.Visible = true;
        // Any other answer does not stop the save: the terminals without a document are just left
        // out below.
        if (d.ShowModal() == &d.ActionButton)
            for (const TerminalPointer& w : std::as_const(unsaved))
                if (w)
                    TerminalLink::SaveSettings(w, w->widget()->windowTitle(), true, false);
    }

    const std::shared_ptr<SessionStore> store = NewSessionStore();
    // Asks for the documents anew, since the dialogs above may have added some. With three
    // terminals open, one of them still unsaved, the store gets two entries.
    for (TerminalControl* w : TerminalControl::openTerminals())
        if (!TerminalLink::Document(w).isEmpty())
            store->AddSession(w->widget()->windowTitle(), TerminalLink::Document(w));
    // Checked before the file dialog, so nobody is asked to name a session that would hold
    // nothing.
    if (store->Count() == 0) {
        ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Session cannot be saved"),
                     QStringLiteral("There are no Quillmar windows with saved settings"), nullptr, false, 3);
        return false;
    }

    // The chosen file becomes the session's only once it is written: a refused or failed
    // save leaves the current one, so the next Save Session does not aim there again.
    QString target = SessionDocument;
    // A plain save of a session that already has a file skips the dialog and writes over that
    // file.
    if (SessionDocument.isEmpty() || saveAs) {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Save Quillmar Session");
        r.prompt = QStringLiteral("Select a filename and destination for the Quillmar session");
        r.suggestedName = suggested;
        r.directory = SessionDocument.isEmpty() ? QString() : QFileInfo(SessionDocument).absolutePath();
        r.filter = QStringLiteral("Quillmar Session (*.QuillmarSession)");
        r.parent = commandWindow();
        const QString file = seams().prompter().saveFile(r);
        // Cancelling counts as not saved and leaves SessionDocument as it was.
        if (file.isEmpty())
            return false;
        target = file;
    }

    QString error;
    int errorNumber = 0;
    if (store->SaveSession(target, &error, &errorNumber)) {
        SessionDocument = target;
        return true;
    }
    // A failed write is a failure for automation as well; it is only not shown then.
    if (!ScriptIsRunning) {
        ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error writing session file."),
                     QFileInfo(target).absoluteFilePath() + QStringLiteral(" could not be written.")
                         + fileErrorSuffix(errorNumber, error),
                     nullptr, false, 3);
    }
    return false;
}

void App::DoLoadSession()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Open Quillmar Session");
    r.prompt = QStringLiteral("Select a file");
    r.directory = LastSettingsFolder;
    r.filter = QStringLiteral("Quillmar Session (*.QuillmarSession)");
    r.parent = commandWindow();
    const QString file = seams().prompter().openFile(r);
    if (file.isEmpty())
        return;
    // DoOpen starts from this same folder, so a session picked here also moves where the settings
    // dialog opens next. A cancelled dialog has returned by now and changes nothing.
    LastSettingsFolder = QFileInfo(file).absolutePath();
    LoadSession(file);
}

void App::LoadSession(const QString& file)
{
    if (file.isEmpty())
        return;
    SessionDocument = file;
    // A store made for this one load, so the error log read below holds nothing from an earlier
    // one.
    const std::shared_ptr<SessionStore> store = NewSessionStore();
    QString why;
    if (!store->LoadSession(file, &why)) {
        Globals::MsgBoxNew(QStringLiteral("The session could not be loaded.\n\n")
                               + withReasonLine(QFileInfo(file).absoluteFilePath(), why),
                           48, QStringLiteral("Quillmar - Warning"));
        return;
    }
    // A load can succeed as a whole and still have logged errors; these are shown afterwards,
    // apart from the outright failure above, which returns with its reason.
    if (!store->errorLog().isEmpty())
        Globals::MsgBoxNew(QStringLiteral("There were errors loading the session.\n\n") + store->errorLog(), 48,
                           QStringLiteral("Quillmar - Warning"));
}
