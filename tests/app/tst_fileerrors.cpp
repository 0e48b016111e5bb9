// Every message about a file that could not be written or read says why: settings files
// saved and opened, session files saved and opened, capture files started and appended to,
// received data saved, the preferences file written and read. Where the message's form gives
// the system's error number the number comes with its text ("Error: 2 (No such file or
// directory)"), elsewhere the text alone; a path the program refuses itself says what it is.
#include "TestApp.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "app/App.h"
#include "platform/PrefsFolder.h"
#include "prefs/PreferencesNew.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <sys/stat.h>

class tst_FileErrors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void messagesSayWhy_data();
    void messagesSayWhy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace fileerrors_test {

// The menu item chosen as from the menu bar: the bar brought up to date first.
void choose(TerminalControl* t, const char* item)
{
    TestTerminal::updateMenuBar(t);
    QAction* action = TestTerminal::menuItem(t, item);
    QVERIFY2(action && action->isEnabled(), item);
    action->trigger();
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace fileerrors_test

void tst_FileErrors::initTestCase()
{
    TestApp::createPrefsStores();
}

void tst_FileErrors::init()
{
    TestSeams::reset();
    // New windows on the NULL connection: no question about a missing port.
    QVERIFY(ensurePrefsFolder());
    TestFiles::writeBytes(QDir(prefsFolderPath()).filePath(QStringLiteral("default.QuillmarSettings")), "Port = NULL");
    App::instance()->SuppressDialogs = false;
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_FileErrors::cleanup()
{
    App* app = App::instance();
    app->SuppressDialogs = true;
    for (TerminalControl* w : TerminalControl::openTerminals())
        delete w->widget();
    app->SuppressDialogs = false;
    app->SessionDocument.clear();
    QFile::remove(QDir(prefsFolderPath()).filePath(QStringLiteral("default.QuillmarSettings")));
    QVERIFY2(TestSeams::prompter()->unexpected().isEmpty(), qPrintable(TestSeams::prompter()->unexpected().join("; ")));
}

void tst_FileErrors::messagesSayWhy_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");  // the last line of the message's explanation
    // Each place with its form: the error's number shown ("Error: n (text)"), or its text.
    const QList<QPair<QString, bool>> places{
        {"settings saved", true},   {"settings opened", true}, {"session saved", true},
        {"session opened", false},  {"capture started", false}, {"capture appended", false},
        {"received data saved", false}, {"preferences written", false}, {"preferences read", false},
    };
    const QString missing = "No such file or directory";
    const QString notFolder = "Not a directory";
    for (const auto& [place, numbered] : places) {
        // A missing preferences file is no failure: the first start has none.
        if (place != "preferences read")
            QTest::newRow(qPrintable(place + ", missing folder"))
                << place << "missing folder" << (numbered ? "Error: 2 (" + missing + ")" : missing);
        QTest::newRow(qPrintable(place + ", file for a folder"))
            << place << "file for a folder" << (numbered ? "Error: 20 (" + notFolder + ")" : notFolder);
        QTest::newRow(qPrintable(place + ", FIFO")) << place << "FIFO" << "It is a FIFO (named pipe), not a regular file.";
        QTest::newRow(qPrintable(place + ", folder")) << place << "folder" << "It is a folder, not a regular file.";
    }
}

void tst_FileErrors::messagesSayWhy()
{
    using namespace fileerrors_test;
    QFETCH(QString, place);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    App* app = App::instance();
    auto* p = TestSeams::prompter();

    // The file: its name in a folder of its own, or the preferences file in its folder.
    std::unique_ptr<PreferencesNew> prefs;
    QString folder = m_dir->filePath("files");
    QString name = QStringLiteral("target.txt");
    if (place.startsWith("preferences")) {
        prefs = std::make_unique<PreferencesNew>(QStringLiteral("Quillmar"), m_dir->filePath("config"));
        prefs->Put(QStringLiteral("Key"), QStringLiteral("value"));
        folder = QFileInfo(prefs->PrefsFile()).absolutePath();
        name = QFileInfo(prefs->PrefsFile()).fileName();
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    const QString target = QDir(folder).filePath(name);
    if (failure == "missing folder") {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (failure == "file for a folder") {
        QVERIFY(QDir(folder).removeRecursively());
        TestFiles::writeBytes(folder, "a file where the folder should be");
    } else if (failure == "FIFO") {
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    } else {
        QVERIFY(QDir().mkpath(target));
    }

    TerminalControl* w = app->NewTerminal();
    QVERIFY(w);
    w->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    w->connectPort();
    QVERIFY(w->portOpen());
    QString text;
    QString said;  // what the explanation says before the reason
    if (place == "settings saved") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        choose(w, "FileSaveAs");
        text = "Error writing settings file.";
        said = native(target) + " could not be written.";
    } else if (place == "settings opened") {
        // As File > Open, a session or the automation has the window read it.
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!w->loadSettingsFile(target));
        text = "Error reading settings file.";
        const bool opened = failure == "FIFO" || failure == "folder";
        said = native(target) + (opened ? " could not be read." : " could not be opened.");
    } else if (place == "session saved") {
        QVERIFY(w->saveSettingsTo(m_dir->filePath("window.QuillmarSettings")));
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!app->DoSaveSession(true));
        text = "Error writing session file.";
        said = QFileInfo(target).absoluteFilePath() + " could not be written.";
    } else if (place == "session opened") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        app->DoLoadSession();
        text = "The session could not be loaded.";
        said = QFileInfo(target).absoluteFilePath();
    } else if (place == "capture started" || place == "capture appended") {
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        choose(w, place == "capture started" ? "CapturetoTextfileStart" : "CapturetoTextFileAppend");
        text = "An error occured.";
        said = place == "capture started" ? "The capture file could not be created." : "The capture file could not be opened.";
    } else if (place == "received data saved") {
        w->receiveBuffer()->append("received");
        QMenu menu;
        QVERIFY(TestTerminal::views(w).plainContextMenu(TestTerminal::textField(w), &menu));
        QAction* item = nullptr;
        for (QAction* a : menu.actions())
            if (a->text() == u"Save Receive Buffer Contents...")
                item = a;
        QVERIFY(item && item->isEnabled());
        p->answerFile(target);
        p->answerButton(QStringLiteral("OK"));
        TestTerminal::views(w).plainContextMenuAction(TestTerminal::textField(w), item);
        text = "An error occured.";
        said = "The data could not be written to " + target + ".";
    } else if (place == "preferences written") {
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!prefs->WriteFile());
        text = "Error creating preferences file.";
    } else {
        p->answerButton(QStringLiteral("OK"));
        QVERIFY(!prefs->ReadFile());
        text = "Error reading preferences.";
    }

    QVERIFY2(!p->messages().isEmpty(), qPrintable(p->questions().join("; ")));
    const Prompter::Message shown = p->messages().first();
    QCOMPARE(shown.text, text);
    if (place.startsWith("preferences")) {
        // "Error: " and the reason, as the preferences' own messages put it.
        QVERIFY2(shown.explanation.startsWith("Error: " + reason), qPrintable(shown.explanation));
    } else {
        QCOMPARE(shown.explanation, said + "\n" + reason);
    }
}

QUILLMAR_TEST_MAIN(tst_FileErrors)
#include "tst_fileerrors.moc"
