#include "app/App.h"
#include "platform/TerminationSignals.h"

#include <QTimer>

int main(int argc, char** argv)
{
    App app(argc, argv);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [] {
        QApplication::closeAllWindows();
        // A window that asked to stay open keeps the program running.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                return;
        QApplication::quit();
    });

    QTimer::singleShot(0, &app, &App::Event_Open);
    return app.exec();
}
