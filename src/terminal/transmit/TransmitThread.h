// TransmitThread: one of a terminal window's two cooperative tasks, the paced sender
// (txThread) and the macro runner (txMacroThread). The window sets its run handler when it
// creates it; Run() starts that handler as a cooperative task, which reads Data and stops
// when Cancel is set or the window goes.
//
//   thread->Data = bytes; thread->Cancel = false; thread->Run();
#pragma once

#include "platform/CoopTask.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class TransmitThread : public CoopTask {
    Q_OBJECT
public:
    using RunHandler = std::function<QCoro::Task<>(TransmitThread*, CoopToken)>;

    // The owner is the window: it parents the thread and its end stops the task.
    explicit TransmitThread(QObject* owner, int priority);

    QByteArray Data;                      // bytes to send, or the macro text
    bool Cancel = false;
    QPointer<QWidget> mWinSendProgress;
    bool LocalEchoAllowed = true;
    QString Label;                        // the running macro's label

    int priority() const { return m_priority; }
    void setRunHandler(RunHandler handler) { m_run = std::move(handler); }
    // Starts the run handler as a cooperative task (from the event loop).
    void Run();

private:
    RunHandler m_run;
    int m_priority;
};
