// A window holding megabytes received from a TCP peer on 127.0.0.1, restyled from the
// connection options dialog: the end shows the new text once the view caught up while the
// rest of the buffer is converted in the background, Home, Find, Select All and Copy give the whole buffer's
// new text exactly even before that ends, a scroll past the window's top moves it once the
// conversion reached it, and the window goes on receiving and drawing meanwhile.
#include "TcpPeer.h"
#include "TestAnsi.h"
#include "TestMain.h"
#include "TestOptionsDialog.h"
#include "TestTerminal.h"
#include "WindowProgress.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>

class tst_PlainViewRestyle : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restyleFromTheOptionsDialog();

private:
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
};

namespace {

// Lines with colours, a TAB and a control character (shown as it is or as the non-printable
// character, by the option the test changes).
QByteArray pvrLines(int from, int count)
{
    QByteArray all;
    for (int i = from; i < from + count; ++i)
        all += "line " + QByteArray::number(i).rightJustified(6, '0') + " \x1b[1;31mhot\x1b[0m\tand\x01 cold "
               + QByteArray(i % 40, '-') + "\r\n";
    return all;
}

// What the view shows for the bytes.
QString pvrShown(const QByteArray& bytes, const ReceiveSettings& rs)
{
    return testShownText(bytes, filterOptions(rs, AppPrefs::current()));
}

} // namespace

void tst_PlainViewRestyle::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
}

void tst_PlainViewRestyle::cleanup()
{
    if (m_window)
        TestTerminal::setClosing(m_w, true);
    delete m_window.data();
}

void tst_PlainViewRestyle::restyleFromTheOptionsDialog()
{
    const auto peer = TcpPeer::listen();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->widget()->resize(700, 500);
    m_w->widget()->show();
    m_w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(16 * 1024 * 1024));
    m_w->settings<ReceiveSettings>().HandleANSIFormatting = true;
    m_w->settings<ReceiveSettings>().ConvertNonPrint = false;
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) && peer->waitForConnection());

    // More than the view converts at once.
    QByteArray sent = pvrLines(0, 40'000);
    QVERIFY(sent.size() > PlainView::Rebuilding().syncBytes * 2);
    peer->send(sent);
    QVERIFY(WindowProgress::tookIn(m_w, quint64(sent.size())));
    QVERIFY(WindowProgress::until(m_w, [&] { return !TestTerminal::views(m_w).plainView().rebuilding(); }, "the rebuild"));
    const ReceiveSettings& rs = m_w->settings<ReceiveSettings>();
    const QString shown = pvrShown(sent, rs);
    QVERIFY(WindowProgress::until(m_w, [&] { return shown.endsWith(TestTerminal::textField(m_w)->toPlainText()); }, "the view"));

    // Control characters shown as the non-printable character: the end shows it once the
    // view has caught up (each draw converts for a bounded time), while the whole buffer is
    // still being converted.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(rs.ConvertNonPrint);
    const QString converted = pvrShown(sent, rs);
    QVERIFY(converted != pvrShown(sent, [&] {
                ReceiveSettings before = rs;
                before.ConvertNonPrint = false;
                return before;
            }()));
    PlainView& view = TestTerminal::views(m_w).plainView();
    QVERIFY(view.rebuilding());
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    const QString end = TestTerminal::textField(m_w)->toPlainText();
    QVERIFY(end.size() > 1000);
    QVERIFY(converted.endsWith(end));

    // Home: the buffer's first lines in the new style, without converting all of it: the
    // conversion goes on (unless it ended while the view caught up, as on a slow machine).
    const bool converting = view.rebuilding();
    TestTerminal::views(m_w).homeDisplay();
    const QString top = TestTerminal::textField(m_w)->toPlainText();
    QVERIFY(top.size() > 1000);
    QVERIFY(converted.startsWith(top));
    QCOMPARE(TestTerminal::textField(m_w)->verticalScrollBar()->value(), 0);
    QCOMPARE(view.rebuilding(), converting);

    // Find: a line near the end, at its place in the whole new text.
    const QString needle = QStringLiteral("LINE 039990 HOT");
    TestTerminal::views(m_w).SearchString = needle;
    TestTerminal::views(m_w).FindPos = 0;
    TestTerminal::views(m_w).find();
    QCOMPARE(TestTerminal::views(m_w).FindPos, int(converted.indexOf(needle, 0, Qt::CaseInsensitive)));
    QCOMPARE(TestTerminal::views(m_w).plainSelectedText().toUpper(), needle);

    // Select All and Copy: the whole buffer's new text.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(view.rebuilding());
    const QString plainAgain = pvrShown(sent, rs);
    // Home before the event loop runs again: the first lines, the conversion still going on.
    TestTerminal::views(m_w).homeDisplay();
    const QString topAgain = TestTerminal::textField(m_w)->toPlainText();
    QVERIFY(topAgain.size() > 1000);
    QVERIFY(plainAgain.startsWith(topAgain));
    QVERIFY(view.rebuilding());
    TestTerminal::views(m_w).plainView().selectAll();
    TestTerminal::views(m_w).copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), plainAgain);

    // Restyled once more: the scroll bar at the top of the window shown at the end moves the
    // window up once the buffer is converted, over the exact text.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(view.rebuilding());
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    NewEditField* field = TestTerminal::textField(m_w);
    const QString firstLine = field->toPlainText().section(QLatin1Char('\n'), 0, 0);
    field->verticalScrollBar()->setValue(0);
    QVERIFY(WindowProgress::until(m_w, [&] { return !field->toPlainText().startsWith(firstLine); }, "the move up"));
    QVERIFY(!view.rebuilding());
    const QString moved = field->toPlainText();
    QVERIFY(moved.indexOf(QLatin1Char('\n') + firstLine + QLatin1Char('\n')) > 0);
    QVERIFY(pvrShown(sent, rs).contains(moved));

    // And again: the window goes on receiving and drawing the new lines while the buffer is
    // converted; in the end the text area and the whole text are the new ones.
    toggleInOptionsDialog(m_w, "chkConvertNonPrint");
    QVERIFY(view.rebuilding());
    const QByteArray more = pvrLines(40'000, 2000) + "the last line";
    peer->send(more);
    sent += more;
    QVERIFY(WindowProgress::until(m_w, [&] { return TestTerminal::textField(m_w)->toPlainText().endsWith(QLatin1String("the last line")); },
                                  "the view"));
    QVERIFY(WindowProgress::until(m_w, [&] { return !view.rebuilding(); }, "the rebuild"));
    QCOMPARE(TestTerminal::connection(m_w).ByteCountRX, quint64(sent.size()));
    const QString all = pvrShown(sent, rs);
    QVERIFY(all.endsWith(TestTerminal::textField(m_w)->toPlainText()));
    QCOMPARE(TestTerminal::views(m_w).plainWholeText(), all);
}

QUILLMAR_TEST_MAIN(tst_PlainViewRestyle)
#include "tst_PlainViewRestyle.moc"
