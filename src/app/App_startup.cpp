// Start-up, the single-instance election and shut-down of the application object.
#include "app/App.h"

#include "ui/Globals.h"
#include "ui/InputAnswers.h"
#include "automation/ScriptEngine.h"
#include "dialogs/prefs/WinPrefs.h"
#include "menus/MainMenuDefinition.h"
#include "platform/NamedMutex.h"
#include "platform/Prompter.h"
#include "prefs/PreferencesNew.h"
#include "prefs/RecentFiles.h"
#include "prefs/SessionStore.h"
#include "system/IPC_Socket.h"
#include "app/TerminalLink.h"
#include "terminal/control/TerminalControl.h"
#include "ui/WhenGone.h"
#include "ui/WindowRegistry.h"
#include "windows/UpdateCheck.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <utility>

void App::Event_Open()
{
    AppIsStarting = true;

    mMutex = std::make_unique<NamedMutex>(QStringLiteral("Quillmar"));
    mIPCSocketSubclass = new IPC_Socket(this);
    mIPC_SocketTimer = new QTimer(this);
    mIPC_SocketTimer->setSingleShot(true);
    mIPC_SocketTimer->setInterval(1);
    connect(mIPC_SocketTimer, &QTimer::timeout, this, &App::IPCSocket_Listen);
    connect(mIPCSocketSubclass, &IPC_Socket::peerClosed, mIPC_SocketTimer, qOverload<>(&QTimer::start));
    // A file the user opened with a later copy: its window takes the keyboard.
    connect(mIPCSocketSubclass, &IPC_Socket::documentReceived, this, [this](const QString& file) {
        const InputAnswers::Delivery handedOver(m_inputAnswers, InputAnswers::UsersRequest{});
        Event_OpenDocument(file);
    });
    connect(mIPCSocketSubclass, &IPC_Socket::quitRequested, this, [] { QCoreApplication::quit(); });
    connect(mIPCSocketSubclass, &IPC_Socket::replyMissing, this, &App::IPCReplyMissing);

    const bool first = mMutex->tryEnter();
    if (first)
        mIPCSocketSubclass->Listen();
    else
        mIPCSocketSubclass->Connect(IPCConnectWaitMs);  // neither failure nor time-out is told
    qCInfo(lcApp) << (first ? "first instance" : "later instance") << "connected:" << mIPCSocketSubclass->IsConnected();

    CreatePrefsStores();  // Pref with its folder, mSessionStore, mRecentFiles (loaded)
    mScriptEngine = std::make_unique<ScriptEngine>(*m_windowRegistry);
    connect(mRecentFiles.get(), &RecentFiles::MenuItemSelected, this, &App::OpenRecentDocument);

    NonPrintChar = QStringLiteral(".");
    npChars.clear();
    for (int c = 0; c < 32; ++c)
        if (c != 10 && c != 13 && c != 27)
            npChars << c;
    GenerateANSIcolors();

    if (!CheckPrefsVersion(PreferencesNew::Version))
        return;

    setMainMenuItemText(QStringLiteral("AppleAbout"), QStringLiteral("&About Quillmar"));
    setQuitOnLastWindowClosed(true);
    AboutModule::WriteVersionFile();
    ReadPrefs();
    if (showRemoteMenuHook)
        showRemoteMenuHook(Pref_RemoteSocketEnable);
    DeferSerialPortScan(first);  // after the first window is shown (FirstWindowShown)
    GetBaudrates();
    if (first && Pref_UpdateCheck)
        AboutModule::CheckUpdate(true);
    if (Pref_DisableShortCuts)
        DisableShortCuts();
    setMainMenuItemIcon(QStringLiteral("ViewScroll"), QIcon());
    if (first) {
        InitializeRemoteSocket();
        InitializeHTTPSocket();
    }
    StartDeviceMonitor();
}

bool App::CheckPrefsVersion(int version)
{
    if (version == 2)
        return true;
    Globals::MsgBoxNew(QStringLiteral("\"Preferences\": Incorrect Version"));
    QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
    m_quitRequested = true;
    return false;
}

bool App::isFirstInstance() const
{
    return mMutex && mMutex->held();
}

bool App::isLaterInstance()
{
    return mIPCSocketSubclass && mIPCSocketSubclass->IsConnected() && mMutex && !mMutex->tryEnter();
}

void App::IPCSocket_Listen()
{
    // Only the lock holder may take the socket's name; a later copy whose first instance
    // went away becomes the first when it can take the lock.
    if (mMutex && mMutex->tryEnter() && mIPCSocketSubclass->Listen())
        qCInfo(lcApp) << "single-instance channel listening";
}

