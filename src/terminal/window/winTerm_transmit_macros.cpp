// Transmit macros of the terminal window: the macro task's run (the interpreter over the
// parts of MacroParser), starting, pausing and aborting a macro, and the macro menus.
//
// One macro runs at a time. A macro started from a menu while another runs is dropped (the
// items are disabled then); data that the automatic prefix and postfix macros wrap while
// one runs waits in txMacroThread()->Queued and runs next, in order. Aborting drops the
// queue too.
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "prefs/AppPrefs.h"
#include "terminal/settings/MacroModule.h"
#include "terminal/transmit/MacroParser.h"
#include "terminal/transmit/MacroShortcuts.h"
#include "terminal/transmit/TransmitPacing.h"
#include "terminal/transmit/TransmitThread.h"
#include "terminal/transmit/TxMacroMenuItem.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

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

// A timed break from a macro: held for its whole length inside the macro task.
QCoro::Task<bool> macroTimedBreak(winTerm* w, TransmitThread* thread, CoopToken token, double seconds)
{
    const double lengthUs = std::max(1.2 * w->SymbolTime(), seconds * 1e6);
    w->DoSetBreak();
    const qint64 start = transmitClockUs();
    for (;;) {
        const double remaining = lengthUs - double(transmitClockUs() - start);
        if (remaining <= 0)
            break;
        if (!co_await thread->sleepMicroseconds(token, std::max<qint64>(qint64(remaining), 1)))
            co_return false;
    }
    w->DoClearBreak();
    co_return true;
}

void startQueuedMacro(winTerm* w)
{
    TransmitThread* macro = w->txMacroThread();
    if (!macro || macro->isRunning() || macro->Queued.isEmpty())
        return;
    const QPair<QByteArray, QString> next = macro->Queued.takeFirst();
    w->DoTxMacro(next.first, next.second);
}

bool menuIsInMenuBar(QMenu* menu)
{
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (qobject_cast<QMenuBar*>(o))
            return true;
    return false;
}

}  // namespace

QCoro::Task<> winTerm::txMacroThread_Run(TransmitThread* thread, CoopToken token)
{
    thread->Cancel = false;
    // The macro is read part by part as it runs; the parts are kept for further passes.
    MacroReader reader(thread->Data);
    const int repeatCount = reader.repeatCount();
    QList<MacroPart> parts;
    bool allRead = false;
    for (int pass = 0;;) {
        if (thread->Cancel)
            break;
        bool didSomething = false;
        for (qsizetype index = 0;; ++index) {
            if (thread->Cancel)
                break;
            MacroPart part(MacroPart::MacroText, QByteArray());
            if (index < parts.size()) {
                part = parts.at(index);
            } else if (!allRead && reader.next(part, kMacroTextPieceBytes)) {
                if (repeatCount != 1)
                    parts.append(part);
            } else {
                allRead = true;
                break;
            }
            const QByteArray value = part.Value();
            didSomething = didSomething || part.Type() != MacroPart::MacroText || !value.isEmpty();
            bool alive = true;
            switch (part.Type()) {
            case MacroPart::MacroText:
                alive = co_await SendTxMacro(value, token);
                break;
            case MacroPart::MacroDelay:
                alive = co_await macroDelay(thread, token, macroSeconds(value));
                break;
            case MacroPart::MacroRTS:
                SetRTS(macroArgumentIsOn(value));
                break;
            case MacroPart::MacroDTR:
                SetDTR(macroArgumentIsOn(value));
                break;
            case MacroPart::MacroBreak:
                if (macroArgumentIsOn(value))
                    DoSetBreak();
                else if (value.compare("off", Qt::CaseInsensitive) == 0)
                    DoClearBreak();
                else
                    alive = co_await macroTimedBreak(this, thread, token, macroSeconds(value));
                break;
            }
            if (!alive || !co_await thread->yield(token))
                co_return;
        }
        // A pass that sends and waits for nothing (an endless empty macro) must not spin.
        const bool alive = didSomething ? co_await thread->yield(token) : co_await thread->sleepMicroseconds(token, 1000);
        if (!alive)
            co_return;
        if (++pass == repeatCount)
            break;
    }
    QTimer::singleShot(0, this, [this] {
        UpdateMacroButton();
        startQueuedMacro(this);
    });
}

QCoro::Task<bool> winTerm::SendTxMacro(QByteArray text, CoopToken token)
{
    Send(expandMacroEscapes(text), true, true, true, true);
    TransmitThread* macro = txMacroThread();
    while (TransmitThread* tx = txThread()) {
        if (!tx->isRunning())
            break;
        if (!co_await macro->waitForSignal(token, tx, &CoopTask::finished, kMacroSendPollMs))
            co_return false;
    }
    co_return true;
}

void winTerm::DoTxMacro(const QByteArray& macro, const QString& label)
{
    TransmitThread* thread = txMacroThread();
    if (!thread || thread->isRunning())
        return;
    thread->Data = macro;
    thread->Label = label;
    thread->Run();
    UpdateMacroButton();
    if (PortOpen)
        return;
    if (thread->isRunning())
        thread->Pause();
}

void winTerm::DoTxMacroFromStr(const QString& record)
{
    DoTxMacro(MacroModule::GetMacro(record).toUtf8(), MacroModule::GetMacroLabel(record));
}

void winTerm::AbortMacro()
{
    TransmitThread* thread = txMacroThread();
    if (!thread)
        return;
    thread->Cancel = true;
    thread->Queued.clear();
    if (thread->isPaused())
        thread->Kill();
    else
        thread->wakeUp();
}

void winTerm::BuildMacrosMenu(QMenu* menu, bool withShortcuts)
{
    if (!menu)
        return;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 2; --i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            items[i]->deleteLater();  // the item may be the one being chosen right now
    }
    // Every item keeps the state given here: a menu update's automatic enabling leaves it.
    auto add = [menu](TxMacroMenuItem* item, bool enabled) {
        item->setProperty("autoEnable", false);
        item->setEnabled(enabled);
        menu->addAction(item);
    };
    if (settings().TxMacros.isEmpty()) {
        add(new TxMacroMenuItem(QStringLiteral("No Macros defined"), menu), false);
        return;
    }
    const bool running = txMacroThread() && txMacroThread()->isRunning();
    if (running)
        add(new TxMacroMenuItem(QStringLiteral("Abort current macro"), this, menu), true);
    const AppPrefs* app = AppPrefs::current();
    const bool useFunctionKeys = app && app->Pref_TxMacroUseFkeys;
    const bool shortcutsDisabled = app && app->Pref_DisableShortCuts;
    // Menus outside the menu bar show the shortcut but leave the key to the menu bar's item,
    // so one key never belongs to two items of the window.
    const Qt::ShortcutContext context = menuIsInMenuBar(menu) ? Qt::WindowShortcut : Qt::WidgetShortcut;
    for (qsizetype i = 0; i < settings().TxMacros.size(); ++i) {
        auto* item = new TxMacroMenuItem(settings().TxMacros.at(i), this, menu);
        if (withShortcuts) {
            const QString keys = macroShortcutText(int(i), useFunctionKeys, shortcutsDisabled);
            if (!keys.isEmpty()) {
                item->setShortcut(QKeySequence(keys, QKeySequence::PortableText));
                item->setShortcutContext(context);
            }
        }
        add(item, PortOpen && !running);
    }
}
