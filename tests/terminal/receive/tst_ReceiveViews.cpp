// The receive views of a window: the plain view kept equal to a rebuild while it is brought
// up to date by edits, append-and-trim in direct-append mode, the selection moved by
// dropped bytes, pausing and smart pause, keyword spans, the hex rows and mouse selection,
// the raster picture, saving text, and coloured runs checked in the document and in an
// offscreen render against the same words drawn in the same font.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/views/HexView.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/views/TerminalViews.h"
#include "TestWidgets.h"
#include "TestPictures.h"
#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/views/PlainView.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

// Each test opens a window through openWindow(), connected to the port named "null", and puts
// bytes in with injectReceived(), appendViewText() or straight into the receive buffer. The views
// draw later than the bytes arrive, so a test flushes, refreshes or waits before it reads the text
// area, the hex table or the raster picture. init() resets the shared test seams and two
// preferences before each test, and cleanup() deletes the window after it. The helpers before the
// tests turn the document into style runs and count pixels by colour, for the checks on rendered
// images.
class tst_ReceiveViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void plainEditsMatchARebuild_data();
    void plainEditsMatchARebuild();
    void bigBufferViewShowsTheWholeBuffer();
    void appendTrimsAtTwiceTheBuffer();
    void selectionFollowsDroppedBytes();
    void replacedBufferIsRedrawn();
    void pauseAndResume_data();
    void pauseAndResume();
    void smartPauseFollowsScrolling();
    void switchingViewsCarriesTheSelection();
    void keywordSpans();
    void hexRowsAndCells();
    void hexMouseSelection();
    void ctrlWheelStepsFontSizes();
    void rasterWrapsLongLines();
    void saveTextAppends();
    void colouredTextIsRendered_data();
    void colouredTextIsRendered();

private:
    // The caller doesn't own the result: cleanup() deletes its widget through m_w. Open one window
    // per test, since a second call overwrites m_w and leaves the first widget without anyone to
    // delete it.
    TerminalControl* openWindow();
    // A QPointer turns null when the widget is destroyed by other means, so cleanup() can't delete
    // it twice.
    QPointer<QWidget> m_w;
    QTemporaryDir m_dir;
};

namespace {

// The same fixed colour goes into each call, so lists taken before and after a rebuild can be
// compared directly.
QList<NewEditField::StyleRun> viewsRuns(TerminalControl* w)
{
    return NewEditField::styleRuns(TestTerminal::textField(w)->document(), QColor(1, 2, 3));
}

// A pixel count of colours close to c in the image.
int viewsPixelsNear(const QImage& image, const QColor& c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The distance is the sum over the three channels and must stay below the tolerance:
            // with 10, a pixel off by 3 on each channel (9) counts and one off by 4, 3 and 3 (10)
            // doesn't.
            if (qAbs(p.red() - c.red()) + qAbs(p.green() - c.green()) + qAbs(p.blue() - c.blue()) < tolerance)
                ++n;
        }
    return n;
}

// Pixels of text drawn in c over the background, whatever the font and its smoothing: each
// is the background blended towards c by one amount on every channel.
int viewsInkOf(const QImage& image, const QColor& c, const QColor& background)
{
    const int target[3] = {c.red(), c.green(), c.blue()};
    const int base[3] = {background.red(), background.green(), background.blue()};
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const int value[3] = {p.red(), p.green(), p.blue()};
            // The start values lie outside the accepted range, so the first measured channel
            // replaces both. At least one channel of c must differ from the background by 40 or
            // more, or no amount is measured and the test below says nothing about ink.
            double lowest = 2, highest = -1;
            bool fits = true;
            for (int i = 0; i < 3 && fits; ++i) {
                const int span = target[i] - base[i];
                // A channel on which text and background nearly agree can't give an amount:
                // dividing by a small span would magnify noise, and by zero would fail. It only
                // has to stay close to the background.
                if (qAbs(span) < 40) {
                    fits = qAbs(value[i] - base[i]) <= 24;
                    continue;
                }
                // For (128, 0, 0) on white the spans are -127, -255 and -255. A half-covered edge
                // pixel (192, 128, 128) gives 63/127 and twice 127/255, all about 0.5, so it
                // counts as ink.
                const double amount = double(value[i] - base[i]) / span;
                lowest = std::min(lowest, amount);
                highest = std::max(highest, amount);
            }
            // The lower limit leaves out the background and faint edges, and the narrow spread
            // refuses other colours. On white, a (0, 128, 0) pixel measured against (128, 0, 0)
            // gives about 2.0, 0.5 and 1.0, so it isn't counted.
            if (fits && lowest > 0.25 && highest < 1.1 && highest - lowest < 0.2)
                ++n;
        }
    return n;
}


} // namespace

