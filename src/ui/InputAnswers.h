// InputAnswers: what the program does in answer to a user's key or click, whatever the
// window manager does.
//
// App::notify delivers every event inside a Delivery. A key, a shortcut, a mouse button, a
// context-menu request and a screen reader's call (an item's action pressed) mark their
// delivery as an answer to the user; what runs inside it,
// in the same event loop (not in the loop of a dialog or menu it started, where other work
// runs too), answers that input, and so does the code that goes on after such a loop, in
// the same delivery, once the user's key or click in it ended it (a question answered). Work
// the user asked for outside an input (the program's start, a file a later copy hands over)
// runs in a Delivery made for it.
// - A top-level window shown then (a window, a dialog, a message box, a chooser; not a menu
//   or a tool tip) is raised and activated: it takes the keyboard. Qt activates only modal
//   windows itself, and a window manager whose focus follows the pointer (twm) leaves the
//   keyboard where it was, so a modeless window opened by a key stayed without it.
//   A request from outside (a later copy) brings its windows forward at the desktop's time
//   of it.
// - A window shown by other work (a script, a remote client, a peer, a timer) takes nothing
//   from the user: it is mapped with a user time of 0 (the desktop's rule for a window that
//   must not take the keyboard) and nothing activates it (X11Focus keeps Qt's X11 platform
//   from activating a modal one as it maps it). A modal window over the very window the
//   user is typing in takes the keyboard all the same: that window cannot take keys now.
// - A menu popped up then in answer to a key starts on its first item (the next pass of the
//   event loop, once it shows), so a screen reader tells the item as the menu opens; Qt
//   does so only for the menu bar's menus and sub-menus. A menu with no item to choose (an
//   empty field's) starts on its first item, disabled, so it is told too.
// And Shift+F10 on a widget asks it for its context menu as the Menu key does (a
// context-menu event from the keyboard at the widget's cursor); a widget that offers none
// gets the key.
//
//   installEventFilter(m_inputAnswers = new InputAnswers(this));       // App's constructor
//   const InputAnswers::Delivery delivery(m_inputAnswers, receiver, event);  // App::notify
//   const InputAnswers::Delivery start(m_inputAnswers, InputAnswers::UsersRequest{});
#pragma once

#include <QList>
#include <QObject>

class QEvent;
class QMenu;
class QWidget;

class InputAnswers final : public QObject {
public:
    explicit InputAnswers(QObject* parent = nullptr) : QObject(parent) {}

    // Work the user asked for, outside the delivery of an input; `time` the X server's time
    // of the request where the desktop gave one (a later copy's), else 0.
    struct UsersRequest {
        quint32 time = 0;
    };

    // While it lasts, the event's delivery is an answer to the user when the event is one
    // of the user's (a key, a click, a screen reader's call); nothing for other events.
    class Delivery {
    public:
        Delivery(InputAnswers* answers, const QObject* receiver, const QEvent* event);
        Delivery(InputAnswers* answers, UsersRequest);
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        InputAnswers* m_answers = nullptr;
    };

    // Whether the code running now answers a key or a click of the user (a key alone).
    bool answering() const;
    bool answeringKey() const;
    // The desktop's time of the request answered now (a later copy's); 0 for none.
    quint32 requestTime() const;

    // The menu's first item that a key can choose becomes its current one, else its first
    // item, disabled; nothing when it has a current one already or no item.
    static void startOnFirstItem(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Input {
        int loopLevel = 0;
        bool key = false;
        qsizetype depth = -1;  // of its delivery among those being made
        quint32 time = 0;      // the desktop's, of a request from outside
    };
    // The delivery that goes on after a nested loop in which a user's input was delivered.
    struct Resumed {
        qsizetype depth = -1;
        Input input;
    };
    const Input* innermost() const;
    void windowShown(QWidget* window);
    void shownByOtherWork(QWidget* window);
    bool contextMenuKey(QWidget* receiver, const QEvent* event);

    QList<int> m_levels;    // the loop level of each delivery being made, innermost last
    QList<Input> m_inputs;  // the user's events being delivered, innermost last
    Resumed m_resumed;
};
