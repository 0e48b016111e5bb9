#include "terminal/transmit/MacroRunner.h"

#include "terminal/connection/ConnectionIndicators.h"
#include "terminal/connection/TerminalConnection.h"

#include "terminal/settings/MacroModule.h"

#include "terminal/transmit/MacroParser.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitQueue.h"
#include "terminal/transmit/TransmitThread.h"

#include <QPair>
#include <QTimer>
#include <algorithm>

namespace {

// Longest single sleep of a macro delay; an abort also wakes it at once.
constexpr qint64 kMacroDelaySliceUs = 50000;
// How long the wait for the transmit task looks again without being woken by its end.
constexpr int kMacroSendPollMs = 20;
// Long text (data wrapped by the automatic macros) is read and sent in pieces of this size.
constexpr qsizetype kMacroTextPieceBytes = 256 * 1024;

// Waits `seconds`, ending early on Cancel; a wait of 0 or less gives way once.
QCoro::Task<bool> macroDelay(TransmitThread* thread, CoopToken token, double seconds)
{
    const double us = seconds * 1e6;
    const qint64 start = transmitClockUs();
    for (;;) {
        if (thread->Cancel)
            co_return true;
        const double remaining = us - double(transmitClockUs() - start);
        const bool alive = remaining > 0
                               ? co_await thread->sleepMicroseconds(token, std::min(qint64(remaining), kMacroDelaySliceUs))
                               : co_await thread->yield(token);
        if (!alive)
            co_return false;
        if (us <= double(transmitClockUs() - start))
            co_return true;
    }
}

}  // namespace

MacroRunner::MacroRunner(TransmitQueue& queue, TransmitThread& task, ModemLines& lines, QObject* parent)
    : QObject(parent), m_queue(queue), m_task(task), m_lines(lines)
{
}

MacroRunner::~MacroRunner() = default;

// A timed break from a macro: held for its whole length inside the macro task.
QCoro::Task<bool> MacroRunner::timedBreak(TransmitThread* thread, CoopToken token, double seconds)
{
    const double lengthUs = std::max(1.2 * m_queue.symbolTimeUs(), seconds * 1e6);
    m_queue.setBreak();
    const qint64 start = transmitClockUs();
    for (;;) {
        const double remaining = lengthUs - double(transmitClockUs() - start);
        if (remaining <= 0)
            break;
        if (!co_await thread->sleepMicroseconds(token, std::max<qint64>(qint64(remaining), 1)))
            co_return false;
    }
    m_queue.clearBreak();
    co_return true;
}

QCoro::Task<> MacroRunner::run(TransmitThread* thread, CoopToken token)
{
    thread->Cancel = false;
    // The macro is read part by part as it runs, again from its start for each pass.
    MacroReader reader(thread->Data);
    const int repeatCount = reader.repeatCount();
    for (int pass = 0;;) {
        if (thread->Cancel)
            break;
        if (pass > 0)
            reader.rewind();
        bool didSomething = false;
        MacroPart part(MacroPart::MacroText, QByteArray());
        while (!thread->Cancel && reader.next(part, kMacroTextPieceBytes)) {
            const QByteArray value = part.Value();
            didSomething = didSomething || part.Type() != MacroPart::MacroText || !value.isEmpty();
            bool alive = true;
            switch (part.Type()) {
            case MacroPart::MacroText:
                alive = co_await sendText(value, token);
                break;
            case MacroPart::MacroDelay:
                alive = co_await macroDelay(thread, token, macroSeconds(value));
                break;
            case MacroPart::MacroRTS:
                m_lines.setRTS(macroArgumentIsOn(value));
                break;
            case MacroPart::MacroDTR:
                m_lines.setDTR(macroArgumentIsOn(value));
                break;
            case MacroPart::MacroBreak:
                if (macroArgumentIsOn(value))
                    m_queue.setBreak();
                else if (value.compare("off", Qt::CaseInsensitive) == 0)
                    m_queue.clearBreak();
                else
                    alive = co_await timedBreak(thread, token, macroSeconds(value));
                break;
            }
            if (!alive || !co_await thread->yield(token))
                co_return;
        }
        // A text file in the macro that changed or went ends it.
        if (reader.failed()) {
            m_queue.reportFileFailure(reader.failure());
            break;
        }
        // A pass that sends and waits for nothing (an endless empty macro) must not spin.
        const bool alive = didSomething ? co_await thread->yield(token) : co_await thread->sleepMicroseconds(token, 1000);
        if (!alive)
            co_return;
        if (++pass == repeatCount)
            break;
    }
    QTimer::singleShot(0, this, [this] {
        emit stateChanged();
        startQueued();
    });
}

QCoro::Task<bool> MacroRunner::sendText(QByteArray text, CoopToken token)
{
    m_queue.submit(expandMacroEscapes(text), true, true, true, true);
    TransmitThread& tx = m_queue.sender();
    while (tx.isRunning()) {
        if (!co_await m_task.waitForSignal(token, &tx, &CoopTask::finished, kMacroSendPollMs))
            co_return false;
    }
    co_return true;
}

void MacroRunner::startRecord(const QString& record)
{
    start(MacroModule::GetMacro(record).toUtf8(), MacroModule::GetMacroLabel(record));
}

void MacroRunner::start(const SendData& macro, const QString& label)
{
    startRun(macro, label, false);
}

void MacroRunner::startRun(const SendData& macro, const QString& label, bool wrapped)
{
    if (m_task.isRunning())
        return;
    m_runIsWrapped = wrapped;
    m_task.Data = macro;
    m_task.Label = label;
    m_task.Run();
    emit stateChanged();
    if (m_queue.line().PortOpen)
        return;
    if (m_task.isRunning())
        m_task.Pause();
}

void MacroRunner::startOrQueue(const SendData& macro, const QString& label)
{
    if (m_task.isRunning() || !m_task.Queued.isEmpty())
        m_task.Queued.append({macro, label});
    else
        startRun(macro, label, true);
}

void MacroRunner::startQueued()
{
    if (m_task.isRunning() || m_task.Queued.isEmpty())
        return;
    const QPair<SendData, QString> next = m_task.Queued.takeFirst();
    startRun(next.first, next.second, true);
}

bool MacroRunner::running() const
{
    return m_task.isRunning();
}

void MacroRunner::abort()
{
    m_task.Queued.clear();
    m_queue.dropWrappedTextFiles();
    stopRun();
}

void MacroRunner::dropWrapped()
{
    // Only wrapped data waits its turn.
    m_task.Queued.clear();
    if (!m_task.isRunning() || !m_runIsWrapped)
        return;
    stopRun();
    QTimer::singleShot(0, this, [this] { emit stateChanged(); });
}

void MacroRunner::stopRun()
{
    m_task.Cancel = true;
    m_task.Data.clear();  // the run's own reader lets go of its files as it ends
    if (m_task.isPaused())
        m_task.Kill();
    else
        m_task.wakeUp();
}