void App::IPCReplyMissing()
{
    // Nothing handed over may be lost: what the first copy did not take is opened here,
    // as by a copy that could not connect.
    const QStringList documents = std::exchange(m_handedOver, {});
    const bool front = std::exchange(m_handedOverFront, false);
    qCInfo(lcApp) << "no answer from the first instance; opening" << documents.size() << "document(s) here";
    const InputAnswers::Delivery start(m_inputAnswers, InputAnswers::UsersRequest{});
    for (const QString& d : documents)
        Event_OpenDocument(d);
    if (front)
        Event_NewDocument();
}

void App::TerminationRequested(int signalNumber)
{
    if (m_terminating)
        return;
    m_terminating = true;
    qCInfo(lcApp) << "termination signal" << signalNumber;
    // Nobody is there to answer (logout, kill): every dialog's event loop ends now and no
    // new one waits, the windows close without asking (Event_Close), and what a quit keeps
    // is written.
    SuppressDialogs = true;
    QCoreApplication::exit(0);
}

bool App::closeTerminalsForQuit(const QList<QWidget*>& kept)
{
    // Hidden terminals too: each one stores its place in the session.
    QList<TerminalPointer> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (TerminalControl* t = TerminalControl::of(w))
            windows << t;
    bool allClosed = true;
    for (const TerminalPointer& w : std::as_const(windows))
        if (w && (kept.contains(w->widget()) || !TerminalLink::CloseForQuit(w)))
            allClosed = false;
    return allClosed;
}

void App::DoQuit()
{
    delete mQuitTimer;
    mQuitTimer = new QTimer(this);
    mQuitTimer->setSingleShot(true);
    mQuitTimer->setInterval(100);
    connect(mQuitTimer, &QTimer::timeout, this, &App::QuitApp);
    mQuitTimer->start();
}

QList<QWidget*> App::boundWindowsQuitWaitsFor() const
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (TerminalControl* t = TerminalControl::of(w))
            if (QWidget* held = t->closeHeldByUser())
                windows << held;
    if (WinPrefs* prefs = WinPrefs::current(); prefs && prefs->isVisible())
        windows << prefs;
    return windows;
}

QList<QWidget*> App::choosersQuitWaitsFor(const QList<QWidget*>& held)
{
    QList<QWidget*> own;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && Prompter::openedByUser(w) && !held.contains(w))
            own << w;
    // One asked over another window the quit waits for goes with that window.
    QList<QWidget*> choosers;
    for (QWidget* w : std::as_const(own))
        if (!Prompter::askedOver(w, held + own))
            choosers << w;
    return choosers;
}

QList<QWidget*> App::windowsQuitWaitsFor() const
{
    const QList<QWidget*> bound = boundWindowsQuitWaitsFor();
    return bound + choosersQuitWaitsFor(bound);
}

QStringList App::quitWaitsFor() const
{
    QStringList titles;
    for (const QWidget* w : windowsQuitWaitsFor())
        titles << w->windowTitle();
    return titles;
}

void App::QuitApp()
{
    // As the desktop's own quit does: every terminal gets its close request (quitting, so
    // nothing is asked), then the application ends. The program's own questions go first, as
    // their Cancel would (Qt's quit stops at a message box that will not close); a window the
    // user opened keeps the quit, as does a terminal busy with a send or a transfer, and the
    // quit is asked for again once it has gone.
    SuppressDialogs = true;
    const QList<QWidget*> bound = boundWindowsQuitWaitsFor();
    const QList<QWidget*> choosers = choosersQuitWaitsFor(bound);
    const QList<QWidget*> held = bound + choosers;
    if (!held.isEmpty())
        qCInfo(lcApp) << "the quit waits for the user to close:" << quitWaitsFor();
    Prompter::cancelQuestions(held);
    // A chooser the user opened over a terminal (Open, Save As) would go with the terminal:
    // the terminal stays until it has gone.
    QList<QWidget*> kept;
    for (QWidget* chooser : choosers) {
        for (QWidget* over = chooser->parentWidget(); over; over = over->window()->parentWidget())
            kept << over->window();
        whenGone(chooser, this, [this] { DoQuit(); });
    }
    if (!closeTerminalsForQuit(kept) || !choosers.isEmpty())
        return;
    if (WinPrefs* prefs = WinPrefs::current(); prefs && prefs->isVisible()) {
        whenGone(prefs, this, [this] { DoQuit(); });
        return;
    }
    QCoreApplication::quit();
}

void App::QuitFromMenu()
{
    const bool closed = closeTerminalsForQuit();
    m_quitOwed = false;
    if (closed)
        QCoreApplication::quit();
}

void App::Event_Close()
{
    // A quit that asks nothing closes the windows here, each storing its place in the session.
    if (SuppressDialogs)
        closeTerminalsForQuit();
    // A start that opened nothing leaves the last session as it was.
    if (Pref_RestoreLastSession && mSessionStore && !m_startFailed)
        mSessionStore->SaveLastSession();
    if (mRecentFiles)
        mRecentFiles->Save();
    runFirstWindowTasks();
    if (mMutex) {
        mMutex->leave();
        mMutex.reset();
    }
    if (Pref)
        WritePrefs();
}
