// What the tests of the windows opened by keys and clicks share (tst_MenusOpenWindowsByKeys,
// tst_ButtonsOpenWindowsByKeys, tst_ClicksOpenWindows): the program on its own X server under
// twm (whose focus follows the pointer; the pointer is off the windows) with a screen reader
// listening over AT-SPI, and the check of one way to a window: reached by keys, or by real clicks
// (ScreenReaderDesktop::step), the window that the last step opens has, within a short wait,
// one focused node while no other window has one, and Tab keeps the focus inside it. The
// tests start with ScreenReaderDesktop::startForKeys.
#pragma once

#include "AtspiReader.h"
#include "ScreenReaderDesktop.h"

#include <QRegularExpression>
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
inline const QStringList kKeywordFormat = kOptions + QStringList{"page Terminal", "tab Add...", "keys space", "window Keyword Format"};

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
        return QStringLiteral("%1: Tab from %2 left %3 nodes focused, and in %4")
            .arg(title, first)
            .arg(desktop.focused(opened).size())
            .arg(focusElsewhere());
    qInfo("%s: %s, then %s", qPrintable(title), qPrintable(first), qPrintable(reader.name(next)));
    desktop.type(closer);
    if (!QTest::qWaitFor([&] { return !desktop.shownWindows().contains(opened); }, 30000))
        return title + QStringLiteral(" did not close");
    return {};
}

// After a check: the windows it left closed, the plain view shown, the pointer off the
// windows, the terminal with the keyboard and connected.
inline void tidy(ScreenReaderDesktop& desktop, const AtspiNode& terminal, const QStringList& steps)
{
    desktop.closeWindowsBut(QStringLiteral("peer"));
    if (steps.value(0).startsWith(QLatin1String("menu View/")))
        (void)desktop.chooseByKeys(QStringLiteral("alt+v"), {QStringLiteral("Plain Text")});
    if (!steps.filter(QRegularExpression(QStringLiteral("^(click|drop) "))).isEmpty()) {
        desktop.parkPointer();
        (void)desktop.giveKeyboardTo(QStringLiteral("peer.QuillmarSettings"));
    }
    (void)QTest::qWaitFor([&] { return desktop.focused(terminal).size() == 1; }, 10000);
    if (!desktop.peer().isConnected()) {
        desktop.type(QStringLiteral("ctrl+k"));
        (void)desktop.peer().waitForConnection(30000);
    }
}

// The test's rows, one a way.
inline void addRows(const QList<Opener>& openers)
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("closer");
    for (const Opener& o : openers)
        QTest::newRow(o.name) << o.steps << QString::fromLatin1(o.closer);
}

// The row's check, and the tidying after it; an error, or empty.
inline QString checkRow(ScreenReaderDesktop& desktop, const AtspiNode& terminal)
{
    QFETCH(QStringList, steps);
    QFETCH(QString, closer);
    const QString error = check(desktop, terminal, steps, closer);
    tidy(desktop, terminal, steps);
    return error;
}

}  // namespace OpenedWindows
