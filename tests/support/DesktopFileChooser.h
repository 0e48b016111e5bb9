// The desktop's own file chooser as a test double: while the object lives, the application's
// platform theme is one that offers a file chooser of its own, or one that offers none, and
// QFileDialog asks it as it asks a desktop's theme (GTK, KDE, the portal). Everything else
// the theme answers as the platform's own did. The chooser it offers records what it was
// shown with and answers from the test.
//
//   DesktopFileChooser desktop(DesktopFileChooser::Offered);
//   desktop.answer({"/tmp/x/a.txt"});
//   RealPrompter().openFile(request);
//   QCOMPARE(desktop.shown().at(0).title, request.title);
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWindow;

class DesktopFileChooser {
public:
    enum Kind {
        None,         // the theme offers no chooser: Qt shows its own
        Offered,      // the theme's chooser shows
        FailsToShow,  // offered, but it cannot show (Qt falls back to its own)
    };
    struct Shown {
        QString title;
        QString acceptLabel;  // empty: the chooser's own
        QString directory;    // a local path
        bool save = false;
        bool folders = false;  // chooses a folder
        bool several = false;  // chooses one or more files
        const QWindow* parent = nullptr;  // the window it was shown over; null: none
    };

    explicit DesktopFileChooser(Kind kind);
    ~DesktopFileChooser();
    DesktopFileChooser(const DesktopFileChooser&) = delete;
    DesktopFileChooser& operator=(const DesktopFileChooser&) = delete;

    // The files the next chooser shown answers with; none (the default) cancels it.
    void answer(const QStringList& files);
    // Every chooser of the desktop shown, in order.
    QList<Shown> shown() const;
};
