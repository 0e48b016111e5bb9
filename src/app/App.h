// App: the application object. It owns the shared objects of the whole run (the seams to
// people and desktop, the stores and lists of AppContext, the window registry and servers)
// and runs start-up (Event_Open) and the opening of documents and windows. Code below the
// application reaches it through AppPrefs, AppServices and AppContext (prefs/).
#pragma once

#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "system/AboutModule.h"
#include "ui/KeyOrder.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IPC_Socket;
class InputAnswers;
class NamedMutex;
class QMenuBar;
class QTimer;
class RemoteServers;
class ScriptEngine;
class WindowRegistry;
class caffeineDrip;

Q_DECLARE_LOGGING_CATEGORY(lcApp)

class EncodingsStore;

class App : public QApplication, public AppContext {
    Q_OBJECT
    // Made before any window, dropped after the other members.
    std::unique_ptr<WindowRegistry> m_windowRegistry;

public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    Seams& seams() { return m_seams; }

    // Start-up, after the event loop exists: settles the instance, creates the shared
    // objects, reads the preferences (Event_Open), then opens the documents given on the
    // command line or, without any, a new window (Event_NewDocument).
    // A command line that leaves no window open (nothing it names could be opened, nothing
    // was handed to a first copy) ends the program: one line on stderr, status 1.
    void Start();
    // Opens the documents of a command line; false when afterwards no terminal window is
    // open and nothing went to a first copy.
    bool OpenCommandLine(const QStringList& documents);
    // True once start-up asked to quit (wrong preferences version).
    bool quitRequested() const { return m_quitRequested; }
    // True once the command line left nothing open and the program ends with status 1.
    bool startFailed() const { return m_startFailed; }
    void Event_Open();
    void Event_NewDocument();

    // ---- Shared conversions and file types (App_conversions.cpp) ----
    // Hex text, line ends and time stamps: forwards to formats/HexText.h and
    // formats/TimeStamp.h, which code below the application uses. Port names are read by
    // connection/PortName.h.
    static QString hexadecimal(QByteArrayView bytes);
    static QByteArray plain(QStringView hex);
    static QByteArray plain(QByteArrayView hex);
    static QByteArray CR2CRLF(QByteArrayView text);
    // kind 0 date and time, 1 time, 2 time with ms; format 0 SQL, 1 locale long, 2 locale short.
    // An invalid date stands for now (the clock seam).
    static QString GetTimeStamp(int kind, int format, const QDateTime& date = QDateTime(), int nanosecond = -1);

    // The text encodings offered by name (prefs/EncodingsStore.h); built on first use.
    static const EncodingsStore& encodingsStore();

    // Registration of the document types in the registry store (prefs/FileAssociation.h).
    void AssociateFileTypes();
    void AssociateFileType(const QString& extension, const QString& description, const QString& iconFileName,
                           qint64 version);

    // ---- Application core: documents, sessions, errors, crash report (src/app/) ----
    // The version's texts and numbers: system/AboutModule.h.
    static constexpr int MajorVersion = AboutModule::MajorVersion;
    static constexpr int MinorVersion = AboutModule::MinorVersion;
    static constexpr int BugVersion = AboutModule::BugVersion;
    static constexpr int StageCode = AboutModule::StageCode;  // final release
    static constexpr int NonReleaseVersion = AboutModule::NonReleaseVersion;  // the build number
    static QDateTime BuildDate();
    static bool IsFinal() { return StageCode == 3; }

    QPointer<QWidget> FirstInstance;  // the untouched window opened at start-up
    std::unique_ptr<ScriptEngine> mScriptEngine;  // the automation commands, made with the registry
    QTimer* mQuitTimer = nullptr;

    void Event_OpenDocument(const QString& file);
    // Work kept until the first window is on screen, then run from the event loop as part of
    // the program's start: a window it shows takes the keyboard.
    void runAfterFirstWindow(std::function<void()> task);
    void Event_Close();
    void Event_EnableMenuItems(QMenuBar* menuBar);
    void Event_AppearanceChanged();
    // Writes the crash report (with the cleaned call-stack lines), shows it and ends the
    // program with a non-zero status.
    bool Event_UnhandledException(const QString& exceptionType, const QStringList& callStack = {});
    bool IsEventImplemented(const QString& name) const;
    // The preferences format check of start-up: any version but 2 shows
    // "\"Preferences\": Incorrect Version", asks to quit and gives false.
    bool CheckPrefsVersion(int version);
    bool crashed() const { return m_crashed; }

    void LoadItem(const QString& file);
    TerminalControl* ReadFolderItem(const QString& file, bool refresh) override;
    TerminalControl* NewTerminal() override;
    void ClearFirstInstance(TerminalControl* term) override;
    void CloseFirstInstance();
    void OpenRecentDocument(const QString& file);
    void DoNew();
    void DoOpen();
    // The front window, whose menu or toolbar gave the command: the application's own file
    // choosers open over it. Null when no window is open.
    QWidget* commandWindow() const;
    TerminalControl* GetWindowFromID(int id) const override;
    WindowRegistry* windowRegistry() const override { return m_windowRegistry.get(); }

    // Icon types: 0 none, 1 note, 2 caution, 3 stop.
    void ErrorMessage(const QString& title, const QString& message, const QString& explanation, TerminalControl* term,
                      bool asNotification, int iconType) override;
    void DoQuit() override;
    // The quit of a script or of the desktop, asking nothing: the program's questions are
    // answered as their Cancel, the terminals close, and the application ends; a window the
    // user opened (windowsQuitWaitsFor) keeps it until the user has closed it.
    void QuitApp();
    QStringList quitWaitsFor() const override;
    // The quit item: the same quit with the windows' questions asked; an answer that keeps a
    // window open ends it.
    void QuitFromMenu();
    bool DoSaveSession(bool saveAs);
    void DoLoadSession();
    void LoadSession(const QString& file);
    // The topic's help page in the browser or in the help window (windows/HelpPages.h).
    void DoHelp(const QString& topic) override;


