// Test doubles for the seams other than the Prompter: each records what the program asked
// of it, and the ones that answer can be set by the test.
#pragma once

#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Desktop.h"
#include "platform/KeyboardState.h"
#include "platform/Notifier.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <memory>
#include <qcoro/qcorotimer.h>

class FakeKeyboardState final : public KeyboardState {
public:
    bool shiftDown = false, altDown = false, ctrlDown = false;
    bool shift() const override { return shiftDown; }
    bool alt() const override { return altDown; }
    bool ctrl() const override { return ctrlDown; }
};

// Starts at a fixed date; time moves only when the test advances it.
class FakeClock final : public Clock {
public:
    QDateTime current{QDate(2026, 1, 2), QTime(3, 4, 5, 678)};
    qint64 micros = 1'000'000;
    QDateTime now() const override { return current; }
    qint64 microseconds() const override { return micros; }
    void advanceMicroseconds(qint64 us)
    {
        micros += us;
        current = current.addMSecs(us / 1000);
    }
};

// A FakeClock in the seams for as long as it lives, for a test run without TestSeams: the
// clock stands still unless the test moves it.
class ScopedFakeClock {
public:
    ScopedFakeClock();
    ~ScopedFakeClock();
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

private:
    std::unique_ptr<Clock> m_previous;
};

class FakeDesktop final : public Desktop {
public:
    QStringList calls;  // "openUrl <url>", "openFile <path>", "reveal <path>", "beep", "flash", "onTop 1"
    QList<QUrl> urls;   // every URL opened, as given
    bool openUrlResult = true;  // whether a URL opens; the answer comes from the event loop
    void openUrl(const QUrl& url, Opened done) override
    {
        calls << "openUrl " + url.toString();
        urls << url;
        if (done)
            QTimer::singleShot(0, QCoreApplication::instance(), [done, opened = openUrlResult] { done(opened); });
    }
    bool openFile(const QString& path) override { calls << "openFile " + path; return true; }
    bool revealInFolder(const QString& path) override { calls << "reveal " + path; return true; }
    void beep() override { calls << QStringLiteral("beep"); }
    void flash(QWidget*) override { calls << QStringLiteral("flash"); }
    void setStayOnTop(QWidget*, bool onTop) override { calls << QStringLiteral("onTop %1").arg(onTop); }
};

// Answers from a queue (or with `fallback`), recording each command line; with delayMs set,
// the answer comes that much later from the event loop, like a command that takes its time.
class FakeCommandRunner final : public CommandRunner {
public:
    QList<QStringList> commands;  // program followed by its arguments
    std::deque<CommandResult> results;
    CommandResult fallback;  // not started
    int delayMs = 0;
    std::shared_ptr<int> answered = std::make_shared<int>(0);  // runs that have returned
    QCoro::Task<CommandResult> run(QString program, QStringList arguments, int) override
    {
        commands << (QStringList(program) + arguments);
        CommandResult r = fallback;
        if (!results.empty()) {
            r = results.front();
            results.pop_front();
        }
        std::shared_ptr<int> count = answered;
        if (delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        ++*count;
        co_return r;
    }
};

class FakeNotifier final : public Notifier {
public:
    QList<QPair<QString, QString>> notes;  // title, text
    bool canShow = true;                    // what available() answers
    void notify(const QString& title, const QString& text) override { notes.append({title, text}); }
    bool available() override { return canShow; }
};

class FakeSoundPlayer final : public SoundPlayer {
public:
    QStringList played;
    void play(const QString& wavPath) override { played << wavPath; }
};