void tst_ReceiveViews::init()
{
    // The test clock, keyboard and prompter are reached through static calls, so a key held down
    // or an answer left over by one test would otherwise reach the next.
    TestSeams::reset();
    // The preferences are shared as well: smartPauseFollowsScrolling() turns this one on and
    // relies on this line to turn it off for the tests after it.
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
}

void tst_ReceiveViews::cleanup()
{
    delete m_w.data();
}

TerminalControl* tst_ReceiveViews::openWindow()
{
    TerminalControl* w = TestTerminal::create();
    m_w = w->widget();
    // connectPort() takes no argument, so the port name has to be in the settings before the call.
    w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    w->connectPort();
    return w;
}

void tst_ReceiveViews::plainEditsMatchARebuild_data()
{
    QTest::addColumn<bool>("ansi");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("plain text") << false << "SystemDefault";
    QTest::newRow("ANSI colours") << true << "SystemDefault";
    // In ISO-8859-1 each byte is one character, so the bytes C3 A9 in the stream make two
    // characters here, where UTF-8 would make one.
    QTest::newRow("ANSI, one byte per character") << true << "ISO-8859-1";
}

// Feeds a random stream in small pieces and, after about one piece in four, keeps what the edits
// produced, forces a rebuild from the buffer and expects the same text and colours. The stream
// then continues on the rebuilt view, so edits are also tested on top of a rebuild.
void tst_ReceiveViews::plainEditsMatchARebuild()
{
    QFETCH(bool, ansi);
    QFETCH(QString, encoding);
    TerminalControl* w = openWindow();
    // The 400 parts average about 7 bytes, some 2800 in all, so a buffer of 300 drops old bytes
    // again and again and the edits must remove text at the front as well as add it at the end.
    w->applySettingsText(QStringLiteral("RXBufferSize = 300"));
    w->settings<ReceiveSettings>().HandleANSIFormatting = ansi;
    w->settings<ReceiveSettings>().PlainTextEncoding = encoding;
    TestTerminal::setRefreshInterval(w, 10);
    // Some parts leave a colour open for the parts after them, and CR and LF also come separately.
    // With the random cuts below, an escape sequence, a line end or a two-byte character can be
    // split between two pieces.
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\xc3\xa9t\xc3\xa9 ",
                                  "\r\n", "line\r", "\n", "\x1b[38;5;21mblue", "\x1b[0m", "\x01\x02"};
    // The seed is fixed, so a failure comes back with the same stream and the same cuts.
    QRandomGenerator gen(11);
    QByteArray stream;
    for (int i = 0; i < 400; ++i)
        stream += parts[gen.bounded(parts.size())];
    for (qsizetype at = 0; at < stream.size();) {
        // A piece is 1 to 40 bytes. Near the end mid() returns only what is left, while the
        // position moves by the full n and ends the loop.
        const qsizetype n = 1 + gen.bounded(40);
        w->injectReceived(stream.mid(at, n));
        at += n;
        if (gen.bounded(4) == 0) {
            TestTerminal::receivePipeline(w).flushDisplay();
            QVERIFY(TestTerminal::views(w).plainView().drawsIn(TestTerminal::textField(w)));  // brought up to date by edits
            // Text and runs must be taken before invalidate(), because the refresh after it
            // replaces what the edits made.
            const QString shown = TestTerminal::textField(w)->toPlainText();
            const auto runs = viewsRuns(w);
            TestTerminal::views(w).plainView().invalidate();  // the next draw rebuilds from the buffer
            w->refreshViews();
            QCOMPARE(TestTerminal::textField(w)->toPlainText(), shown);
            if (ansi)
                QCOMPARE(viewsRuns(w), runs);
        }
    }
}

