// Seams: the one place that holds the program's contacts with people and the desktop
// (Prompter, KeyboardState, Clock, Desktop, CommandRunner, Notifier, SoundPlayer).
// The application owns one Seams with the real implementations and installs it as
// current; code reaches them through seams(). A test replaces any of them with a double
// (the setters hand back the previous one so the test can restore it).
//
//   seams().prompter().message({...});
//   auto old = seams().setClock(std::make_unique<FakeClock>());
#pragma once

#include <memory>

class Prompter;
class KeyboardState;
class Clock;
class Desktop;
class CommandRunner;
class Notifier;
class SoundPlayer;

class Seams {
public:
    Seams();  // the real implementations
    ~Seams();
    Seams(const Seams&) = delete;
    Seams& operator=(const Seams&) = delete;

    Prompter& prompter() const { return *m_prompter; }
    KeyboardState& keyboard() const { return *m_keyboard; }
    Clock& clock() const { return *m_clock; }
    Desktop& desktop() const { return *m_desktop; }
    CommandRunner& commandRunner() const { return *m_commandRunner; }
    Notifier& notifier() const { return *m_notifier; }
    SoundPlayer& soundPlayer() const { return *m_soundPlayer; }

    std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p);
    std::unique_ptr<KeyboardState> setKeyboard(std::unique_ptr<KeyboardState> k);
    std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> c);
    std::unique_ptr<Desktop> setDesktop(std::unique_ptr<Desktop> d);
    std::unique_ptr<CommandRunner> setCommandRunner(std::unique_ptr<CommandRunner> r);
    std::unique_ptr<Notifier> setNotifier(std::unique_ptr<Notifier> n);
    std::unique_ptr<SoundPlayer> setSoundPlayer(std::unique_ptr<SoundPlayer> s);

    // The installed set; a default real set is made on first use when none was installed.
    static Seams& current();
    static void install(Seams* seams);

private:
    std::unique_ptr<Prompter> m_prompter;
    std::unique_ptr<KeyboardState> m_keyboard;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<CommandRunner> m_commandRunner;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<SoundPlayer> m_soundPlayer;
};

inline Seams& seams() { return Seams::current(); }
