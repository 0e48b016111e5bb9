// WindowNotices: what a screen reader is told of a window that other work brings up (a
// script's command, a remote client, a peer, a timer). Such a window takes no keyboard
// (InputAnswers), so a reader follows no focus into it and would hear nothing of it. A
// screen reader speaks a node of the notification role as it shows, whichever window or
// program has the keyboard: the window gets one, named "Window opened: <title>" (a message's
// text is its description), shown once, at the window's first show. A window asked for again
// while it is on screen (a script loading the file it shows) is told the same way, as
// asking for attention. The node takes no focus, no click and no room; it hides once the
// window is activated. Nothing is made while no assistive technology listens.
//
//   app.installEventFilter(new WindowNotices(inputAnswers, &app));   // App's constructor
//   WindowNotices::tell(window, WindowNotices::AsksForAttention);     // a window flashed
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class InputAnswers;
class QWidget;

class WindowNotices final : public QObject {
public:
    WindowNotices(const InputAnswers* answers, QObject* parent);

    enum Kind { Opened, AsksForAttention };
    // Shows the window's notice (made at the first call) with what it tells now.
    static void tell(QWidget* window, Kind kind);
    // The notice's name for the window.
    static QString text(const QWidget* window, Kind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<const InputAnswers> m_answers;
};
