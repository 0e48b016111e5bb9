#include "app/App.h"

#include "terminal/window/winTerm.h"

Q_LOGGING_CATEGORY(lcApp, "quillmar.app", QtWarningMsg)

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillmar"));
    setApplicationVersion(QStringLiteral(QUILLMAR_VERSION));
    setOrganizationName(QString());
    Seams::install(&m_seams);
}

App::~App()
{
    Seams::install(nullptr);
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

void App::Event_Open()
{
    Event_NewDocument();
}

void App::Event_NewDocument()
{
    auto* w = new winTerm;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    qCInfo(lcApp) << "window shown:" << w->windowTitle();
}
