#include "app/App.h"

#include "app/BuildEpoch.h"
#include "automation/ScriptEngine.h"
#include "controls/AccessibleFocus.h"
#include "controls/RadioTabStop.h"
#include "dialogs/prefs/WinPrefs.h"
#include "menus/ApplicationMenu.h"
#include "menus/MainMenuDefinition.h"
#include "platform/AnswerLater.h"
#include "platform/ModalFocusReturn.h"
#include "platform/X11Focus.h"
#include "platform/NamedMutex.h"
#include "platform/Prompter.h"
#include "platform/WindowPlacement.h"
#include "system/IPC_Socket.h"
#include "system/caffeineDrip.h"
#include "terminal/control/TerminalControl.h"
#include "ui/InputAnswers.h"
#include "ui/PopupDeactivation.h"
#include "ui/WindowNotices.h"
#include "ui/WindowRegistry.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <cstdio>

Q_LOGGING_CATEGORY(lcApp, "quillmar.app", QtWarningMsg)

App::App(int& argc, char** argv) : QApplication(argc, argv), m_windowRegistry(std::make_unique<WindowRegistry>())
{
    setApplicationName(QStringLiteral("Quillmar"));
    // The version the preferences keep, to notice a new one.
    setApplicationVersion(AboutModule::ShortVersionString());
    setOrganizationName(QString());
    Seams::install(&m_seams);
    installEventFilter(new ModalFocusReturn(this));
    X11Focus::install(this);
    AccessibleFocus::install();
    RadioTabStop::install();
    installEventFilter(new ShownWindowsOnScreen(this));
    installEventFilter(m_inputAnswers = new InputAnswers(this));
    installEventFilter(new WindowNotices(m_inputAnswers, this));
    // Work queued in answer to the user's input runs as that answer.
    AnswerLater::setWrap([answers = QPointer<InputAnswers>(m_inputAnswers)](std::function<void()> work) -> std::function<void()> {
        if (!answers || !answers->answering())
            return work;
        return [answers, work = std::move(work)] {
            const InputAnswers::Delivery answer(answers.data(), InputAnswers::UsersRequest{});
            work();
        };
    });
    Prompter::setAnsweringUser([answers = QPointer<InputAnswers>(m_inputAnswers)] { return answers && answers->answering(); });
    WebsiteUrl = QUrl(QStringLiteral("https://quillmar.example.invalid/"));
    DonationUrl = QUrl(QStringLiteral("https://quillmar.example.invalid/donate?purpose=Quillmar%20Development"));
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
    scriptIsRunningHook = [this] { return ScriptIsRunning; };
    showRemoteMenuHook = [this](bool visible) { ShowRemoteMenu(visible); };
    // The icons are scaled and written as PNG files: after the first window is on screen.
    associateFileTypesHook = [this] { runAfterFirstWindow([this] { AssociateFileTypes(); }); };
    showPreferencesWindowHook = [] { WinPrefs::showModal(); };
    localIPHook = [] { return GetLocalIP(); };
    bindTerminalWindows();
    // The application's menu bar exists before any window and its handlers are bound before
    // the event loop runs. The window registry watches the windows from the start.
    m_menuBar = std::make_unique<QMenuBar>();
    buildMainMenu(m_menuBar.get());
    setApplicationMenuBar(m_menuBar.get());
    _ApplicationAddMenuHandlers();
}

App::~App()
{
    AnswerLater::setWrap({});
    Prompter::setAnsweringUser({});
    ApplicationMenu::clear();
    setApplicationMenuBar(nullptr);
    m_menuBar.reset();
    delete redbull;
    Seams::install(nullptr);
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        // Menus stay open through a moment without focus (see PopupDeactivation); Qt closes
        // them here, before any event filter could keep the event.
        if (receiver == this && PopupDeactivation::hold(event))
            return true;
        const InputAnswers::Delivery answering(m_inputAnswers, receiver, event);
        return m_keyOrder.notify(receiver, event, [this](QObject* r, QEvent* e) { return QApplication::notify(r, e); });
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

QDateTime App::BuildDate()
{
    return QDateTime::fromSecsSinceEpoch(buildEpochSeconds());
}

void App::Start()
{
    HoldSerialPortScan();  // until the first window is on screen
    Event_Open();
    if (m_quitRequested)
        return;
    {
        // The windows the user started the program with take the keyboard.
        const InputAnswers::Delivery start(m_inputAnswers, InputAnswers::UsersRequest{});
        StartWindows();
    }
    FirstWindowShown();  // when start-up opened no window
}

void App::StartWindows()
{
    const QStringList documents = arguments().mid(1);
    // Only a plain new window is shown before the port scan; files and sessions are opened
    // after it, as their settings name ports.
    if (!documents.isEmpty() || restoreLastSessionAtStart())
        CompleteSerialPortScan();
    if (documents.isEmpty()) {
        Event_NewDocument();
        return;
    }
    if (OpenCommandLine(documents) || m_terminating)
        return;
    // Nothing on screen and nothing handed over: a run nobody can see or end is no start.
    QStringList named;
    for (const QString& d : documents)
        named << QLatin1Char('"') + d + QLatin1Char('"');
    std::fprintf(stderr, "%s: cannot open %s\n", qPrintable(QFileInfo(arguments().constFirst()).fileName()),
                 qPrintable(named.join(QStringLiteral(", "))));
    m_startFailed = true;
    QCoreApplication::exit(1);
}

bool App::OpenCommandLine(const QStringList& documents)
{
    for (const QString& d : documents)
        Event_OpenDocument(QFileInfo(d).absoluteFilePath());
    return !TerminalControl::openTerminals().isEmpty() || !m_handedOver.isEmpty() || m_handedOverFront;
}

bool App::IsEventImplemented(const QString& name) const
{
    static const QStringList events{QStringLiteral("Open"), QStringLiteral("EnableMenuItems"),
                                    QStringLiteral("OpenDocument"), QStringLiteral("UnhandledException"),
                                    QStringLiteral("HandleAppleEvent"), QStringLiteral("NewDocument"),
                                    QStringLiteral("Close"), QStringLiteral("AppearanceChanged")};
    return events.contains(name);
}

// The application's meta-object is compiled with its own files: App.h brings in the whole
// application context, which the other classes' meta-objects do not need.
#include "moc_App.cpp"
