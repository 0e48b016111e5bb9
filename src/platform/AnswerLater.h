// AnswerLater: work that a user's key, click or screen reader's call hands on to the next
// pass of the event loop (a dialog's own loop that must not run inside the delivery: a screen
// reader's call waits for its reply; a menu item's work once its menu has closed) still
// answers that input when it runs, so a window it shows takes the keyboard as one shown in
// the delivery does. Work posted outside an input runs as other work.
//
//   AnswerLater::post(this, [this] { capturePathFlow(); });
//   AnswerLater::setWrap(...);   // the application, once: how work runs as the answer
#pragma once

#include <functional>

class QObject;

namespace AnswerLater {

// Given the work, returns what runs it as the answer to the input delivered now (the work
// itself when none is).
using Wrap = std::function<std::function<void()>(std::function<void()>)>;
void setWrap(Wrap wrap);

// Runs `work` in the next pass of the event loop, unless `context` is gone by then.
void post(QObject* context, std::function<void()> work);

}  // namespace AnswerLater