void tst_ReceiveViews::bigBufferViewShowsTheWholeBuffer()
{
    TerminalControl* w = openWindow();
    // The lines (a little over 400,000 bytes) and the flood of 300,000 both fit, so nothing is
    // dropped and the whole text can be compared at each stage.
    w->applySettingsText(QStringLiteral("RXBufferSize = 1000000"));
    QByteArray all;
    for (int i = 0; all.size() < 400'000; ++i)
        all += "line " + QByteArray::number(i) + "\r\n";
    // Fed in pieces: the text area holds a window ending with the newest text, and the view
    // shows the whole buffer through it.
    for (qsizetype at = 0; at < all.size(); at += 8192) {
        w->injectReceived(all.mid(at, 8192));
        TestTerminal::receivePipeline(w).flushDisplay();
        TestTerminal::receivePipeline(w).drawNextAtOnce();
    }
    QVERIFY(TestTerminal::drawCaughtUp(w));
    QCOMPARE(w->receiveBuffer()->length(), all.size());
    // The text area gives each line end back as a single "\n", so the expected text is changed
    // likewise; the buffer length above is compared with the raw bytes.
    const QString whole = QString::fromLatin1(all).replace("\r\n", "\n");
    const QString text = TestTerminal::textField(w)->toPlainText();
    // The text area may run half a window over before it is cut, so the exact size isn't fixed;
    // the next check proves that whatever it holds is the newest part.
    QVERIFY(text.size() <= PlainView::WindowBytes * 3 / 2);
    QVERIFY(whole.endsWith(text));
    QCOMPARE(TestTerminal::views(w).plainWholeText(), whole);
    // A flood shows its newest bytes without laying out all of them.
    const QByteArray flood(300'000, 'z');
    w->injectReceived(flood);
    QVERIFY(TestTerminal::drawCaughtUp(w));
    // The flood has no line end, so a cut can't wait for one: the bound allows the window plus one
    // line of the greatest length.
    QVERIFY(TestTerminal::textField(w)->toPlainText().size() <= PlainView::WindowBytes + PlainLineIndex::MaxLineBytes);
    QVERIFY(TestTerminal::textField(w)->toPlainText().endsWith("zzz"));
    QCOMPARE(TestTerminal::views(w).plainWholeText(), QString::fromLatin1(all + flood).replace("\r\n", "\n"));
    // The shared selection still names the bytes shown.
    const int last = int(w->receiveBuffer()->length()) - 1;
    // Both ends of a selection are inclusive byte positions, so last - 2 to last is three bytes.
    TestTerminal::views(w).applySelection(last - 2, last);
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText(), QString("zzz"));
    // characterCount() includes the document's final paragraph separator, so one less is the
    // position after the last character.
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectionEnd(), TestTerminal::textField(w)->document()->characterCount() - 1);
    // And back: text selected in the text area names the bytes it shows.
    TestTerminal::views(w).hex().selection() = {-1, -1};
    // The shared selection is cleared first because the one expected below equals the one set by
    // applySelection(): a stale value would pass the check.
    QTextCursor c(TestTerminal::textField(w)->document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
    TestTerminal::textField(w)->setTextCursor(c);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({last - 2, last}));
}

void tst_ReceiveViews::appendTrimsAtTwiceTheBuffer()
{
    TerminalControl* w = openWindow();
    // With a size of 100 the text is trimmed on reaching 200 and goes back to its newest 100
    // characters. 150 + 49 = 199 is still left whole.
    w->applySettingsText(QStringLiteral("RXBufferSize = 100"));
    w->settings<ReceiveSettings>().DirectRXtoTextDisplay = true;
    w->appendViewText(QByteArray(150, 'a'));
    w->appendViewText(QByteArray(49, 'b'));
    QCOMPARE(TestTerminal::textField(w)->toPlainText().size(), 199);
    // A selection in the part that goes is dropped; one after it moves with its text.
    QTextCursor c(TestTerminal::textField(w)->document());
    c.setPosition(160);
    c.setPosition(165, QTextCursor::KeepAnchor);
    TestTerminal::textField(w)->setTextCursor(c);
    // 199 + 51 = 250, so the first 150 characters go: 49 of "b" and 51 of "c" remain, and the
    // selection at 160 to 165 moves to 10 to 15.
    w->appendViewText(QByteArray(51, 'c'));
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString(QByteArray(49, 'b') + QByteArray(51, 'c')));
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectionStart(), 160 - 150);
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText(), QString("bbbbb"));
    c = QTextCursor(TestTerminal::textField(w)->document());
    c.setPosition(5);
    c.setPosition(8, QTextCursor::KeepAnchor);
    TestTerminal::textField(w)->setTextCursor(c);
    // 100 + 100 is exactly the limit and already trims. The first 100 characters go, and with them
    // the selection at 5 to 8.
    w->appendViewText(QByteArray(100, 'd'));
    QVERIFY(!TestTerminal::textField(w)->textCursor().hasSelection());
    // A lone backspace erases the last character: one of four bytes (two code units) too.
    w->settings<ReceiveSettings>().EnableBackspace = true;
    w->appendViewText("\x08");
    QCOMPARE(TestTerminal::textField(w)->toPlainText().size(), 99);
    // The 99 characters grow to 102 code units: one for the two-byte character and two for the
    // four-byte one. The backspace that follows must remove both units of the last, which leaves
    // 100.
    w->appendViewText("\xc3\xa9\xf0\x9f\x98\x80");
    w->appendViewText("\x08");
    QVERIFY(TestTerminal::textField(w)->toPlainText().endsWith(QString::fromUtf8("dd\xc3\xa9")));
    QCOMPARE(TestTerminal::views(w).plainView().madeLength(), 100);
}

