// X11Focus: the keyboard focus on X11 where Qt's own handling takes it from the user.
// Installed once on the application; nothing on other platforms.
// - A modal window shown by other work (keepFromMapping): Qt's X11 platform gives it the
//   keyboard as it is mapped, whoever showed it. That activation is undone before the
//   toolkit sees it: the focus goes back to the window that had it then, in this program or
//   another one, and keys that reached the modal window meanwhile go on to that window
//   through the platform, so they meet its shortcuts as typed keys do (another program's
//   window is sent them, as a program that takes sent keys takes them). Only that first activation is undone: not when
//   the window had the keyboard already as it was mapped (a window switcher, a focus
//   following the pointer), nor when the pointer is on it then (focus follows the pointer,
//   or a click), nor when it blocks the window that had the keyboard (which could not take
//   keys back), nor any activation after it or after a click in it.
// - A window that a modal window blocks (ModalBlock) and that the desktop gives the keyboard
//   (a window switcher, focus following the pointer, an activation asked for) or that is
//   clicked: the modal window comes to the front with the keyboard instead, before the
//   toolkit activates the blocked one, so a screen reader is told of the modal window alone.
//   Qt relays the focus itself only to an application-modal window, and raises nothing.
//
//   X11Focus::install(app);                     // App's constructor
//   X11Focus::keepFromMapping(shownByOtherWork);  // before the window is mapped
//   X11Focus::chosen(modal);                    // the user's choice: nothing to undo
#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

class X11Focus final : public QObject, public QAbstractNativeEventFilter {
public:
    // Installs the filter on the application on X11; null elsewhere.
    static X11Focus* install(QObject* parent);
    // The platform's activation of `window` as it is mapped leaves the keyboard where it is.
    static void keepFromMapping(QWindow* window);
    // `window` is given the keyboard at the user's request: its activation stays.
    static void chosen(QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Kept {
        enum Stage { Shown, Mapped, HandingBack };
        Stage stage = Shown;
        quint32 before = 0;  // the focus as it was mapped
        quint8 revertTo = 0;
    };
    explicit X11Focus(QObject* parent);
    ~X11Focus() override;
    void mapped(quint32 window);
    bool focusIn(quint32 window);
    void pressed(quint32 window);
    bool redirectFromBlocked(quint32 window);

    QHash<quint32, Kept> m_kept;
    quint32 m_markAtom = 0;
    quint8 m_inputOpcode = 0;  // XInput's, which brings the mouse's buttons
};
