/*
 * Queues work on the context's event loop, passing it through one program-wide wrapper if set.
 */
#include "platform/AnswerLater.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace {

AnswerLater::Wrap& wrapper()
{
    static AnswerLater::Wrap wrap;
    return wrap;
}

}  // namespace

namespace AnswerLater {

void setWrap(Wrap wrap)
{
    wrapper() = std::move(wrap);
}

void post(QObject* context, std::function<void()> work)
{
    // Wrapping happens now, while the input is still being delivered, not when the work runs.
    if (wrapper())
        work = wrapper()(std::move(work));
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace AnswerLater
