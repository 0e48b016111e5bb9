// A window fed by a TCP peer on 127.0.0.1 until its receive buffer is full of text that the
// options make long (TABs at a wide column), then shown in another view or given another
// option in the connection options dialog: the view makes its text again a part per draw, the
// first draw leaving the rest to the draws after it (or the plain view's background rebuild),
// and once it has caught up it shows the whole buffer's text.
#include "TcpPeer.h"
#include "TestMain.h"
#include "TestOptionsDialog.h"
#include "TestTerminal.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QPointer>

class tst_ViewsCatchUp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aRemakeTakesSeveralDrawsAndShowsTheWholeBuffer_data();
    void aRemakeTakesSeveralDrawsAndShowsTheWholeBuffer();

private:
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
};

namespace {

constexpr int kTabWidth = 128;
constexpr int kTabsPerLine = 31;  // a line of 3,974 characters: not cut by the plain view

// Numbered lines of TABs, as many as fill `bytes`.
QByteArray vcuLines(qsizetype bytes, int& lines)
{
    const qsizetype lineBytes = kTabsPerLine + 6 + 1;
    lines = int(bytes / lineBytes);
    QByteArray all;
    all.reserve(lines * lineBytes);
    for (int i = 0; i < lines; ++i)
        all += QByteArray(kTabsPerLine, '\t') + QByteArray::number(i).rightJustified(6, '0') + '\n';
    return all;
}

// How line i shows with the TABs formatted.
QString vcuShownLine(int i)
{
    return QString(kTabsPerLine * kTabWidth, QLatin1Char(' ')) + QString::number(i).rightJustified(6, QLatin1Char('0'));
}

} // namespace

void tst_ViewsCatchUp::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
}

void tst_ViewsCatchUp::cleanup()
{
    if (m_window)
        TestTerminal::setClosing(m_w, true);
    delete m_window.data();
}

void tst_ViewsCatchUp::aRemakeTakesSeveralDrawsAndShowsTheWholeBuffer_data()
{
    QTest::addColumn<int>("view");  // 0 plain, 3 raster
    QTest::addColumn<int>("buffer");
    QTest::addColumn<bool>("switched");  // else the option changed
    // Up to 1 MiB the plain view indexes the buffer from its start, above that it makes the
    // end first and the rest in the background.
    QTest::newRow("plain, 1 MiB, option") << 0 << (1 << 20) << false;
    QTest::newRow("plain, 2 MiB, option") << 0 << (2 << 20) << false;
    QTest::newRow("plain, 2 MiB, switched to") << 0 << (2 << 20) << true;
    // The raster view: one line that never ends, wrapped from its start.
    QTest::newRow("raster, 2 MiB, option") << 3 << (2 << 20) << false;
    QTest::newRow("raster, 2 MiB, switched to") << 3 << (2 << 20) << true;
}

void tst_ViewsCatchUp::aRemakeTakesSeveralDrawsAndShowsTheWholeBuffer()
{
    QFETCH(int, view);
    QFETCH(int, buffer);
    QFETCH(bool, switched);
    int lines = 0;
    const QByteArray sent = view == 0 ? vcuLines(buffer, lines) : QByteArray(buffer, '\t');

    const auto peer = TcpPeer::listen();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->widget()->resize(700, 500);
    m_w->widget()->show();
    m_w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(sent.size()));
    ReceiveSettings& rs = m_w->settings<ReceiveSettings>();
    rs.FormatTABtext = switched;  // else turned on in the options dialog
    rs.FormatTABtextColumnWidth = kTabWidth;
    m_w->settings<ViewSettings>().WrapPlainText = true;
    TestTerminal::views(m_w).switchViewerMode(switched ? 1 : view);
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("TCP:127.0.0.1:%1").arg(peer->port());
    m_w->connectPort();
    QVERIFY(QTest::qWaitFor([&] { return m_w->portOpen(); }, 10000) && peer->waitForConnection());
    peer->send(sent);
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::connection(m_w).ByteCountRX == quint64(sent.size()); }, 60000));
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    PlainView& plain = TestTerminal::views(m_w).plainView();
    QVERIFY(QTest::qWaitFor([&] { return !plain.rebuilding(); }, 60000));

    // The step draws once and converts a part: the rest follows in later draws (the raster
    // view, the plain view up to 1 MiB) or in the plain view's background rebuild, which shows
    // the buffer's newest bytes meanwhile. Whether that preview is made within the first
    // draw depends on the machine's speed, so the work is counted, not the draws.
    if (switched) {
        if (view == 0)
            QVERIFY(TestTerminal::menuAction(m_w, "ViewPlainText"));
        else
            TestTerminal::views(m_w).switchViewerMode(view);
        QCOMPARE(m_w->settings<ViewSettings>().ViewerMode, view);
    } else {
        toggleInOptionsDialog(m_w, "chkFormatTABtext");
        QVERIFY(rs.FormatTABtext);
    }
    const CircularStringBuffer* ring = m_w->receiveBuffer();
    const bool drawsMore = !TestTerminal::receivePipeline(m_w).idle();
    if (view == 0) {
        QVERIFY(drawsMore || plain.rebuilding());
        QVERIFY(plain.index().end() - plain.index().start() < ring->length());
    } else {
        QVERIFY(drawsMore);
    }

    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    QVERIFY(QTest::qWaitFor([&] { return !plain.rebuilding(); }, 60000));
    QCOMPARE(ring->length(), sent.size());
    if (view == 0) {
        // The whole buffer indexed, its lines each whole; its end shows, and Home its top.
        QCOMPARE(plain.index().start(), ring->startPosition());
        QCOMPARE(plain.index().end(), ring->endPosition());
        QCOMPARE(plain.index().lineCount(), lines);
        NewEditField* field = TestTerminal::textField(m_w);
        QVERIFY(field->toPlainText().endsWith(vcuShownLine(lines - 1) + QLatin1Char('\n')));
        TestTerminal::views(m_w).homeDisplay();
        QVERIFY(field->toPlainText().startsWith(vcuShownLine(0) + QLatin1Char('\n') + vcuShownLine(1)));
    } else {
        // Rows of the one line as wide as the first, from the line's start: the last row holds
        // what is left of its length.
        const QStringList rows = TestTerminal::views(m_w).rasterRows();
        QVERIFY(rows.size() >= 2);
        const qint64 columns = rows.first().size();
        const qint64 length = qint64(sent.size()) * kTabWidth;
        for (const QString& row : rows)
            QVERIFY(row.count(QLatin1Char(' ')) == row.size());
        for (qsizetype k = 0; k + 1 < rows.size(); ++k)
            QCOMPARE(rows[k].size(), columns);
        QCOMPARE(rows.last().size(), length % columns ? length % columns : columns);
    }
}

QUILLMAR_TEST_MAIN(tst_ViewsCatchUp)
#include "tst_ViewsCatchUp.moc"
