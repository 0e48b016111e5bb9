// TestSeams: puts a test double in every seam for as long as it lives and restores the
// previous ones afterwards. The test main makes one for the whole test run, so a test never
// opens a real dialog or touches the desktop; reach the doubles through the accessors.
#pragma once

#include "FakeSeams.h"
#include "ScriptedPrompter.h"

#include <memory>

class TestSeams {
public:
    TestSeams();
    ~TestSeams();
    TestSeams(const TestSeams&) = delete;
    TestSeams& operator=(const TestSeams&) = delete;

    // The doubles installed by the innermost live TestSeams.
    static ScriptedPrompter* prompter();
    static FakeKeyboardState* keyboard();
    static FakeClock* clock();
    static FakeDesktop* desktop();
    static FakeCommandRunner* commandRunner();
    static FakeNotifier* notifier();
    static FakeSoundPlayer* soundPlayer();

    // A fresh set of doubles (a clean script) in place of the current ones.
    static void reset();

private:
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<KeyboardState> m_keyboard;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<CommandRunner> m_commandRunner;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<SoundPlayer> m_soundPlayer;
};
