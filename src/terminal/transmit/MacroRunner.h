// MacroRunner: the transmit macros of one terminal window: the macro task's run (the
// interpreter over the parts of MacroParser), starting, queueing and aborting a macro. Text
// a macro sends goes through the window's TransmitQueue; the rest of the window (the
// modem lines, the macro button) is reached only through MacroHost.
//
// One macro runs at a time. A macro started while another runs is dropped (the menu items
// are disabled then); data that the automatic prefix and postfix macros wrap while one runs
// waits in the macro task's Queued list and runs next, in order. Aborting drops the queue too.
#pragma once

#include "terminal/transmit/SendData.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class CoopToken;
class TransmitQueue;
class TransmitThread;

class MacroHost {
public:
    virtual ~MacroHost() = default;
    virtual TransmitThread* macroThread() const = 0;
    virtual TransmitThread* sender() const = 0;  // the transmit task a macro's text goes through
    virtual bool portOpen() const = 0;
    virtual double symbolTimeUs() = 0;
    virtual void setRTS(bool on) = 0;
    virtual void setDTR(bool on) = 0;
    // A macro started or ended: the window's macro button and menus follow.
    virtual void macroStateChanged() = 0;
};

class MacroRunner : public QObject {
    Q_OBJECT
public:
    MacroRunner(std::unique_ptr<MacroHost> host, TransmitQueue& queue, QObject* parent);
    ~MacroRunner() override;

    // Starts a macro (text as UTF-8; a text file in it is read as it runs) under its label;
    // dropped while one runs. With the connection closed the macro waits, paused, until it
    // opens.
    void start(const SendData& macro, const QString& label);
    // The same for a macro record of the settings ("text<TAB>label").
    void startRecord(const QString& record);
    // Starts it, or queues it behind the running (or queued) macros.
    void startOrQueue(const SendData& macro, const QString& label);
    void abort();

    QCoro::Task<> run(TransmitThread* thread, CoopToken token);
    // Sends a macro's text (escapes expanded) and waits until the transmit task has sent it.
    QCoro::Task<bool> sendText(QByteArray text, CoopToken token);

private:
    void startQueued();
    QCoro::Task<bool> timedBreak(TransmitThread* thread, CoopToken token, double seconds);

    std::unique_ptr<MacroHost> m_host;
    TransmitQueue& m_queue;
};
