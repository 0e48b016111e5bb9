// InputAnswers: what the program does in answer to a user's key or click, whatever the
// window manager does.
//
// App::notify delivers every event inside a Delivery. A key, a shortcut, a mouse button and
// a context-menu request mark their delivery as an answer to the user; what runs inside it,
// in the same event loop (not in the loop of a dialog or menu it started, where other work
// runs too), answers that input:
// - A top-level window shown then (a window, a dialog, a message box, a chooser; not a menu
//   or a tool tip) is raised and activated: it takes the keyboard. Qt activates only modal
//   windows itself, and a window manager whose focus follows the pointer (twm) leaves the
//   keyboard where it was, so a modeless window opened by a key stayed without it. A window
//   shown by other work (a script, a remote client, a timer) takes nothing from the user.
// - A menu popped up then in answer to a key starts on its first item (the next pass of the
//   event loop, once it shows), so a screen reader tells the item as the menu opens; Qt
//   does so only for the menu bar's menus and sub-menus. A menu with no item to choose (an
//   empty field's) starts on its first item, disabled, so it is told too.
// And Shift+F10 on a widget asks it for its context menu as the Menu key does (a
// context-menu event from the keyboard at the widget's cursor); a widget that offers none
// gets the key.
//
//   installEventFilter(m_inputAnswers = new InputAnswers(this));       // App's constructor
//   const InputAnswers::Delivery delivery(m_inputAnswers, event);       // App::notify
#pragma once

#include <QList>
#include <QObject>

class QEvent;
class QMenu;
class QWidget;

class InputAnswers final : public QObject {
public:
    explicit InputAnswers(QObject* parent = nullptr) : QObject(parent) {}

    // While it lasts, the event's delivery is an answer to the user when the event is one
    // of the user's; nothing for other events.
    class Delivery {
    public:
        Delivery(InputAnswers* answers, const QEvent* event);
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        InputAnswers* m_answers = nullptr;
    };

    // Whether the code running now answers a key or a click of the user (a key alone).
    bool answering() const;
    bool answeringKey() const;

    // The menu's first item that a key can choose becomes its current one, else its first
    // item, disabled; nothing when it has a current one already or no item.
    static void startOnFirstItem(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Input {
        int loopLevel = 0;
        bool key = false;
    };
    const Input* innermost() const;
    void windowShown(QWidget* window);
    bool contextMenuKey(QWidget* receiver, const QEvent* event);

    QList<Input> m_inputs;  // the user's events being delivered, innermost last
};