void tst_ReceiveViews::selectionFollowsDroppedBytes()
{
    TerminalControl* w = openWindow();
    w->applySettingsText(QStringLiteral("RXBufferSize = 20"));
    w->injectReceived("01234567890123456789");
    TestTerminal::receivePipeline(w).flushDisplay();
    TestTerminal::views(w).hex().selection() = {5, 9};
    // The bytes go straight into the buffer, past the pipeline, so the views learn of them only in
    // refreshViews(). The full buffer of 20 drops three bytes, and the selection moves from 5 to 9
    // to 2 to 6, still on "56789".
    w->receiveBuffer()->append("abc");
    w->refreshViews();
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({2, 6}));
    // The count reads zero after the refresh, although the append went three bytes over the
    // capacity.
    QCOMPARE(w->receiveBuffer()->overflowCount(), qint64(0));
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText(), QString("56789"));
    // Twelve more bytes would move the selection to -10 to -6, wholly before the buffer, so it is
    // cleared instead of cut.
    w->receiveBuffer()->append("defghijklmno");
    w->refreshViews();
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({-1, -1}));
}

void tst_ReceiveViews::replacedBufferIsRedrawn()
{
    // A new buffer starts its stream positions again: the view must not take the new
    // bytes for the ones it holds.
    TerminalControl* w = openWindow();
    w->injectReceived("old text");
    TestTerminal::receivePipeline(w).flushDisplay();
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString("old text"));
    TestTerminal::receivePipeline(w).setBuffer(std::make_unique<CircularStringBuffer>(100));
    // The new text is longer than the old on purpose: a view that went by positions alone would
    // keep its 8 old characters, add the rest and show "old text and more".
    w->receiveBuffer()->append("new text and more");
    TestTerminal::receivePipeline(w).drawNextAtOnce();
    w->refreshViews();
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString("new text and more"));
    // The view goes on from there by edits.
    w->injectReceived(" again");
    TestTerminal::receivePipeline(w).flushDisplay();
    QVERIFY(TestTerminal::views(w).plainView().drawsIn(TestTerminal::textField(w)));
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString("new text and more again"));
}

void tst_ReceiveViews::pauseAndResume_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("redrawn from the buffer") << false;
    QTest::newRow("direct append") << true;
}

// While paused, the buffer goes on taking bytes in both modes and the text area stands still. On
// resuming, one mode catches up from the buffer and the other from the bytes held for it.
void tst_ReceiveViews::pauseAndResume()
{
    QFETCH(bool, direct);
    TerminalControl* w = openWindow();
    w->settings<ReceiveSettings>().DirectRXtoTextDisplay = direct;
    w->injectReceived("one ");
    // The first display is queued, so this check retries until the text appears; pausing before
    // that would leave the text area empty.
    QTRY_COMPARE(TestTerminal::textField(w)->toPlainText(), QString("one "));
    w->pauseDisplay(true);
    w->injectReceived("two ");
    w->injectReceived("three");
    // The display update the data asked for has run (or none was queued) before the view
    // is read.
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::receivePipeline(w).idle(); }, 5000));
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString("one "));
    QCOMPARE(w->receiveBuffer()->data(), QByteArray("one two three"));
    // Direct append doesn't redraw from the buffer, so it must keep the bytes that came during the
    // pause; the other mode finds them in the buffer and holds nothing.
    QCOMPARE(TestTerminal::receivePipeline(w).heldWhilePaused(), direct ? QByteArray("two three") : QByteArray());
    w->pauseDisplay(false);
    // Compared without waiting: resuming has to bring the text up to date before the call returns.
    QCOMPARE(TestTerminal::textField(w)->toPlainText(), QString("one two three"));
    QVERIFY(TestTerminal::receivePipeline(w).heldWhilePaused().isEmpty());
}

