// Every table-built dialog of a terminal window, one after another, as the tests of their
// keyboard order and screen fit walk them: the options dialog as the terminal opens it, with
// the sub-dialogs it opens over itself, the terminal's settings and find dialogs, the chart's
// two dialogs from the chart's menu and the preferences window (every page: ExpertMode).
// The visitor gets each dialog shown and active, with its page list (null without pages);
// the dialog is closed or deleted after it.
//
//   TableDialogs::visit(terminalWidget, [&](QWidget* d, QListWidget* pages) { ... });
#pragma once

#include "TestApp.h"
#include "TestSeams.h"
#include "TestTerminal.h"
#include "terminal/views/TerminalViews.h"
#include "chart/TraceProperySet.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/WinFind.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "prefs/AppPrefs.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/KeywordFormatSet.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace TableDialogs {

// Shown, framed and the active window, so that focus and key presses reach it.
inline bool showActive(QWidget* window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

// What `check` finds on each page of a window with pages, the page selected; `check` gets
// the window's and the page's name.
inline QStringList eachPage(QWidget* window, QListWidget* pages, const std::function<QStringList(const QString&)>& check)
{
    QStringList problems;
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentRow(i);
        problems << check(QStringLiteral("%1 page \"%2\"").arg(window->objectName(), pages->item(i)->text()));
    }
    return problems;
}

// Before a test: fresh seams, the preferences with every page (ExpertMode), and a terminal
// on the null port with one chart trace.
inline QWidget* makeTerminal()
{
    TestSeams::reset();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    AppPrefs* app = AppPrefs::current();
    app->Pref_LastPrefTab = 0;
    app->ExpertMode = true;
    TerminalControl* t = TestTerminal::create();
    t->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    t->settings<ChartSettings>().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    return t->widget();
}

// After a test: the preferences window closed (it outlives the terminal), then the terminal.
inline bool closeAll(QPointer<QWidget>& terminal)
{
    AppPrefs::current()->ExpertMode = false;
    if (QPointer<WinPrefs> prefs = WinPrefs::current()) {
        prefs->reject();
        if (!QTest::qWaitFor([&prefs] { return !prefs; }, 5000))
            return false;
    }
    if (terminal)
        TestTerminal::setClosing(TerminalControl::of(terminal), true);
    delete terminal.data();
    return true;
}

// False when a dialog did not open or show; the visits before it have run.
inline bool visit(QWidget* terminal, const std::function<void(QWidget*, QListWidget*)>& visitor)
{
    TerminalControl* t = TerminalControl::of(terminal);
    const auto one = [&visitor](QWidget* d, QListWidget* pages) {
        if (!d || !showActive(d))
            return false;
        visitor(d, pages);
        return true;
    };
    const auto owned = [&one](QWidget* d) {
        const bool shown = one(d, nullptr);
        delete d;
        return shown;
    };

    TestTerminal::openOptions(t, false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(DialogTerminal::of(terminal)->boundDialog().data());
    if (!options || !one(options, options->lbPages()))
        return false;
    if (!owned(new winBaudRate(options, 9600)) || !owned(new winFontSize(options, 12))
        || !owned(new winKeywordFormats(options, std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000")))))
        return false;
    options->btnCancel()->click();
    if (!QTest::qWaitFor([&options] { return !options; }, 5000))
        return false;

    for (QWidget* d : {static_cast<QWidget*>(new winTCPconfig(terminal)), static_cast<QWidget*>(new winCustomPort(terminal)),
                       static_cast<QWidget*>(new winCaptureFilename(terminal)),
                       static_cast<QWidget*>(new winFileXferConfig(terminal, QStringLiteral("SEND"))),
                       static_cast<QWidget*>(new WinFind(terminal)), static_cast<QWidget*>(new WinFindHex(terminal))})
        if (!owned(d))
            return false;

    TestTerminal::views(t).switchViewerMode(2);
    for (const char* command : {"Chart Properties...", "Trace Properties..."}) {
        QAction item(QString::fromLatin1(command));
        TestTerminal::chart(t).contextMenuAction(&item);
        if (!owned(DialogTerminal::of(terminal)->boundDialog().data()))
            return false;
    }
    TestTerminal::views(t).switchViewerMode(0);

    TestApp::preferencesAction();
    QPointer<WinPrefs> prefs = WinPrefs::current();
    if (!prefs || !one(prefs, prefs->lbPages()))
        return false;
    prefs->reject();
    return QTest::qWaitFor([&prefs] { return !prefs; }, 5000);
}

}  // namespace TableDialogs
