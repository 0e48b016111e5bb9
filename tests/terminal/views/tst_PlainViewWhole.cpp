// The plain view over a receive buffer far bigger than its text area holds: the whole
// buffer reached by scrolling, Find and Copy; the window after the buffer wrapped; text
// and ANSI colours the same whatever chunks the bytes came in, wrapped or not; a window's
// worth of lines laid out however short the lines that came.
#include "TestMain.h"
#include "TestProgress.h"
#include "TestTerminal.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/receive/ReceivePipeline.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <memory>

class tst_PlainViewWhole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scrollFindAndCopyTheWholeBuffer();
    void scrollBarAtTheTopMovesTheWindow();
    void indexFollowsAWrappedBuffer();
    void aLineIntoAFullSmallBufferDrawsWhatIsNew_data();
    void aLineIntoAFullSmallBufferDrawsWhatIsNew();
    void chunksDoNotChangeTheText_data();
    void chunksDoNotChangeTheText();
    void manyShortLinesLayOutAWindow_data();
    void manyShortLinesLayOutAWindow();

private:
    TerminalControl* openWindow(qsizetype bufferSize);
    void feed(const QByteArray& stream, qsizetype piece);
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
};

namespace {

QString pvwShown(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QByteArray pvwLines(qsizetype size)
{
    QByteArray all;
    for (int i = 0; all.size() < size; ++i)
        all += "line " + QByteArray::number(i) + " of a long stream of received text\r\n";
    return all;
}

// Pieces as runs of one style each (neighbours of the same style joined).
QList<QPair<QString, QString>> pvwRuns(const QList<ViewPiece>& pieces)
{
    QList<QPair<QString, QString>> runs;
    for (const ViewPiece& p : pieces) {
        if (p.text.isEmpty())
            continue;
        const QString style = p.style.TextColor.name() + (p.style.Bold ? "b" : "") + (p.style.Italic ? "i" : "")
                              + (p.style.Underline ? "u" : "") + (p.style.Hidden ? "h" : "");
        if (!runs.isEmpty() && runs.last().second == style)
            runs.last().first += p.text;
        else
            runs.append({p.text, style});
    }
    return runs;
}

} // namespace

void tst_PlainViewWhole::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
}

void tst_PlainViewWhole::cleanup()
{
    delete m_window.data();
}

TerminalControl* tst_PlainViewWhole::openWindow(qsizetype bufferSize)
{
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    m_w->connectPort();
    TestTerminal::connectionTimer(m_w)->stop();
    m_w->applySettingsText(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
    return m_w;
}

void tst_PlainViewWhole::feed(const QByteArray& stream, qsizetype piece)
{
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        m_w->injectReceived(stream.mid(at, piece));
        TestTerminal::receivePipeline(m_w).flushDisplay();
        TestTerminal::receivePipeline(m_w).drawNextAtOnce();
    }
    // An update converts for a bounded time: a slow build needs more than one.
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
}