void tst_ReceiveViews::smartPauseFollowsScrolling()
{
    AppPrefs::current()->Pref_SmartPause = true;
    TerminalControl* w = openWindow();
    // With the timer stopped, ticks come only from connectionTick(), so the pause can't change
    // between a scroll and the check after it.
    TestTerminal::connectionTimer(w)->stop();
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    w->injectReceived(lines);
    QScrollBar* bar = TestTerminal::textField(w)->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // The recorded position equals the scroll bar's after a draw, so the view's own scrolling
    // isn't taken for the user's; the move below makes the two differ and the next tick pauses.
    QCOMPARE(TestTerminal::views(w).LastScrollPos, bar->value());
    bar->setValue(bar->value() / 2);
    TestTerminal::connectionTick(w);
    QVERIFY(TestTerminal::views(w).pauseDisplay());
    w->injectReceived("held\r\n");
    QVERIFY(!TestTerminal::textField(w)->toPlainText().contains("held"));
    // Scrolling to the end is how the user resumes: the tick notices it, ends the pause and shows
    // the line that was held.
    bar->setValue(bar->maximum());
    TestTerminal::connectionTick(w);
    QVERIFY(!TestTerminal::views(w).pauseDisplay());
    QVERIFY(TestTerminal::textField(w)->toPlainText().contains("held"));
}

void tst_ReceiveViews::switchingViewsCarriesTheSelection()
{
    TerminalControl* w = openWindow();
    w->injectReceived("0123456789abcdef");
    // Drawn once its turn came (another window's update may have been just before).
    QVERIFY(QTest::qWaitFor([&] { return TestTerminal::receivePipeline(w).idle(); }, 5000));
    // Mode 1 is the hex table and mode 0 the text area; the raster test uses mode 3.
    TestTerminal::views(w).switchViewerMode(1);
    TestTerminal::views(w).hex().selection() = {5, 9};
    TestTerminal::views(w).switchViewerMode(0);
    QCOMPARE(TestTerminal::textField(w)->textCursor().selectedText(), QString("56789"));
    // A view whose text is not the buffer byte for byte drops the selection.
    w->injectReceived("\xc3\xa9");
    TestTerminal::receivePipeline(w).flushDisplay();
    TestTerminal::views(w).switchViewerMode(1);
    // The buffer now has 18 bytes shown as 17 characters, so a byte position no longer names a
    // character position, even for bytes that come before the two-byte character.
    TestTerminal::views(w).hex().selection() = {1, 2};
    TestTerminal::views(w).switchViewerMode(0);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({-1, -1}));
}

void tst_ReceiveViews::keywordSpans()
{
    TerminalControl* w = openWindow();
    const auto rule = [](const QString& text, const QColor& c, bool bold, bool line, bool caseSensitive) {
        auto r = std::make_shared<KeywordFormatSet>();
        r->Text = text;
        r->TextColor = c;
        r->Bold = bold;
        r->FormatLine = line;
        r->CaseSensitive = caseSensitive;
        return r;
    };
    // The order matters, because a later rule covers an earlier one where both match: "ERROR" fits
    // the first two rules and "Error" only the first. The rule with empty text comes last, so if
    // it matched, its cyan would spoil the colours checked below.
    w->settings<ViewSettings>().KeywordFormats = {rule("ERR", Qt::red, false, false, false), rule("ERROR", Qt::blue, true, false, true),
                         rule("WARN", Qt::darkGreen, false, true, false), rule("", Qt::cyan, true, false, false)};
    w->settings<ViewSettings>().UseKeywordFormatting = true;
    w->injectReceived("x Error one\r\nERROR two\r\nx WARN disk full\r\nlast WARN");
    TestTerminal::receivePipeline(w).flushDisplay();
    QTextDocument* doc = TestTerminal::textField(w)->document();
    const auto formatAt = [&](const QString& needle, int offset) {
        QTextCursor c = doc->find(needle, 0, QTextDocument::FindCaseSensitively);
        // charFormat() gives the format of the character before the cursor, so the cursor goes one
        // place past the character asked about.
        c.setPosition(c.selectionStart() + offset + 1);
        return c.charFormat();
    };
    QCOMPARE(formatAt("Error", 0).foreground().color(), QColor(Qt::red));  // case-insensitive ERR
    QVERIFY(formatAt("Error", 3).foreground().color() != QColor(Qt::red));     // "o" is not part of it
    // Offset 4 is the last "R", which "ERR" doesn't reach, so only the longer rule can colour it.
    QCOMPARE(formatAt("ERROR", 4).foreground().color(), QColor(Qt::blue));  // the later rule wins
    QVERIFY(formatAt("ERROR", 0).fontWeight() == QFont::Bold);
    QCOMPARE(formatAt("disk full", 8).foreground().color(), QColor(Qt::darkGreen));  // to the end of the line
    QVERIFY(formatAt("x WARN", 0).foreground().color() != QColor(Qt::darkGreen));
    // This keyword ends the text with no line end after it, so a line rule must also stop at the
    // end of the document.
    QCOMPARE(formatAt("last WARN", 8).foreground().color(), QColor(Qt::darkGreen));
}

