// Terminal windows and documents: new windows, settings files opened from the command line,
// a later instance, the File menu, recent files, sessions and automation; the untouched
// start-up window; Close All.
#include "app/App.h"

#include "ui/Globals.h"
#include "ui/InputAnswers.h"
#include "ui/WindowNotices.h"
#include "ui/WindowRegistry.h"
#include "ui/MyMessageDialog.h"
#include "app/TerminalLink.h"
#include "automation/ScriptNotifier.h"
#include "connection/PortLookup.h"
#include "dialogs/TerminalSubDialogs.h"
#include "platform/X11Focus.h"
#include "system/IPC_Socket.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/control/TerminalWindowFactory.h"

#include <QFileInfo>
#include <QTimer>
#include <array>
#include <optional>
#include <utility>

namespace {

enum class DocumentKind { None, Settings, Session };

struct DocumentType {
    const char* name;
    const char* extension;
    DocumentKind kind;
};

constexpr std::array<DocumentType, 3> kDocumentTypes{{
    {"Quillmar Settings", "QuillmarSettings", DocumentKind::Settings},
    {"Connection Connection", "stc", DocumentKind::Settings},
    {"Quillmar Session", "QuillmarSession", DocumentKind::Session},
}};

DocumentKind kindOf(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix();
    for (const DocumentType& t : kDocumentTypes)
        if (suffix.compare(QLatin1String(t.extension), Qt::CaseInsensitive) == 0)
            return t.kind;
    return DocumentKind::None;
}

// Files are the same when their canonical paths are equal (letter case counts here).
QString identity(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

void App::Event_NewDocument()
{
    if (isLaterInstance()) {
        MyMessageDialog d;
        d.Title = QStringLiteral("Quillmar");
        d.Icon = Prompter::Icon::Caution;
        d.Message = QStringLiteral("Another instance of Quillmar is already running.");
        d.Explanation = QStringLiteral("Please create additional terminals from the other instance instead.");
        d.ActionButton.Caption = QStringLiteral("Close");
        d.ShowModal();
        m_handedOverFront = true;
        mIPCSocketSubclass->Write(QStringLiteral("?front?"));
        return;
    }
    if (!AppIsStarting) {
        NewTerminal();
        return;
    }
    TerminalControl* t = nullptr;
    if (!(restoreLastSessionAtStart() && loadLastSession()))
        t = NewTerminal();
    FirstInstance = t ? t->widget() : nullptr;
    AppIsStarting = false;
}

void App::Event_OpenDocument(const QString& file)
{
    if (file.isEmpty())
        return;
    switch (kindOf(file)) {
    case DocumentKind::Settings: LoadItem(file); break;
    case DocumentKind::Session: LoadSession(file); break;
    case DocumentKind::None: break;
    }
}

void App::LoadItem(const QString& file)
{
    if (file.isEmpty())
        return;
    if (isLaterInstance()) {
        if (m_handedOver.isEmpty()) {
            // The time the user asked for the file, for its window: the desktop's launch
            // time of this copy, else the server's time now.
            const quint32 asked = m_launchTime ? m_launchTime : X11Focus::serverTime();
            if (asked)
                mIPCSocketSubclass->Write(QStringLiteral("?time? %1").arg(asked));
        }
        m_handedOver << QFileInfo(file).absoluteFilePath();
        mIPCSocketSubclass->Write(QFileInfo(file).absoluteFilePath());
        qCInfo(lcApp) << "handed over" << file;
        return;
    }
    if (QFileInfo::exists(file)) {
        ReadFolderItem(file, false);
        return;
    }
    if (arguments().size() < 2)
        return;
    ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error opening settings file."),
                 QFileInfo(file).absoluteFilePath() + QStringLiteral(" does not exist."), nullptr, false, 3);
}

TerminalControl* App::ReadFolderItem(const QString& file, bool refresh)
{
    if (file.isEmpty())
        return nullptr;
    const QString id = identity(file);
    for (TerminalControl* t : TerminalControl::openTerminals()) {
        const QString doc = TerminalLink::Document(t);
        if (!doc.isEmpty() && identity(doc) == id) {
            // Asked by the user it comes to the front with the keyboard; asked by a script it
            // shows and flashes, and the keyboard stays where the user is typing.
            const bool asked = m_inputAnswers->answering();
            if (asked)
                Globals::BringToFront(t->widget(), m_inputAnswers->requestTime());
            else
                t->widget()->show();
            Globals::FlashWindowExWFS(t->widget(), 3);
            if (!asked)
                WindowNotices::tell(t->widget(), WindowNotices::AsksForAttention);
            return t;
        }
    }
    if (!QFileInfo::exists(file))
        return nullptr;
    // Loading may ask a question; the window can be closed while it is on screen.
    const TerminalPointer w = createTerminal();
    if (!w)
        return nullptr;
    // Opened for an automation command: the window loads its settings as a scripted one.
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(w);
    if (!TerminalLink::LoadSettings(w, file) || !w)
        return nullptr;  // the settings reader told the user; the new window stays open
    if (refresh)
        TerminalLink::DoRefresh(w);
    if (FirstInstance)
        CloseFirstInstance();
    if (!TerminalLink::IsATempDocument(w))
        addRecentFile(file);
    qCInfo(lcApp) << "opened" << file;
    return w;
}

void App::bindTerminalWindows()
{
    TerminalWindows::setDialogFactories(&TerminalSubDialogs::makeFileXferConfig,
                                        &TerminalSubDialogs::makeCaptureFilename);
    SessionWindows.openDocument = [this](const QString& path) -> QWidget* {
        TerminalControl* t = ReadFolderItem(path, false);
        return t ? t->widget() : nullptr;
    };
    SessionWindows.detachFromTemp = [](QWidget* window, const QString& name) {
        if (TerminalControl* t = TerminalControl::of(window)) {
            TerminalLink::SetDocument(t, QString());
            window->setWindowTitle(name);
        }
    };
}

TerminalControl* App::createTerminal()
{
    TerminalControl* w = TerminalWindows::make(m_windowRegistry.get());  // takes its ID from the registry as it opens
    if (m_firstWindowShown)
        return w;
    const QPointer<QWidget> shown(w->widget());
    FirstWindowShown();  // may ask, and the window may go meanwhile
    if (!shown)
        return nullptr;
    TerminalWindows::setPortCount(w, PortLookup::systemDeviceCount());  // counted before the scan
    return w;
}

void App::FirstWindowShown()
{
    if (m_firstWindowShown)
        return;
    m_firstWindowShown = true;
    // The window's settings name a port from the list next.
    CompleteSerialPortScan();
    if (!m_afterFirstWindow.empty())
        QTimer::singleShot(0, this, &App::runFirstWindowTasks);
}

void App::runAfterFirstWindow(std::function<void()> task)
{
    m_afterFirstWindow.push_back(std::move(task));
    if (m_firstWindowShown && m_afterFirstWindow.size() == 1)
        QTimer::singleShot(0, this, &App::runFirstWindowTasks);
}

void App::runFirstWindowTasks()
{
    // Still the program's start: a question asked here takes the keyboard.
    const InputAnswers::Delivery start(m_inputAnswers, InputAnswers::UsersRequest{});
    while (!m_afterFirstWindow.empty()) {
        const std::function<void()> task = std::move(m_afterFirstWindow.front());
        m_afterFirstWindow.erase(m_afterFirstWindow.begin());
        task();
    }
}

TerminalControl* App::NewTerminal()
{
    const TerminalPointer w = createTerminal();
    if (!w)
        return nullptr;
    std::optional<ScriptNotifier> scripted;
    if (ScriptIsRunning)
        scripted.emplace(w);
    TerminalLink::LoadSettings(w, QString());
    if (!w)
        return nullptr;  // closed while loading asked a question
    qCInfo(lcApp) << "window shown:" << w->widget()->windowTitle();
    return w;
}

void App::ClearFirstInstance(TerminalControl* term)
{
    if (FirstInstance && term && FirstInstance == term->widget())
        FirstInstance = nullptr;
}

void App::CloseFirstInstance()
{
    const TerminalPointer first = TerminalControl::of(FirstInstance.data());
    FirstInstance = nullptr;
    if (!first)
        return;
    // A window saved as a file (or into a session) is in use, changed or not.
    if (!TerminalLink::Document(first).isEmpty())
        return;
    // Closing a changed or connected window asks first; while a script runs nothing may wait
    // on a person, so such a window stays open.
    if (ScriptIsRunning && (TerminalLink::Changed(first) || TerminalLink::PortOpen(first)))
        return;
    first->widget()->close();
}

void App::OpenRecentDocument(const QString& file)
{
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file)) {
        ReadFolderItem(file, false);
        return;
    }
    ErrorMessage(QStringLiteral("Quillmar - Warning"), QStringLiteral("Error opening settings file."),
                 QFileInfo(file).absoluteFilePath() + QStringLiteral(" could not be located."), nullptr, false, 3);
}

void App::DoNew()
{
    Event_NewDocument();
}

void App::DoOpen()
{
    Prompter::FileRequest r;
    r.title = QStringLiteral("Open Connection Options");
    r.prompt = QStringLiteral("Select a file");
    r.directory = LastSettingsFolder;
    r.filter = QStringLiteral("Quillmar Settings (*.QuillmarSettings *.stc)");
    r.parent = commandWindow();
    const QString file = seams().prompter().openFile(r);
    if (file.isEmpty())
        return;
    LastSettingsFolder = QFileInfo(file).absolutePath();
    ReadFolderItem(file, false);
}

QWidget* App::commandWindow() const
{
    return m_windowRegistry->frontToBack().value(0);
}

TerminalControl* App::GetWindowFromID(int id) const
{
    return TerminalControl::of(m_windowRegistry->windowWithId(id));
}

bool App::_FileNewTerm_Action()
{
    DoNew();
    return true;
}

bool App::_FileOpen_Action()
{
    DoOpen();
    return true;
}

bool App::_FileCloseAll_Action()
{
    // From the window furthest back to the front one.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : m_windowRegistry->frontToBack())
        windows << w;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            (*it)->close();  // a window that asks to stay open stays, and the loop goes on
    return true;
}
