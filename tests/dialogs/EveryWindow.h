// Every window the program opens, over a terminal window (TableDialogs::makeTerminal), kind by
// kind, as the tests that check them all walk them: the terminal itself, its table-built
// dialogs (TableDialogs::visit), the other dialogs and windows, and the modal windows the
// program asks through (message boxes, Qt's file, colour and font choosers), each given from
// inside its own loop. The visitor gets each window shown and active, with its page list (null
// without pages); the window is closed or deleted after it, the terminal left to the test.
// windowClassesInSources() names the top-level window classes the sources define, and
// unvisitedClasses() those a test never visited.
//
//   for (const QString& kind : EveryWindow::kinds())
//       QVERIFY(EveryWindow::visit(terminal, kind, [&](QWidget* w, QListWidget* pages) { ... }));
#pragma once

#include "TableDialogs.h"
#include "dialogs/WinMacros.h"
#include "dialogs/WinSendProgress.h"
#include "dialogs/winSendString.h"
#include "filetransfer/WinFileXferProgress.h"
#include "platform/Prompter.h"
#include "terminal/transmit/SendProgress.h"
#include "ui/debug.h"
#include "windows/AboutWindow.h"
#include "windows/winErr.h"
#include "windows/winHelp.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace EveryWindow {

inline QStringList kinds()
{
    return {QStringLiteral("terminal"),      QStringLiteral("table dialogs"),     QStringLiteral("Send String"),
            QStringLiteral("Macros"),        QStringLiteral("Send Progress"),     QStringLiteral("Transfer Progress"),
            QStringLiteral("Help"),          QStringLiteral("About"),             QStringLiteral("Error Report"),
            QStringLiteral("Debug"),         QStringLiteral("message box"),       QStringLiteral("message box, selectable"),
            QStringLiteral("file chooser"),  QStringLiteral("colour chooser"),    QStringLiteral("font chooser")};
}

// False when a window of the kind did not open or show (the visits before it have run).
inline bool visit(QWidget* terminal, const QString& kind, const std::function<void(QWidget*, QListWidget*)>& visitor)
{
    const auto shown = [&visitor](QWidget* w) {
        if (!w || !TableDialogs::showActive(w))
            return false;
        visitor(w, nullptr);
        return true;
    };
    const auto owned = [&shown](QWidget* w) {
        const QPointer<QWidget> kept = w;
        const bool ok = shown(w);
        delete kept.data();
        return ok;
    };
    if (kind == QLatin1String("terminal"))
        return shown(terminal);
    if (kind == QLatin1String("table dialogs"))
        return TableDialogs::visit(terminal, visitor);
    if (kind == QLatin1String("Send String"))
        return owned(new winSendString(terminal));
    if (kind == QLatin1String("Macros"))
        return owned(new WinMacros(terminal));
    if (kind == QLatin1String("Send Progress")) {
        auto progress = std::make_shared<SendProgress>();
        progress->ProgText = QStringLiteral("Sending");
        return owned(new WinSendProgress(terminal, progress));
    }
    if (kind == QLatin1String("Transfer Progress"))
        return owned(new WinFileXferProgress(terminal, QStringLiteral("Lab bench")));
    if (kind == QLatin1String("Help")) {
        winHelp::instance()->Show(QStringLiteral("SerialPort"));
        return owned(winHelp::current());
    }
    if (kind == QLatin1String("About")) {
        AboutWindow::instance()->Show(true);
        return owned(AboutWindow::current());
    }
    if (kind == QLatin1String("Error Report"))
        return owned(winErr::instance());  // as ShowError shows it, without its modal loop
    if (kind == QLatin1String("Debug"))
        return owned(debug::instance());

    // The modal windows the program asks through: visited from inside their loop.
    bool opened = false;
    QTimer::singleShot(0, terminal, [&] {
        (void)QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }, 10000);
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        opened = TableDialogs::showActive(modal);
        if (opened)
            visitor(modal, nullptr);
        modal->reject();
    });
    RealPrompter prompter;
    if (kind == QLatin1String("file chooser")) {
        Prompter::FileRequest r;
        r.title = QStringLiteral("Open Settings");
        r.prompt = QStringLiteral("Choose the settings to open.");
        r.parent = terminal;
        (void)prompter.openFile(r);
    } else if (kind == QLatin1String("colour chooser")) {
        (void)prompter.selectColor(Qt::red, QStringLiteral("Text Colour"), terminal);
    } else if (kind == QLatin1String("font chooser")) {
        (void)prompter.selectFont(QApplication::font(), QStringLiteral("Font"), terminal);
    } else {
        // A message box as the program asks: its buttons, the default one focused.
        Prompter::Message m;
        m.title = QStringLiteral("Quillmar");
        m.text = QStringLiteral("Start with a connection to a port?");
        m.explanation = QStringLiteral("You can change this later in the preferences.");
        m.buttons = {QStringLiteral("Connect"), QStringLiteral("Not Now"), QStringLiteral("Cancel")};
        m.cancelButton = 2;
        m.parent = terminal;
        m.selectable = kind.endsWith(QLatin1String("selectable"));
        (void)prompter.message(m);
    }
    return opened;
}

