#include "app/AppMain.h"

#include "app/App.h"
#include "platform/RuntimeException.h"
#include "platform/SteadyHeap.h"
#include "platform/TerminationSignals.h"
#include "platform/X11Focus.h"

#include <QObject>
#include <QTimer>

int runApplication(int argc, char** argv)
{
    useSteadyHeap();
    // The desktop's startup notification: the X11 platform takes it from the environment.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    App app(argc, argv);
    app.setLaunchTime(X11Focus::startupTime(startupId));

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &App::TerminationRequested);

    QTimer::singleShot(0, &app, [&app] {
        app.Start();
        // Test hook: an exception inside an event handler, to exercise the crash report.
        if (qEnvironmentVariableIsSet("QUILLMAR_TEST_CRASH"))
            QTimer::singleShot(0, &app, [] { throw RuntimeException("crash requested by QUILLMAR_TEST_CRASH"); });
    });
    const int rc = app.exec();
    return app.crashed() || app.startFailed() ? 1 : rc;
}