void tst_ReceiveViews::hexRowsAndCells()
{
    TerminalControl* w = openWindow();
    TestTerminal::views(w).switchViewerMode(1);
    QByteArray data;
    // Bytes 0 to 31 are control characters, which the character column shows as dots, and the last
    // eight are "A" to "H", which mark the end of the data.
    for (int i = 0; i < 40; ++i)
        data += char(i < 32 ? i : 'A' + i - 32);
    w->injectReceived(data);
    TestTerminal::receivePipeline(w).flushDisplay();
    QTableWidget* list = TestTerminal::hexTable(w);
    const int n = TestTerminal::views(w).hex().bytesPerRowValue();
    QVERIFY(n >= 1);
    // The row width is read from the view, not assumed, and the row count rounds up: 16 bytes per
    // row would make (40 + 15) / 16 = 3 rows.
    QCOMPARE(list->rowCount(), (40 + n - 1) / n);
    QCOMPARE(TestTerminal::views(w).hexCellText(0, 0).left(8), QString("00 01 02"));
    QCOMPARE(TestTerminal::views(w).hexCellText(0, 1).left(3), QString("..."));
    const int lastRow = list->rowCount() - 1;
    // A last row that isn't full is padded with spaces; when 40 divides evenly there is no padding
    // to check.
    if (40 % n != 0)
        QVERIFY(TestTerminal::views(w).hexCellText(lastRow, 0).endsWith(' '));
    QVERIFY(TestTerminal::views(w).hexCellText(lastRow, 1).endsWith("H"));
    QCOMPARE(TestTerminal::views(w).LastScrollPos, list->verticalScrollBar()->value());

    // A selection is drawn in the selection colour behind the pairs.
    TestTerminal::views(w).hex().selection() = {0, 2};
    list->viewport()->update();
    const QImage before = list->grab().toImage();
    QVERIFY(viewsPixelsNear(before, list->palette().color(QPalette::Highlight), 10) > 50);
}

void tst_ReceiveViews::hexMouseSelection()
{
    TerminalControl* w = openWindow();
    TestTerminal::views(w).switchViewerMode(1);
    w->injectReceived(QByteArray(64, 'x'));
    TestTerminal::receivePipeline(w).flushDisplay();
    QTableWidget* list = TestTerminal::hexTable(w);
    const int n = TestTerminal::views(w).hex().bytesPerRowValue();
    const int rowY = list->rowViewportPosition(0) + list->rowHeight(0) / 2;
    const QFontMetricsF fm(list->font());
    // Each earlier byte takes three characters, so pair 2 begins after the width of "00 00 ". The
    // width comes from the list's own font, which keeps the clicks on their pairs on any system.
    const auto pairX = [&](int i) { return int(fm.horizontalAdvance(QString("00 ").repeated(i))) + 5 + 3; };

    QWidget* viewport = list->viewport();
    const auto mouse = [viewport](QEvent::Type type, int x, int y) { TestWidgets::mouse(viewport, type, QPoint(x, y)); };

    // The test clock only moves when told to, so it is put well past the 300 ms of a double click;
    // otherwise a press could count as the second of a pair.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    mouse(QEvent::MouseButtonPress, pairX(2), rowY);
    // A press sets only the anchor, and the end stays -1 until a drag or a click with Shift gives
    // it.
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({2, -1}));
    mouse(QEvent::MouseButtonRelease, pairX(2), rowY);
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    // With Shift down the anchor at 2 is kept and the click moves only the other end, giving 2 to
    // 5.
    TestSeams::keyboard()->shiftDown = true;
    mouse(QEvent::MouseButtonPress, pairX(5), rowY);
    mouse(QEvent::MouseButtonRelease, pairX(5), rowY);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({2, 5}));
    TestSeams::keyboard()->shiftDown = false;
    // A second click within 300 ms selects the row.
    TestSeams::clock()->advanceMicroseconds(100'000);
    // The last click was on pair 5 and this one is on pair 1: the time between them decides, not
    // the place, and the whole first row is selected.
    mouse(QEvent::MouseButtonPress, pairX(1), rowY);
    mouse(QEvent::MouseButtonRelease, pairX(1), rowY);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({0, n - 1}));
    // Dragging backwards, then releasing, puts the anchor first.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    mouse(QEvent::MouseButtonPress, pairX(4), rowY);
    mouse(QEvent::MouseMove, pairX(1), rowY);
    mouse(QEvent::MouseButtonRelease, pairX(1), rowY);
    QCOMPARE(TestTerminal::views(w).hex().selection(), QList<int>({1, 4}));
    // A click on no byte clears the selection.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    mouse(QEvent::MouseButtonPress, viewport->width() - 2, viewport->height() - 2);
    // value(0) gives 0 for an empty list, so a missing selection fails the check instead of
    // reading out of range.
    QCOMPARE(TestTerminal::views(w).hex().selection().value(0), -1);
    // The list itself selects nothing: the view keeps its own selection.
    QVERIFY(!list->selectionModel()->hasSelection());
}

