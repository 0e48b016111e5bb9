// A window fed by a TCP peer on 127.0.0.1 until its receive buffer is full of text that the
// options make long (TABs at a wide column), then shown in another view or given another
// option in the connection options dialog: the view makes its text again a part per draw, the
// first draw leaving the rest to the draws after it (or the plain view's background rebuild).
// The rest goes on a slice a pass of the event loop while nothing else waits, so passes of the
// loop without any timer bring it to the end; then the view shows the whole buffer's text.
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
#include "terminal/views/RasterTuning.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QImage>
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
    // The raster view: one line that never ends (a TAB and seven x's, again and again),
    // wrapped from its start.
    QTest::newRow("raster, 2 MiB, option") << 3 << (2 << 20) << false;
    QTest::newRow("raster, 2 MiB, switched to") << 3 << (2 << 20) << true;
}

void tst_ViewsCatchUp::aRemakeTakesSeveralDrawsAndShowsTheWholeBuffer()
{
    QFETCH(int, view);
    QFETCH(int, buffer);
    QFETCH(bool, switched);
    int lines = 0;
    const QByteArray sent = view == 0 ? vcuLines(buffer, lines) : QByteArray("\txxxxxxx").repeated(buffer / 8);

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
    const auto received = [&] { return TestTerminal::connection(m_w).ByteCountRX; };
    QVERIFY(waitOnProgress([&] { return received() == quint64(sent.size()); }, received));
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    PlainView& plain = TestTerminal::views(m_w).plainView();
    const auto progress = [&] { return TestTerminal::drawProgress(m_w); };
    QVERIFY(waitOnProgress([&] { return !plain.rebuilding(); }, progress));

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
    ReceivePipeline& pipeline = TestTerminal::receivePipeline(m_w);
    if (view == 0) {
        QVERIFY(!pipeline.idle() || plain.rebuilding());
        QVERIFY(plain.index().end() - plain.index().start() < ring->length());
    } else {
        QVERIFY(!pipeline.idle());
    }

    // Nothing else waits: each pass of the event loop takes a slice, with no paced update
    // or turn (timers) between. A slice converts a piece (of at least 1 KB) of the buffer,
    // and a text made again grows from the end four times at a time, so these passes are
    // enough however slow the machine.
    const int mostPasses = 8 * buffer / int(RasterTuning::PieceBytes) + 1000;
    int passes = 0;
    for (; passes < mostPasses && (!pipeline.idle() || plain.rebuilding()); ++passes)
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    QVERIFY2(passes < mostPasses, qPrintable(QStringLiteral("after %1 passes without timers: %2")
                                                 .arg(passes)
                                                 .arg(TestTerminal::drawProgress(m_w))));

    QVERIFY(TestTerminal::drawCaughtUp(m_w));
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
        // What a raster view shows that made the whole buffer's text at once: the one line
        // wrapped from its start, the x's where its length puts them.
        const QImage& shown = TestTerminal::views(m_w).rasterPicture();
        QCOMPARE(shown, TestTerminal::rasterPictureOfBuffer(m_w));
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += shown.pixel(x, y) != shown.pixel(0, 0);
        QVERIFY(inked > 0);  // the x's show
    }
}

QUILLMAR_TEST_MAIN(tst_ViewsCatchUp)
#include "tst_ViewsCatchUp.moc"