void tst_PlainViewWhole::scrollFindAndCopyTheWholeBuffer()
{
    TerminalControl* w = openWindow(8 * 1024 * 1024);
    const QByteArray all = pvwLines(3 * 1024 * 1024);
    feed(all, 64 * 1024);
    QCOMPARE(w->receiveBuffer()->length(), all.size());
    const QString whole = pvwShown(all);
    // The text area holds a bounded window at the end.
    QVERIFY(TestTerminal::textField(w)->toPlainText().size() <= PlainView::WindowBytes * 3 / 2);
    QVERIFY(whole.endsWith(TestTerminal::textField(w)->toPlainText()));
    QVERIFY(TestTerminal::views(w).plainView().atEnd());

    // Home shows the buffer's first line.
    TestTerminal::views(w).homeDisplay();
    QVERIFY(TestTerminal::textField(w)->toPlainText().startsWith(QLatin1String("line 0 of")));
    QCOMPARE(TestTerminal::textField(w)->verticalScrollBar()->value(), 0);

    // Find reaches a line far from both ends, selects it and scrolls it into view; the
    // next Find goes on after it and wraps to the top.
    TestTerminal::views(w).SearchString = QStringLiteral("LINE 40000 OF");
    TestTerminal::views(w).FindPos = 0;
    TestTerminal::views(w).find();
    const int hit = int(whole.indexOf(QLatin1String("line 40000 of")));
    QCOMPARE(TestTerminal::views(w).FindPos, hit);
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText(), QStringLiteral("line 40000 of"));
    const QRect shown = TestTerminal::textField(w)->cursorRect(TestTerminal::textField(w)->textCursor());
    QVERIFY(TestTerminal::textField(w)->viewport()->rect().intersects(shown));
    QCOMPARE(TestTerminal::views(w).plainSelectedText(), QStringLiteral("line 40000 of"));
    ++TestTerminal::views(w).FindPos;
    TestTerminal::views(w).find();
    QCOMPARE(TestTerminal::views(w).FindPos, hit);  // the only hit, found again from the top

    // Select All and Copy take the whole buffer, not just the window.
    TestTerminal::views(w).plainView().selectAll();
    TestTerminal::views(w).copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);
    // A selection made in the text area copies as it shows.
    QTextCursor c(TestTerminal::textField(w)->document());
    c.setPosition(5);
    c.setPosition(12, QTextCursor::KeepAnchor);
    TestTerminal::textField(w)->setTextCursor(c);
    TestTerminal::views(w).copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), TestTerminal::textField(w)->toPlainText().mid(5, 7));

    // New data brings the view back to the end.
    w->injectReceived("the newest line\r\n");
    TestTerminal::receivePipeline(w).flushDisplay();
    QVERIFY(TestTerminal::views(w).plainView().atEnd());
    QVERIFY(TestTerminal::textField(w)->toPlainText().endsWith(QLatin1String("the newest line\n")));
}

void tst_PlainViewWhole::scrollBarAtTheTopMovesTheWindow()
{
    TerminalControl* w = openWindow(4 * 1024 * 1024);
    const QByteArray all = pvwLines(1024 * 1024);
    feed(all, 256 * 1024);
    w->pauseDisplay(true);
    QScrollBar* bar = TestTerminal::textField(w)->verticalScrollBar();
    const qint64 start = TestTerminal::views(w).plainView().windowStart();
    QVERIFY(start > w->receiveBuffer()->startPosition());
    // The line at the top stays at the top when the window moves back under it.
    bar->setValue(0);
    const QString top = TestTerminal::textField(w)->cursorForPosition(QPoint(0, 2)).block().text();
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::views(w).plainView().windowStart() < start; }, 5000));
    QCOMPARE(TestTerminal::textField(w)->cursorForPosition(QPoint(0, 2)).block().text(), top);
    QVERIFY(bar->value() > 0);
    // Scrolling on to the top of the buffer, step by step.
    const auto windowStart = [&] { return TestTerminal::views(w).plainView().windowStart(); };
    qint64 reached = 0;
    QVERIFY2(waitOnProgress([&] {
        bar->setValue(0);
        return windowStart() == w->receiveBuffer()->startPosition();
    }, windowStart, kProgressStallMs, &reached), qPrintable(QStringLiteral("stopped at %1").arg(reached)));
    QVERIFY(TestTerminal::textField(w)->toPlainText().startsWith(QLatin1String("line 0 of")));
    // And down again to the end.
    QVERIFY2(waitOnProgress([&] {
        bar->setValue(bar->maximum());
        return TestTerminal::views(w).plainView().atEnd();
    }, windowStart, kProgressStallMs, &reached), qPrintable(QStringLiteral("stopped at %1").arg(reached)));
    QVERIFY(pvwShown(all).endsWith(TestTerminal::textField(w)->toPlainText()));
}