void tst_ReceiveViews::ctrlWheelStepsFontSizes()
{
    TerminalControl* w = openWindow();
    TestTerminal::views(w).switchViewerMode(1);
    // The changed flag is cleared first, so that settingsChanged() below speaks for the wheel step
    // alone.
    TestTerminal::dialogTerminal(w)->setChanged(false);
    const int before = w->settings<ViewSettings>().HexFontSize;
    TestSeams::keyboard()->ctrlDown = true;
    const int scroll = TestTerminal::hexTable(w)->verticalScrollBar()->value();
    TestWidgets::wheel(TestTerminal::hexTable(w)->viewport(), QPoint(0, 0), QPoint(0, 1));  // away from the user: larger
    TestSeams::keyboard()->ctrlDown = false;
    QVERIFY(w->settings<ViewSettings>().HexFontSize != before);
    QVERIFY(w->settingsChanged());
    // With Ctrl down the wheel changes the font size and must not scroll the list as well.
    QCOMPARE(TestTerminal::hexTable(w)->verticalScrollBar()->value(), scroll);
}

void tst_ReceiveViews::rasterWrapsLongLines()
{
    TerminalControl* w = openWindow();
    w->settings<ViewSettings>().TextFontColor = QColor(0, 0, 0);
    w->settings<ViewSettings>().TextBackgroundColor = QColor(255, 255, 255);
    // Counts runs of pixel rows that hold a dark pixel. A line of text gives one run as long as
    // its letters have no gap from top to bottom, which is why the tests draw only capitals.
    const auto inkedBands = [&] {
        const QImage& p = TestTerminal::views(w).rasterPicture();
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < p.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < p.width() && !ink; ++x)
                ink = qGray(p.pixel(x, y)) < 128;
            if (ink && !inBand)
                ++bands;
            inBand = ink;
        }
        return bands;
    };
    w->settings<ViewSettings>().WrapPlainText = false;
    TestTerminal::views(w).switchViewerMode(3);
    w->injectReceived(QByteArray(400, 'W'));
    TestTerminal::receivePipeline(w).flushDisplay();
    QCOMPARE(inkedBands(), 1);
    w->settings<ViewSettings>().WrapPlainText = true;
    // Changing the setting draws nothing by itself; the refresh draws the same 400 bytes again,
    // now wrapped.
    w->refreshViews();
    QVERIFY(inkedBands() >= 2);
    // Only the newest lines that fit are drawn, the last at the bottom.
    QByteArray many;
    for (int i = 0; i < 500; ++i)
        many += "W\r\n";
    w->injectReceived(many + "END");
    TestTerminal::receivePipeline(w).flushDisplay();
    // How many lines fit depends on the font, so only a low bound is checked.
    QVERIFY(inkedBands() > 5);
}