// The top-level window classes the sources define: those made from a Qt window class, or
// from a plain widget made as a window, and the classes made from those, less the bases of
// others; and Qt's message boxes and choosers that the sources make.
inline QSet<QString> windowClassesInSources()
{
    // The build folder (the program's, else the one above the tests') names its sources.
    const QString binary = qEnvironmentVariable("QUILLMAR_BINARY");
    const QString build = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : QFileInfo(binary).absolutePath();
    QString home;
    QFile cache(build + QStringLiteral("/CMakeCache.txt"));
    if (cache.open(QIODevice::ReadOnly))
        for (const QByteArray& line : cache.readAll().split('\n'))
            if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
                home = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1)).trimmed();
    const QDir src(home + QStringLiteral("/src"));
    static const QRegularExpression derives(QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(\w+))"));
    static const QRegularExpression madeAsWindow(
        QStringLiteral(R"((\w+)::\1\([^)]*\)\s*:\s*QWidget\([^)]*Qt::(?:Window|Tool|Dialog)\b)"));
    static const QRegularExpression qtDialog(
        QStringLiteral(R"(\b(QMessageBox|QFileDialog|QColorDialog|QFontDialog)(?:\s*\(|::get))"));
    QHash<QString, QString> baseOf;
    QSet<QString> windows{QStringLiteral("QDialog"), QStringLiteral("QMainWindow"), QStringLiteral("QMessageBox")};
    QSet<QString> found;
    QDirIterator it(src.absolutePath(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = derives.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
        for (auto m = madeAsWindow.globalMatch(text); m.hasNext();)
            windows.insert(m.next().captured(1));
        for (auto m = qtDialog.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured(1));
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (auto b = baseOf.cbegin(); b != baseOf.cend(); ++b)
            if (windows.contains(b.value()) && !windows.contains(b.key())) {
                windows.insert(b.key());
                grew = true;
            }
    }
    QSet<QString> bases(baseOf.cbegin(), baseOf.cend());
    for (const QString& w : std::as_const(windows))
        if (!bases.contains(w) && w != QLatin1String("QDialog") && w != QLatin1String("QMainWindow")
            && w != QLatin1String("QMessageBox"))
            found.insert(w);
    return found;
}

// What a test that visited the window classes `visited` missed of the sources' classes,
// sorted; a note that the sources were not found when they were not.
inline QStringList unvisitedClasses(const QSet<QString>& visited)
{
    const QSet<QString> inSources = windowClassesInSources();
    if (!inSources.contains(QStringLiteral("winTerm")) || !inSources.contains(QStringLiteral("winSendString")))
        return {QStringLiteral("(the sources' window classes were not found)")};
    QStringList missed;
    for (const QString& c : inSources)
        if (!visited.contains(c))
            missed << c;
    missed.sort();
    return missed;
}

}  // namespace EveryWindow
