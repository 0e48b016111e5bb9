// ModalFocusReturn: when a window that has the keyboard closes, the window it was opened over
// (a modal window's), else the window that was active when it opened, takes the keyboard
// again. Window managers that focus only on pointer moves otherwise leave the keyboard nowhere
// until the mouse moves. Installed once on the application:
//
//   app.installEventFilter(new ModalFocusReturn(&app));
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class ModalFocusReturn final : public QObject {
public:
    explicit ModalFocusReturn(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* window);

    QHash<QObject*, QPointer<QWidget>> m_openers;  // shown window -> window to go back to
    QObject* m_closingActive = nullptr;              // the window closing with the keyboard, compared only
};