    // ---- Menus (App_menus.cpp, App_shortcuts.cpp) ----
    // The application's own menu bar (hidden; the state every window's bar takes over) and
    // the binding of the application's menu handlers and enabling, made once at start.
    QMenuBar* ApplicationMenuBar() const { return m_menuBar.get(); }
    void _ApplicationAddMenuHandlers();
    // The menu-shortcut switch: DisableShortCuts takes the shortcuts off every main bar and
    // keeps them by item name in dShortCuts; EnableShortCuts puts them back (nothing before
    // a first disable). The walks refresh the Macros and Window menus after them.
    void DisableShortCuts() override;
    void EnableShortCuts() override;
    std::optional<QHash<QString, QString>> dShortCuts;

    // Application menu handlers; each returns true. HandleMenuCommand runs one by its item
    // name ("FileNewTerm", ...) and is false for a name that is not the application's.
    bool _AppleAbout_Action();
    bool _FileNewTerm_Action();
    bool _FilePreferences_Action();
    bool _FileOpen_Action();
    bool _HelpHelp_Action();
    bool _HelpDonate_Action();
    bool _HelpVisitWebsite_Action();
    bool _HelpCheckforUpdate_Action();
    bool _FileCloseAll_Action();
    bool _RemoteDisconnect_Action();
    bool _RemoteStatus_Action();
    bool _SessionOpenSession_Action();
    bool _SessionSaveSession_Action();
    bool _SessionSaveSessionAs_Action();
    bool _SessionShowSessionLocation_Action();
    bool HandleMenuCommand(const QString& itemName);
    static QStringList applicationMenuItems();
    // Shows or hides the Remote menu in every main menu bar, now and later (showRemoteMenuHook).
    void ShowRemoteMenu(bool visible);

protected:
    // Every event; an exception that escapes its delivery becomes the crash report.
    bool notify(QObject* receiver, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    // The crash report of the exception being handled (called in a catch block).
    void reportCurrentException();
    void refreshMenusAfterShortcutChange(bool macroShortcuts);
    bool isLaterInstance();
    // Shows a new terminal; null when it was closed meanwhile (start-up's questions).
    TerminalControl* createTerminal();
    void StartWindows();  // Start's windows: a new one, or those of the command line
    // What start-up keeps until the first window is on screen (or start-up ends without
    // one): the port scan, then, from the event loop, the tasks of runAfterFirstWindow.
    void FirstWindowShown();
    void runFirstWindowTasks();  // also at quit, so nothing kept is lost
    bool m_firstWindowShown = false;
    std::vector<std::function<void()>> m_afterFirstWindow;
    // Binds the terminal windows' sub-dialogs and the session store's window operations.
    void bindTerminalWindows();
    // Links to the preferences and stores.
    bool restoreLastSessionAtStart() const;
    bool loadLastSession();
    void addRecentFile(const QString& file);
    bool notificationsAllowed() const;
    bool helpUsesBrowser() const;
    bool m_crashed = false;
    bool m_inCrash = false;
    bool m_quitRequested = false;
    bool m_quitOwed = false;  // Quit chosen from the menu, its work to come or asking
    bool m_startFailed = false;

public:

    // ---- Single instance and system integration (src/system/) ----
    std::unique_ptr<NamedMutex> mMutex;  // held by the first instance until Event_Close
    IPC_Socket* mIPCSocketSubclass = nullptr;
    QTimer* mIPC_SocketTimer = nullptr;  // single shot, 1 ms: IPCSocket_Listen
    caffeineDrip* redbull = nullptr;     // never assigned
    static constexpr int IPCConnectWaitMs = 3000;  // 180 ticks
    void IPCSocket_Listen();
    bool isFirstInstance() const;
    // A later copy whose first copy did not answer: it opens what it handed over itself.
    void IPCReplyMissing();
    // SIGTERM, SIGHUP, SIGINT: quits at once without a question, every dialog ended, and
    // stores the windows, the last session and the preferences as a quit does.
    void TerminationRequested(int signalNumber);

    // ---- Automation servers (App_remote.cpp; the servers themselves are remote/) ----
    // Made on the first set-up, kept for the run; each set-up starts or stops them from
    // the preferences. Start-up runs both in the first instance only.
    RemoteServers* mRemoteServers = nullptr;
    void InitializeRemoteSocket() override;
    void InitializeHTTPSocket() override;
    static QString GetLocalIP();

private:
    // Closes every terminal window but those kept as the application quits (each stores its
    // session entry); false when one stays open.
    bool closeTerminalsForQuit(const QList<QWidget*>& kept = {});
    // The windows the user opened that keep a quit asking nothing: a dialog bound to a
    // terminal (TerminalControl::closeHeldByUser) and the preferences, and a chooser or
    // dialog the user opened (Prompter::openedByUser) asked over none of them.
    QList<QWidget*> windowsQuitWaitsFor() const;
    QList<QWidget*> boundWindowsQuitWaitsFor() const;
    static QList<QWidget*> choosersQuitWaitsFor(const QList<QWidget*>& held);
    QStringList m_handedOver;       // documents a later copy wrote to the first copy
    bool m_handedOverFront = false; // it sent "?front?"
    bool m_terminating = false;
    Seams m_seams;
    std::unique_ptr<QMenuBar> m_menuBar;
    KeyOrder m_keyOrder;  // keys held by the accessibility bridge meet the shortcuts in order
    InputAnswers* m_inputAnswers = nullptr;  // windows and menus shown in answer to the user
};