void tst_PlainViewWhole::indexFollowsAWrappedBuffer()
{
    TerminalControl* w = openWindow(100'000);
    const QByteArray all = pvwLines(1024 * 1024);
    feed(all, 7000);
    const CircularStringBuffer& ring = *w->receiveBuffer();
    QCOMPARE(ring.length(), qsizetype(100'000));
    const PlainLineIndex& index = TestTerminal::views(w).plainView().index();
    QCOMPARE(index.start(), ring.startPosition());
    QCOMPARE(index.end(), ring.endPosition());
    const QByteArray held = ring.data();
    QCOMPARE(index.lineCount(), held.count("\r\n") + (held.endsWith("\r\n") ? 0 : 1));
    // The whole text is the held bytes' text, from the cut first line on.
    QCOMPARE(TestTerminal::views(w).plainWholeText(), pvwShown(held));
    TestTerminal::views(w).homeDisplay();
    QVERIFY(pvwShown(held).startsWith(TestTerminal::textField(w)->toPlainText().left(1000)));
}

void tst_PlainViewWhole::aLineIntoAFullSmallBufferDrawsWhatIsNew_data()
{
    // %1: the line's number, %2 a colour. Lines of one length drop whole lines; numbered ones
    // cut the first line held anywhere, inside a colour's sequence too. All that the buffer
    // holds fits in a window.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("the same line in colours") << QByteArray("a line \x1b[1;32mof\x1b[0m colours and text, as a device logs it\r\n");
    QTest::newRow("numbered lines begun in colours") << QByteArray("\x1b[3%2mline %1 in a colour\x1b[0m and more text, as a device logs it\r\n");
    QTest::newRow("numbered plain lines") << QByteArray("line %1 of plain text, as a device logs it to its port\r\n");
}

void tst_PlainViewWhole::aLineIntoAFullSmallBufferDrawsWhatIsNew()
{
    // The default buffer, full and dropping a line's worth at each line that comes: the text
    // area takes the new line and its cut first line, not the lines it shows anyway, and
    // still shows all the buffer holds.
    QFETCH(QByteArray, line);
    TerminalControl* w = openWindow(10'000);
    w->settings<ReceiveSettings>().HandleANSIFormatting = true;
    const auto numbered = [&line](int i) {
        return QByteArray(line).replace("%1", QByteArray::number(i)).replace("%2", QByteArray::number(i % 7 + 1));
    };
    QByteArray first;
    for (int i = 0; i < 400; ++i)
        first += numbered(i);
    feed(first, 1000);  // (no piece more than half a window: the window holds all the buffer)
    NewEditField* field = TestTerminal::textField(w);
    qsizetype added = 0;
    QObject::connect(field->document(), &QTextDocument::contentsChange, field,
                     [&added](int, int, int charsAdded) { added += charsAdded; });
    for (int i = 400; i < 450; ++i) {
        added = 0;
        const QByteArray next = numbered(i);
        feed(next, next.size());
        QVERIFY2(added <= 3 * next.size(), qPrintable(QString::number(added)));
        const QString held = pvwShown(w->receiveBuffer()->data()).remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
        // (The held text may begin in the middle of a colour's sequence.)
        QVERIFY2(held.endsWith(field->toPlainText()) && field->toPlainText().size() + 8 >= held.size(),
                 qPrintable(QStringLiteral("line %1: %2 of %3 characters shown").arg(i).arg(field->toPlainText().size()).arg(held.size())));
    }
}

void tst_PlainViewWhole::chunksDoNotChangeTheText_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("ansi");
    QTest::newRow("wrapped, ANSI") << true << true;
    QTest::newRow("unwrapped, ANSI") << false << true;
    QTest::newRow("wrapped, plain") << true << false;
}

void tst_PlainViewWhole::chunksDoNotChangeTheText()
{
    QFETCH(bool, wrap);
    QFETCH(bool, ansi);
    TerminalControl* w = openWindow(1024 * 1024);
    w->settings<ViewSettings>().WrapPlainText = wrap;
    w->settings<ReceiveSettings>().HandleANSIFormatting = ansi;
    TestTerminal::views(w).switchViewerMode(0);
    QCOMPARE(TestTerminal::textField(w)->lineWrapMode(), wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\xc3\xa9t\xc3\xa9 ",
                                  "\r\n", "\x1b[38;5;21mblue", "\x1b[0m", QByteArray(300, 'w') + "\r\n"};
    QRandomGenerator gen(23);
    QByteArray stream;
    while (stream.size() < 400'000)
        stream += parts[gen.bounded(parts.size())];
    // Pieces of 1 to 7 bytes cut escape sequences, characters and CR LF everywhere.
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = at < 20'000 ? 1 + gen.bounded(7) : 4096 + gen.bounded(9000);
        w->injectReceived(stream.mid(at, n));
        at += n;
        TestTerminal::receivePipeline(w).flushDisplay();
        TestTerminal::receivePipeline(w).drawNextAtOnce();
    }
    QVERIFY(TestTerminal::drawCaughtUp(w));
    const QString shown = TestTerminal::textField(w)->toPlainText();
    std::unique_ptr<QTextDocument> edited(TestTerminal::textField(w)->document()->clone());
    QVERIFY(!shown.isEmpty() && TestTerminal::views(w).plainWholeText().endsWith(shown));
    // Drawn again at once from the buffer: the same text and colours where the two windows
    // meet (a window drawn at once may start later than one brought up to date by edits).
    TestTerminal::views(w).plainView().invalidate();
    w->refreshViews();
    const QString rebuilt = TestTerminal::textField(w)->toPlainText();
    QVERIFY(rebuilt.size() > 10'000);
    QVERIFY(shown.endsWith(rebuilt));
    QTextCursor front(edited.get());
    front.setPosition(int(shown.size() - rebuilt.size()), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    QCOMPARE(NewEditField::styleRuns(edited.get(), QColor(1, 2, 3)),
             NewEditField::styleRuns(TestTerminal::textField(w)->document(), QColor(1, 2, 3)));
    // The whole buffer's text and colours are those of the same bytes received at once.
    const QList<ViewPiece> pieces = TestTerminal::views(w).plainView().wholePieces();
    TerminalControl* fed = m_w;
    QPointer<QWidget> fedWindow = m_window;
    openWindow(1024 * 1024);
    m_w->settings<ViewSettings>().WrapPlainText = wrap;
    m_w->settings<ReceiveSettings>().HandleANSIFormatting = ansi;
    TestTerminal::views(m_w).switchViewerMode(0);
    m_w->injectReceived(stream);
    QVERIFY(TestTerminal::drawCaughtUp(m_w));
    QCOMPARE(pvwRuns(TestTerminal::views(m_w).plainView().wholePieces()), pvwRuns(pieces));
    delete m_window.data();
    m_w = fed;
    m_window = fedWindow;
    if (ansi) {
        QVERIFY(!TestTerminal::views(w).plainWholeText().contains(QChar(0x1b)));
        QVERIFY(pvwRuns(pieces).size() > 100);
    }
    // A long line wraps in the wrapping view only.
    const QTextBlock longLine = TestTerminal::textField(w)->document()->find(QString(300, u'w')).block();
    QVERIFY(longLine.isValid());
    QCOMPARE(longLine.layout()->lineCount() > 1, wrap);
}

void tst_PlainViewWhole::manyShortLinesLayOutAWindow_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("direct");
    // Fewer bytes than half a window costs, thousands of lines.
    QTest::newRow("CR storm") << QByteArray("\r") << QStringLiteral("\n") << false;
    QTest::newRow("short lines") << QByteArray("ok\r\n") << QStringLiteral("ok\n") << false;
    QTest::newRow("CR storm, direct append") << QByteArray("\r") << QStringLiteral("\n") << true;
}

void tst_PlainViewWhole::manyShortLinesLayOutAWindow()
{
    // Lines that cost next to nothing each still cost a block each to lay out: thousands of
    // them in one update held the event loop for a fifth of a second.
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    QFETCH(bool, direct);
    TerminalControl* w = openWindow(4 * 1024 * 1024);
    w->settings<ReceiveSettings>().DirectRXtoTextDisplay = direct;
    feed(pvwLines(20'000), 20'000);
    QTextDocument* doc = TestTerminal::textField(w)->document();
    int most = doc->blockCount();
    QObject::connect(doc, &QTextDocument::blockCountChanged, doc, [&most](int n) { most = qMax(most, n); });
    const QByteArray storm = line.repeated(6'000);
    feed(storm, storm.size());
    QVERIFY2(most <= PlainView::WindowLines * 3 / 2 + 1, qPrintable(QStringLiteral("%1 blocks").arg(most)));
    QVERIFY(TestTerminal::textField(w)->toPlainText().endsWith(shown.repeated(20)));
}

QUILLMAR_TEST_MAIN(tst_PlainViewWhole)
#include "tst_PlainViewWhole.moc"
