// The port list of a terminal's options dialog worked from the keyboard alone: the arrow keys
// walk to "Custom..." or "TCP Connection...", Return opens its dialog (a real one, running its
// own event loop), and keys end it. Cancel leaves the list as it was, on the row it showed;
// OK adds a row only for a port the list does not hold yet. Each port has one row throughout,
// so Down and Up walk on from the row shown and end on "NULL Device".
#include "FakeSerialDevices.h"
#include "TableDialogs.h"
#include "TestMain.h"
#include "prefs/AppPorts.h"
#include "system/SerialPortList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

class tst_PortRowsByKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void subDialogEndedByKeys_data();
    void subDialogEndedByKeys();

private:
    static QStringList rows(const QComboBox* list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->itemText(i);
        return r;
    }
    // A key to the focused control, with the events it causes handled, as between a
    // person's keys.
    static void press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }
    QPointer<QWidget> m_w;
};

void tst_PortRowsByKeys::init()
{
    m_w = TableDialogs::makeTerminal();
    auto devices = std::make_unique<FakeSerialDevices>();
    devices->devices = {FakeSerialDevices::device(QStringLiteral("/dev/ttyFAKE0"), QStringLiteral("USB Serial Port"))};
    AppPorts::current()->serialPortList().setEnumerator(std::move(devices));
    AppPorts::current()->GetSerialPorts(false, true);
}

void tst_PortRowsByKeys::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
}

void tst_PortRowsByKeys::subDialogEndedByKeys_data()
{
    QTest::addColumn<QString>("port");     // the terminal's
    QTest::addColumn<QString>("row");      // the row Return takes
    QTest::addColumn<QString>("keys");     // typed in the sub-dialog: "text:<typed>", "Return", "Escape",
                                           // "Cancel" (Tab to the Cancel button, Return)
    QTest::addColumn<QString>("added");    // the row OK adds above the action row; "" none
    QTest::addColumn<QString>("selected"); // the row shown afterwards; "" the one shown before
    const QString p0 = QStringLiteral("/dev/ttyFAKE0 (USB Serial Port)");
    const char* const ports[] = {"/dev/ttyFAKE0", "TCP:127.0.0.1:2323", "TCPSERVER:5000", "NULL"};
    for (const char* port : ports)
        for (const char* row : {"Custom...", "TCP Connection..."}) {
            QTest::addRow("%s, %s, Escape", port, row) << port << row << "Escape" << "" << "";
            QTest::addRow("%s, %s, Tab to Cancel, Return", port, row) << port << row << "Cancel" << "" << "";
        }
    // OK with what the list already holds selects that row and adds none.
    QTest::newRow("TCP client, custom port named as the TCP row")
        << "TCP:127.0.0.1:2323" << "Custom..." << "text:TCP:127.0.0.1:2323 Return" << "" << "TCP:127.0.0.1:2323";
    QTest::newRow("TCP client, custom port named as a listed port")
        << "TCP:127.0.0.1:2323" << "Custom..." << "text:/dev/ttyFAKE0 Return" << "" << p0;
    QTest::newRow("serial, custom port NULL") << "/dev/ttyFAKE0" << "Custom..." << "text:NULL Return" << ""
                                              << "NULL Device";
    QTest::newRow("TCP server, TCP dialog unchanged") << "TCPSERVER:5000" << "TCP Connection..." << "Return" << ""
                                                      << "TCPSERVER:5000";
    // A new port: one row of its own.
    QTest::newRow("NULL, a new custom port") << "NULL" << "Custom..." << "text:/dev/ttyX9 Return" << "/dev/ttyX9"
                                             << "/dev/ttyX9";
    QTest::newRow("serial, a new TCP client") << "/dev/ttyFAKE0" << "TCP Connection..." << "text:127.0.0.2 Return"
                                              << "TCP:127.0.0.2:1025" << "TCP:127.0.0.2:1025";
}

void tst_PortRowsByKeys::subDialogEndedByKeys()
{
    QFETCH(QString, port);
    QFETCH(QString, row);
    QFETCH(QString, keys);
    QFETCH(QString, added);
    QFETCH(QString, selected);
    TerminalControl* t = TerminalControl::of(m_w);
    t->settings<ConnectionSettings>().PortName = port;
    TestTerminal::openOptions(t, false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(t));
    QVERIFY(options && TableDialogs::showActive(options));
    QComboBox* list = options->PopPort();
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    const QStringList before = rows(list);
    const QString shown = list->currentText();
    QVERIFY(!shown.isEmpty());

    // The sub-dialog runs its own loop; the keys go to its focused control once it is active.
    TestSeams::prompter()->answerModal([keys](QDialog& dialog) {
        auto* typist = new QTimer(&dialog);
        QObject::connect(typist, &QTimer::timeout, &dialog, [&dialog, typist, keys] {
            if (QApplication::activeWindow() != &dialog || !dialog.focusWidget())
                return;
            typist->stop();
            for (const QString& key : keys.split(u' ')) {
                if (key.startsWith(u"text:")) {
                    QTest::keyClicks(dialog.focusWidget(), key.mid(5));
                    continue;
                }
                for (int i = 0; key == u"Cancel" && i < 10 && dialog.focusWidget()->objectName() != u"btnCancel"; ++i)
                    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
                QTest::keyClick(dialog.focusWidget(), key == u"Escape" ? Qt::Key_Escape : Qt::Key_Return);
            }
        });
        typist->start(20);
        return dialog.exec();
    });
    const int target = list->findText(row);
    for (int i = 0; i < list->count() && list->currentIndex() != target; ++i)
        press(list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(list->currentText(), row);
    press(Qt::Key_Return);
    QTRY_VERIFY(TestSeams::prompter()->allAnswersUsed());
    QVERIFY(options);
    QTRY_COMPARE(QApplication::activeWindow(), options.data());
    QTRY_VERIFY(list->currentText() != row);

    QStringList expected = before;
    if (!added.isEmpty())
        expected.insert(expected.indexOf(row), added);
    QCOMPARE(rows(list), expected);
    QCOMPARE(list->currentText(), selected.isEmpty() ? shown : selected);
    QCOMPARE(options->PortSettingsChanged, !selected.isEmpty());

    // Down and Up walk on from the row shown; Down from the top visits every row once.
    const int at = list->currentIndex();
    if (at + 1 < list->count()) {
        press(Qt::Key_Down);
        QCOMPARE(list->currentIndex(), at + 1);
        press(Qt::Key_Up);
        QCOMPARE(list->currentIndex(), at);
    }
    while (list->currentIndex() > 0)
        press(Qt::Key_Up);
    QStringList walked{list->currentText()};
    for (int i = 1; i < list->count(); ++i) {
        press(Qt::Key_Down);
        walked << list->currentText();
    }
    QCOMPARE(walked, expected);
    QCOMPARE(walked.last(), QString("NULL Device"));
    QCOMPARE(QStringList(walked).removeDuplicates(), 0);
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
    options->btnCancel()->click();
}

QUILLMAR_TEST_MAIN(tst_PortRowsByKeys)
#include "tst_PortRowsByKeys.moc"
