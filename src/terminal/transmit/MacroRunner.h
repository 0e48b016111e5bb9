// MacroRunner: the transmit macros of one terminal window: the macro task's run (the
// interpreter over the parts of MacroParser), starting, queueing and aborting a macro. Text
// a macro sends goes through the window's TransmitQueue, the lines it sets through the
// connection's ModemLines; a start or end is signalled (stateChanged) for the macro button.
//
// One macro runs at a time. A macro started while another runs is dropped (the menu items
// are disabled then); data that the automatic prefix and postfix macros wrap while one runs
// waits in the macro task's Queued list and runs next, in order. Aborting drops the queue too,
// and the text files still being read that would join it.
// A closed connection pauses a macro until it opens again, but data the automatic macros
// wrap goes with the connection it was sent on, as the queue's data does (dropWrapped).
#pragma once

#include "terminal/transmit/SendData.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class CoopToken;
class ModemLines;
class TransmitQueue;
class TransmitThread;

class MacroRunner : public QObject {
    Q_OBJECT
public:
    // task: the macro task; lines: the modem lines a macro sets.
    MacroRunner(TransmitQueue& queue, TransmitThread& task, ModemLines& lines, QObject* parent);
    ~MacroRunner() override;

    // Starts a macro (text as UTF-8; a text file in it is read as it runs) under its label;
    // dropped while one runs. With the connection closed the macro waits, paused, until it
    // opens.
    void start(const SendData& macro, const QString& label);
    // The same for a macro record of the settings ("text<TAB>label").
    void startRecord(const QString& record);
    // Starts data the automatic macros wrap, or queues it behind the running (or queued)
    // macros.
    void startOrQueue(const SendData& macro, const QString& label);
    void abort();
    // The connection closed: data the automatic macros wrap ends and what waits its turn is
    // dropped; another macro waits for the connection to open again.
    void dropWrapped();
    bool running() const;
    // The macro task the runner runs in.
    TransmitThread& task() { return m_task; }

    QCoro::Task<> run(TransmitThread* thread, CoopToken token);
    // Sends a macro's text (escapes expanded) and waits until the transmit task has sent it.
    QCoro::Task<bool> sendText(QByteArray text, CoopToken token);

signals:
    // A macro started or ended: the window's macro button and menus follow.
    void stateChanged();

private:
    void startRun(const SendData& macro, const QString& label, bool wrapped);
    void startQueued();
    // Ends the running macro: at once while it is paused, else at its next step.
    void stopRun();
    QCoro::Task<bool> timedBreak(TransmitThread* thread, CoopToken token, double seconds);

    TransmitQueue& m_queue;
    TransmitThread& m_task;
    ModemLines& m_lines;
    bool m_runIsWrapped = false;  // the running macro is data the automatic macros wrap
};
