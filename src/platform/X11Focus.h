// X11Focus: the keyboard on X11 where the desktop's rules (EWMH) and Qt's X11 platform leave
// it to the program. Installed once on the application; nothing on other platforms.
// - mapWithoutActivation(modal): Qt's X11 platform asks for a modal window's activation as it
//   maps it, whoever showed it (its time the last event the program saw, which a window
//   manager takes for the user's). A modal window that other work shows is mapped without
//   that request, and modal from right after its map (to the window manager too).
// - activate(window, time): the user asked for the window outside the program's own input (a
//   later copy, a script's SetFrontmostWindow, the Window menu): it comes forward with the
//   keyboard, asked of the window manager as a pager asks (the user's direct request) where
//   it offers that, else by setting the focus at `time` (0: the server's time now, so the
//   server takes it over any earlier focus change). A window not on screen yet is activated
//   once it is.
// - The filter: a window that a modal window blocks and that the desktop gives the keyboard
//   (a window switcher, the pointer under a focus-follows-pointer manager, a click; no window
//   manager and twm know nothing of modal windows) has the modal window come forward with
//   the keyboard instead, before the toolkit activates the blocked one, so a screen reader is
//   told of the modal window alone. Qt relays the focus itself only to an application-modal
//   window, and raises nothing.
// - A focus the server refused because the window was not viewable yet is asked again once
//   it is (its first exposure): a reparenting window manager (twm) maps a window before its
//   frame, and the toolkit sets the focus as soon as the window itself is mapped.
//
//   X11Focus::install(app);                          // App's constructor
//   X11Focus::mapWithoutActivation(shownByOtherWork);  // in its Show event, before the map
//   X11Focus::activate(window->windowHandle(), 0);
#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

class QWidget;
class QWindow;

class X11Focus final : public QObject, public QAbstractNativeEventFilter {
public:
    // Installs the filter on the application on X11; null elsewhere.
    static X11Focus* install(QObject* parent);
    // `modal`, a modal window being shown (its Show event), is mapped without the platform's
    // activation. Nothing for other windows, or off X11.
    static void mapWithoutActivation(QWidget* modal);
    // Brings the window forward with the keyboard at the user's request made at `time` (the X
    // server's; 0: now). False off X11: the caller activates it through the toolkit.
    static bool activate(QWindow* window, quint32 time);
    // The X server's time now (a round trip); 0 off X11.
    static quint32 serverTime();
    // The time of the desktop's startup notification in `startupId` ("..._TIME<n>"); 0 when
    // it names none.
    static quint32 startupTime(const QByteArray& startupId);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit X11Focus(QObject* parent);
    ~X11Focus() override;
    void pressed(quint32 window);
    bool redirectFromBlocked(quint32 window);

    quint8 m_inputOpcode = 0;  // XInput's, which brings the mouse's buttons
    quint32 m_lastTime = 0;    // of the last event with a time the program saw
    quint32 m_activeWindowAtom = 0;
    QHash<quint32, quint32> m_refused;  // window -> time of a focus refused before it was viewable
};
