// What the tests of the windows opened by keys share (tst_MenusOpenWindowsByKeys,
// tst_ButtonsOpenWindowsByKeys): the program on its own X server under twm (whose focus
// follows the pointer; the pointer is off the windows) with a screen reader listening over
// AT-SPI, and the check of one way to a window: reached by keys alone
// (ScreenReaderDesktop::step), the window that the last step opens has, within a short wait,
// one focused node while no other window has one, and Tab keeps the focus inside it.
#pragma once

#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"
#include "TcpPeer.h"
#include "prefs/PreferencesNew.h"

#include <QStringList>
#include <QTest>

namespace OpenedWindows {

// A way to a window: the steps, the last of which opens it, and the keys that close it.
struct Opener {
    const char* name;
    QStringList steps;
    const char* closer = "Escape";
};

inline const QStringList kOptions{"menu Connection/Options...", "window Connection Options"};
inline const QStringList kPrefs{"menu File/Preferences...", "window Preferences"};
inline const QStringList kHelp{"menu Help/Help...", "window Quillmar Help"};
inline const QStringList kChart{"menu View/Chart"};

// Starts the desktop and the program (help in its own window, an update check that fails at
// once), connected to its peer, which sent lines of numbers (text to save, a chart with a
// trace); the terminal has the keyboard. An error, or empty.
inline QString start(ScreenReaderDesktop& desktop, AtspiNode& terminal)
{
    PreferencesNew prefs(QStringLiteral("Quillmar"));
    prefs.Put(QStringLiteral("Pref_AllowNotifications"), false);
    prefs.Put(QStringLiteral("Pref_HelpUseBrowser"), false);
    prefs.Put(QStringLiteral("Pref_UpdateServer"), QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()));
    if (!prefs.WriteFile())
        return QStringLiteral("the preferences were not written");
    if (!desktop.start())
        return QString::fromUtf8(desktop.error());
    if (!desktop.x().startWindowManager())
        return QString::fromUtf8(desktop.x().error());
    if (!desktop.reader().listen({QStringLiteral("object:state-changed"), QStringLiteral("focus:")}))
        return desktop.reader().lastError();
    if (!desktop.runProgram(QStringLiteral("AutoConnect = true\n")))
        return QString::fromUtf8(desktop.error());
    if (!desktop.application().isValid())
        return QStringLiteral("the program never joined the accessibility bus");
    terminal = desktop.window(QStringLiteral("peer"));
    quint32 id = 0;
    if (!terminal.isValid()
        || !QTest::qWaitFor([&] { return (id = desktop.x().windowNamed(QStringLiteral("peer.QuillmarSettings"))) != 0; }, 30000))
        return QStringLiteral("the terminal window did not show");
    desktop.x().run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)});
    desktop.peer().send("1,2\r\n2,4\r\n3,6\r\n4,8\r\n");
    if (!QTest::qWaitFor([&] { return desktop.focused(terminal).size() == 1; }, 30000))
        return QStringLiteral("the terminal does not have the keyboard");
    return {};
}

// Follows the way from the terminal's plain view and checks the window it opens; an error,
// or empty. The window is closed after.
inline QString check(ScreenReaderDesktop& desktop, const AtspiNode& terminal, QStringList steps, const QString& closer)
{
    AtspiReader& reader = desktop.reader();
    AtspiNode current = terminal;
    const QString last = steps.takeLast();
    for (const QString& s : std::as_const(steps))
        if (!desktop.step(s, current))
            return QStringLiteral("the step \"%1\" did not work").arg(s);
    const QList<AtspiNode> before = desktop.shownWindows();
    if (!desktop.step(last, current))
        return QStringLiteral("the step \"%1\" did not work").arg(last);
    AtspiNode opened;
    (void)QTest::qWaitFor([&] {
        for (const AtspiNode& w : desktop.shownWindows())
            if (!before.contains(w))
                opened = w;
        return opened.isValid();
    }, 30000);
    if (!opened.isValid())
        return QStringLiteral("no window opened");
    const QString title = reader.name(opened);
    // A window besides it with a focused node.
    const auto focusElsewhere = [&] {
        for (const AtspiNode& w : desktop.shownWindows())
            if (!(w == opened) && !desktop.focused(w).isEmpty())
                return reader.name(w);
        return QString();
    };
    const auto focusedOne = [&] {
        const QList<AtspiNode> now = desktop.focused(opened);
        return now.size() == 1 && focusElsewhere().isEmpty() ? now.first() : AtspiNode();
    };
    AtspiNode at;
    if (!QTest::qWaitFor([&] { return (at = focusedOne()).isValid(); }, 10000))
        return QStringLiteral("%1: %2 nodes focused, and in %3").arg(title).arg(desktop.focused(opened).size()).arg(focusElsewhere());
    // Tab moves on inside it, or stays on its one stop: told as a focus event when it moves.
    const QString first = reader.name(at);
    const int told = reader.events(QStringLiteral("Focus")).size();
    desktop.type(QStringLiteral("Tab"));
    (void)QTest::qWaitFor([&] { return reader.events(QStringLiteral("Focus")).size() > told; }, 3000);
    AtspiNode next;
    if (!QTest::qWaitFor([&] { return (next = focusedOne()).isValid(); }, 10000))
        return QStringLiteral("%1: Tab from %2 left the window for %3").arg(title, first, focusElsewhere());
    qInfo("%s: %s, then %s", qPrintable(title), qPrintable(first), qPrintable(reader.name(next)));
    desktop.type(closer);
    if (!QTest::qWaitFor([&] { return !desktop.shownWindows().contains(opened); }, 30000))
        return title + QStringLiteral(" did not close");
    return {};
}

// After a check: the windows it left closed, the plain view shown, the terminal with the
// keyboard.
inline void tidy(ScreenReaderDesktop& desktop, const AtspiNode& terminal, const QStringList& steps)
{
    desktop.closeWindowsBut(QStringLiteral("peer"));
    if (steps.value(0).startsWith(QLatin1String("menu View/")))
        (void)desktop.chooseByKeys(QStringLiteral("alt+v"), {QStringLiteral("Plain Text")});
    (void)QTest::qWaitFor([&] { return desktop.focused(terminal).size() == 1; }, 10000);
}

}  // namespace OpenedWindows
