/*
 * Holds one replaceable object per outside service, starting with the real ones, and keeps a
 * pointer to the set in use. Each setter exchanges one object and gives the former one back.
 * current() turns to a built-in set when none is installed.
 */
#include "platform/Seams.h"

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/Notifier.h"
#include "platform/Prompter.h"
#include "platform/SoundPlayer.h"

namespace {
Seams* g_current = nullptr;

template <typename T>
std::unique_ptr<T> swapIn(std::unique_ptr<T>& slot, std::unique_ptr<T> next)
{
    // After the swap, next holds the former object: the caller owns it and can put it back later,
    // and dropping the result destroys it.
    std::swap(slot, next);
    return next;
}
} // namespace

Seams::Seams()
    : m_prompter(std::make_unique<RealPrompter>())
    , m_keyboard(std::make_unique<RealKeyboardState>())
    , m_clock(std::make_unique<RealClock>())
    , m_desktop(std::make_unique<RealDesktop>())
    , m_commandRunner(std::make_unique<RealCommandRunner>())
    , m_notifier(std::make_unique<RealNotifier>())
    , m_soundPlayer(std::make_unique<RealSoundPlayer>())
{
}

Seams::~Seams()
{
    // Destroying a set that is not in use must leave the pointer alone.
    if (g_current == this)
        g_current = nullptr;
}

std::unique_ptr<Prompter> Seams::setPrompter(std::unique_ptr<Prompter> p) { return swapIn(m_prompter, std::move(p)); }
std::unique_ptr<KeyboardState> Seams::setKeyboard(std::unique_ptr<KeyboardState> k) { return swapIn(m_keyboard, std::move(k)); }
std::unique_ptr<Clock> Seams::setClock(std::unique_ptr<Clock> c) { return swapIn(m_clock, std::move(c)); }
std::unique_ptr<Desktop> Seams::setDesktop(std::unique_ptr<Desktop> d) { return swapIn(m_desktop, std::move(d)); }
std::unique_ptr<CommandRunner> Seams::setCommandRunner(std::unique_ptr<CommandRunner> r) { return swapIn(m_commandRunner, std::move(r)); }
std::unique_ptr<Notifier> Seams::setNotifier(std::unique_ptr<Notifier> n) { return swapIn(m_notifier, std::move(n)); }
std::unique_ptr<SoundPlayer> Seams::setSoundPlayer(std::unique_ptr<SoundPlayer> s) { return swapIn(m_soundPlayer, std::move(s)); }

Seams& Seams::current()
{
    if (!g_current) {
        // Built once, on first need; after install(nullptr) the same set returns, with
        // replacements made in it still there.
        static Seams fallback;
        g_current = &fallback;
    }
    return *g_current;
}

void Seams::install(Seams* seams)
{
    // Takes no ownership, so the caller keeps the set alive.
    g_current = seams;
}
