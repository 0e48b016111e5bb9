// Windows that close from the keyboard give it back to the window they were opened from, so
// Tab, the keys and the menu letters go on without the mouse: the modal dialogs the connection
// options dialog opens from its lists (Enter or Escape), and the About window (Escape). The
// lists' rows that open a dialog (port, baud rate, sizes) open it when Return takes them, not as
// the arrow keys or the wheel pass.
#include "TestMain.h"
#include "TableDialogs.h"
#include "ScriptedPrompter.h"
#include "TestWidgets.h"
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
    QTest::newRow("baud rate, Escape") << "PopBaudrate" << "Custom..." << int(Qt::Key_Escape) << "winBaudRate";
    QTest::newRow("baud rate, Enter") << "PopBaudrate" << "Custom..." << int(Qt::Key_Return) << "winBaudRate";
    QTest::newRow("TCP, Escape") << "PopPort" << "TCP Connection..." << int(Qt::Key_Escape) << "winTCPconfig";
    QTest::newRow("TCP, Enter") << "PopPort" << "TCP Connection..." << int(Qt::Key_Return) << "winTCPconfig";
    // Up from "NULL Device" passes "TCP Connection..." on the way.
    QTest::newRow("custom port, Enter") << "PopPort" << "Custom..." << int(Qt::Key_Return) << "winCustomPort";
    QTest::newRow("text size, Enter") << "popTextSize" << "Other..." << int(Qt::Key_Return) << "winFontSize";
    QTest::newRow("input size, Escape") << "pSizeLineMode" << "Other..." << int(Qt::Key_Escape) << "winFontSize";
    QTest::newRow("hex size, Enter") << "popHexSize" << "Other..." << int(Qt::Key_Return) << "winFontSize";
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
    for (int page = 0; page < options->lbPages()->count() && !combo->isVisible(); ++page)
        options->lbPages()->setCurrentRow(page);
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
    // Down or Up to the row by keyboard, then a key off it and back, and the wheel a notch off
    // and back: the list moves over the row and opens nothing until Return takes it.
    const int target = combo->findText(row);
    QVERIFY(target >= 0);
    const auto step = [](const std::function<void()>& move) {
        move();
        QCoreApplication::processEvents();  // as between a person's keys
        return TestSeams::prompter()->questions().isEmpty();
    };
    const auto press = [](Qt::Key k) { return [k] { QTest::keyClick(QApplication::focusWidget(), k); }; };
    const auto turn = [combo](int notches) { return [combo, notches] { TestWidgets::wheel(combo, {5, 5}, {0, notches}); }; };
    for (int i = 0; i < combo->count() && combo->currentIndex() != target; ++i)
        QVERIFY2(step(press(combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up)), "opened while moving");
    QCOMPARE(combo->currentIndex(), target);
    const int up = target > 0 ? 1 : -1;  // the first row is left downwards
    QVERIFY(step(press(up > 0 ? Qt::Key_Up : Qt::Key_Down)) && combo->currentIndex() != target);
    QVERIFY(step(press(up > 0 ? Qt::Key_Down : Qt::Key_Up)) && combo->currentIndex() == target);
    QVERIFY(step(turn(up)) && combo->currentIndex() != target);
    QVERIFY(step(turn(-up)) && combo->currentIndex() == target);
    QVERIFY(TestSeams::prompter()->questions().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(TestSeams::prompter()->allAnswersUsed());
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
