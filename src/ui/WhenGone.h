// whenGone: runs a step once a window has gone from the screen, as the work that a window
// holds up goes on after it (a close or a quit waiting for a dialog).
//
//   whenGone(dialog, this, [this] { retryPendingClose(); });
#pragma once

#include <functional>

class QObject;
class QWidget;

// Runs `then` once from the event loop, with `context` alive, after `window` (shown) has
// been hidden or deleted.
void whenGone(QWidget* window, QObject* context, std::function<void()> then);