void tst_ReceiveViews::saveTextAppends()
{
    TerminalControl* w = openWindow();
    w->widget()->setWindowTitle(QStringLiteral(" A*B * "));
    const QString file = m_dir.filePath("saved.txt");
    // One answer is queued for each saveText() call below, both naming the same file, so the
    // second save has to append to the first.
    TestSeams::prompter()->answerFile(file);
    TestSeams::prompter()->answerFile(file);
    TestTerminal::output(w).saveText("first\r\n");
    // The length is given because a QByteArray made from the literal alone would end at its
    // leading zero byte: 1 + 6 = 7 bytes.
    TestTerminal::output(w).saveText(QByteArray("\x00second", 7));
    QCOMPARE(TestFiles::readBytes(file), QByteArray("first\r\n\x00second", 14));
    const auto requests = TestSeams::prompter()->fileRequests();
    QCOMPARE(requests.size(), 2);
    // The asterisks and the outer spaces of the window title " A*B * " are gone from the suggested
    // name.
    QCOMPARE(requests[0].suggestedName, QString("Quillmar Data (AB).txt"));
    // The second request opens in the folder that the first save used.
    QCOMPARE(requests[1].directory, m_dir.path());
    // Cancelling writes nothing and remembers nothing.
    TestSeams::prompter()->answerFile(QString());
    // Cleared because the earlier saves filled it; only then does an empty folder show that a
    // cancelled save stored none.
    TestTerminal::output(w).LastSaveFolder.clear();
    TestTerminal::output(w).saveText("third");
    QVERIFY(TestTerminal::output(w).LastSaveFolder.isEmpty());
}

void tst_ReceiveViews::colouredTextIsRendered_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("drawn from the buffer") << false;
    QTest::newRow("direct append") << true;
}

void tst_ReceiveViews::colouredTextIsRendered()
{
    QFETCH(bool, direct);
    TerminalControl* w = openWindow();
    w->settings<ReceiveSettings>().HandleANSIFormatting = true;
    w->settings<ReceiveSettings>().DirectRXtoTextDisplay = direct;
    w->widget()->resize(500, 300);
    w->injectReceived("\x1b[31mRED RED RED\x1b[0m plain \x1b[32mGREEN GREEN\x1b[0m\r\n");
    TestTerminal::receivePipeline(w).flushDisplay();
    // The document holds the runs in their colours.
    QColor red, green;
    for (const NewEditField::StyleRun& run : viewsRuns(w)) {
        if (run.text.contains("RED RED RED"))
            red = run.color;
        else if (run.text.contains("GREEN GREEN"))
            green = run.color;
    }
    // Sequence 31 gives the dark red, not full 255; a run that wasn't found leaves an invalid
    // colour and fails here too.
    QCOMPARE(red, QColor(0x80, 0, 0));
    QCOMPARE(green, QColor(0, 0x80, 0));

    // The view draws them in those colours. Fonts differ in weight from one system to the
    // next, so the ink is compared with the same words drawn in the view's own font.
    QWidget* view = TestTerminal::textField(w)->viewport();
    const QImage shot = view->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SHOTS"))
        shot.save(qEnvironmentVariable("QUILLMAR_SHOTS") + "/coloured.png");
    // The background is taken from the picture as its most frequent colour, so the ink is measured
    // against what was really drawn.
    const QColor background = commonestColour(shot);
    // Draws the words once on a picture of the same size and background, in the document's default
    // font. Only the amount of ink is compared, so the place of the text doesn't matter.
    const auto reference = [&](const QString& text, const QColor& c) {
        QImage image(shot.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(TestTerminal::textField(w)->document()->defaultFont());
        painter.setPen(c);
        painter.drawText(QPoint(5, image.height() / 2), text);
        return image;
    };
    const int redInk = viewsInkOf(shot, red, background);
    const int greenInk = viewsInkOf(shot, green, background);
    const int redReference = viewsInkOf(reference("RED RED RED", red), red, background);
    const int greenReference = viewsInkOf(reference("GREEN GREEN", green), green, background);
    // Checked first because with a reference of zero a single pixel would satisfy the lower bounds
    // below.
    QVERIFY2(redReference > 0 && greenReference > 0, "the reference text has no ink");
    // The ink must lie between half and twice the reference, both excluded: a reference of 400
    // allows 201 to 799. That leaves room for differences in smoothing and still catches missing
    // or spreading colour.
    QVERIFY2(redInk * 2 > redReference, qPrintable(QString("%1 of %2").arg(redInk).arg(redReference)));
    QVERIFY2(greenInk * 2 > greenReference, qPrintable(QString("%1 of %2").arg(greenInk).arg(greenReference)));
    // Neither colour bleeds into the other's words or into the plain text.
    QVERIFY(redInk < 2 * redReference);
    QVERIFY(greenInk < 2 * greenReference);
}

QUILLMAR_TEST_MAIN(tst_ReceiveViews)
#include "tst_ReceiveViews.moc"
