/*
 * Swaps test doubles into the shared Seams object and back out. Each setter hands back what the
 * seam held before; the constructor keeps that in the members and the destructor moves it back, so
 * nested instances have to end in the reverse order of their making. The accessors ask the seams
 * for what is installed at that moment, not an instance.
 */
#include "TestSeams.h"

#include "platform/Seams.h"

namespace {
template <typename T, typename Base>
T* as(Base& base)
{
    // Null when the seam holds some other implementation than T.
    return dynamic_cast<T*>(&base);
}
} // namespace

TestSeams::TestSeams()
{
    Seams& s = seams();
    m_prompter = s.setPrompter(std::make_unique<ScriptedPrompter>());
    m_keyboard = s.setKeyboard(std::make_unique<FakeKeyboardState>());
    m_clock = s.setClock(std::make_unique<FakeClock>());
    m_desktop = s.setDesktop(std::make_unique<FakeDesktop>());
    m_commandRunner = s.setCommandRunner(std::make_unique<FakeCommandRunner>());
    m_notifier = s.setNotifier(std::make_unique<FakeNotifier>());
    m_soundPlayer = s.setSoundPlayer(std::make_unique<FakeSoundPlayer>());
}

TestSeams::~TestSeams()
{
    Seams& s = seams();
    s.setPrompter(std::move(m_prompter));
    s.setKeyboard(std::move(m_keyboard));
    s.setClock(std::move(m_clock));
    s.setDesktop(std::move(m_desktop));
    s.setCommandRunner(std::move(m_commandRunner));
    s.setNotifier(std::move(m_notifier));
    s.setSoundPlayer(std::move(m_soundPlayer));
}

void TestSeams::reset()
{
    // The doubles handed back are dropped here, so pointers taken from the accessors earlier
    // dangle. The members stay untouched: the destructor still restores what was there before the
    // constructor.
    Seams& s = seams();
    s.setPrompter(std::make_unique<ScriptedPrompter>());
    s.setKeyboard(std::make_unique<FakeKeyboardState>());
    s.setClock(std::make_unique<FakeClock>());
    s.setDesktop(std::make_unique<FakeDesktop>());
    s.setCommandRunner(std::make_unique<FakeCommandRunner>());
    s.setNotifier(std::make_unique<FakeNotifier>());
    s.setSoundPlayer(std::make_unique<FakeSoundPlayer>());
}

ScriptedPrompter* TestSeams::prompter() { return as<ScriptedPrompter>(seams().prompter()); }
FakeKeyboardState* TestSeams::keyboard() { return as<FakeKeyboardState>(seams().keyboard()); }
FakeClock* TestSeams::clock() { return as<FakeClock>(seams().clock()); }
FakeDesktop* TestSeams::desktop() { return as<FakeDesktop>(seams().desktop()); }
FakeCommandRunner* TestSeams::commandRunner() { return as<FakeCommandRunner>(seams().commandRunner()); }
FakeNotifier* TestSeams::notifier() { return as<FakeNotifier>(seams().notifier()); }
FakeSoundPlayer* TestSeams::soundPlayer() { return as<FakeSoundPlayer>(seams().soundPlayer()); }

// While this lives, TestSeams::clock() returns this new clock.
ScopedFakeClock::ScopedFakeClock() : m_previous(seams().setClock(std::make_unique<FakeClock>())) {}

ScopedFakeClock::~ScopedFakeClock() { seams().setClock(std::move(m_previous)); }
