// Windows that close from the keyboard give it back to the window they were opened from, so
// Tab, the keys and the menu letters go on without the mouse: the modal dialogs the connection
// options dialog opens from its lists (Enter or Escape), and the About window (Escape). The port
// list's action rows open their dialogs when Return takes them, not as the arrow keys pass.
#include "TestMain.h"
#include "TableDialogs.h"
#include "ScriptedPrompter.h"
#include "dialogs/connoptions/OptionsWidgets.h"
#include "windows/AboutWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QTimer>

class tst_KeyboardComesBack : public QObject {
    Q_OBJECT
private slots:
    void init() { m_w = TableDialogs::makeTerminal(); }
    void cleanup() { QVERIFY(TableDialogs::closeAll(m_w)); }
    void keyboardComesBackToTheOptions_data();
    void keyboardComesBackToTheOptions();
    void aboutClosedByEscape();

private:
    QPointer<QWidget> m_w;
};

void tst_KeyboardComesBack::keyboardComesBackToTheOptions_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("baud rate, Escape") << "PopBaudrate" << "Custom..." << int(Qt::Key_Escape) << "";
    QTest::newRow("baud rate, Enter") << "PopBaudrate" << "Custom..." << int(Qt::Key_Return) << "";
    QTest::newRow("TCP, Escape") << "PopPort" << "TCP Connection..." << int(Qt::Key_Escape) << "winTCPconfig";
    QTest::newRow("TCP, Enter") << "PopPort" << "TCP Connection..." << int(Qt::Key_Return) << "winTCPconfig";
    // Up from "NULL Device" passes "TCP Connection..." on the way.
    QTest::newRow("custom port, Enter") << "PopPort" << "Custom..." << int(Qt::Key_Return) << "winCustomPort";
}

void tst_KeyboardComesBack::keyboardComesBackToTheOptions()
{
    QFETCH(QString, list);
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(QString, dialog);
    TestTerminal::openOptions(TerminalControl::of(m_w), false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
    QVERIFY(options && TableDialogs::showActive(options));
    auto* combo = options->findChild<QComboBox*>(list);
    QVERIFY(combo);
    combo->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), combo);

    // The sub-dialog runs its own loop, shown and active, and is ended by its key.
    QString asked;
    TestSeams::prompter()->answerModal([&asked, key](QDialog& dialog) {
        asked = dialog.objectName();
        auto* press = new QTimer(&dialog);
        QObject::connect(press, &QTimer::timeout, &dialog, [&dialog, press, key] {
            if (QApplication::activeWindow() != &dialog || !dialog.focusWidget())
                return;
            press->stop();
            QTest::keyClick(dialog.focusWidget(), Qt::Key(key));
        });
        press->start(20);
        return dialog.exec();
    });
    // Down or Up to the row by keyboard: the baud list opens its dialog as the row is reached;
    // the port list moves over its action rows and opens one when Return takes it.
    const int target = combo->findText(row);
    QVERIFY(target >= 0);
    while (combo->currentIndex() != target && TestSeams::prompter()->questions().isEmpty()) {
        QTest::keyClick(QApplication::focusWidget(), combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();  // as between a person's keys
    }
    if (!dialog.isEmpty()) {
        QCOMPARE(combo->currentIndex(), target);
        QVERIFY(TestSeams::prompter()->questions().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTRY_VERIFY(TestSeams::prompter()->allAnswersUsed());
    QVERIFY(!asked.isEmpty());
    if (!dialog.isEmpty())
        QCOMPARE(asked, dialog);
    QVERIFY(options && options->isVisible());  // Return took the row, not the dialog's OK

    QVERIFY(options);
    QTRY_COMPARE(QApplication::activeWindow(), options.data());
    QCOMPARE(QApplication::focusWidget(), combo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != combo);
    QCOMPARE(QApplication::focusWidget()->window(), options.data());
}

void tst_KeyboardComesBack::aboutClosedByEscape()
{
    QVERIFY(TableDialogs::showActive(m_w));
    QAction* about = TestTerminal::menuBar(TerminalControl::of(m_w))->findChild<QAction*>(QStringLiteral("AppleAbout"));
    QVERIFY(about);
    about->trigger();
    QPointer<AboutWindow> shown = AboutWindow::current();
    QVERIFY(shown);
    QTRY_COMPARE(QApplication::activeWindow(), shown.data());
    QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown.data(), Qt::Key_Escape);
    QTRY_VERIFY(!shown || !shown->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), m_w.data());
    delete shown.data();
}

QUILLMAR_TEST_MAIN(tst_KeyboardComesBack)
#include "tst_KeyboardComesBack.moc"
