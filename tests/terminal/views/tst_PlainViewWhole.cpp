// The plain view over a receive buffer far bigger than its text area holds: the whole
// buffer reached by scrolling, Find and Copy; the window after the buffer wrapped; text
// and ANSI colours the same whatever chunks the bytes came in, wrapped or not.
#include "TestMain.h"
#include "controls/NewEditField.h"
#include "prefs/AppContext.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainView.h"
#include "terminal/window/winTerm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

class tst_PlainViewWhole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scrollFindAndCopyTheWholeBuffer();
    void scrollBarAtTheTopMovesTheWindow();
    void indexFollowsAWrappedBuffer();
    void chunksDoNotChangeTheText_data();
    void chunksDoNotChangeTheText();

private:
    winTerm* openWindow(qsizetype bufferSize);
    void feed(const QByteArray& stream, qsizetype piece);
    QPointer<winTerm> m_w;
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
    delete m_w.data();
}

winTerm* tst_PlainViewWhole::openWindow(qsizetype bufferSize)
{
    m_w = new winTerm;
    m_w->settings().PortName = QStringLiteral("null");
    m_w->DoConnect();
    m_w->ConnectionTimer()->stop();
    m_w->ApplySettings(QStringLiteral("RXBufferSize = %1").arg(bufferSize));
    return m_w;
}

void tst_PlainViewWhole::feed(const QByteArray& stream, qsizetype piece)
{
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        m_w->Receive(stream.mid(at, piece));
        m_w->flushDisplay();
        m_w->lastDisplayUs = 0;
    }
}

void tst_PlainViewWhole::scrollFindAndCopyTheWholeBuffer()
{
    winTerm* w = openWindow(8 * 1024 * 1024);
    const QByteArray all = pvwLines(3 * 1024 * 1024);
    feed(all, 64 * 1024);
    QCOMPARE(w->RXBuffer->length(), all.size());
    const QString whole = pvwShown(all);
    // The text area holds a bounded window at the end.
    QVERIFY(w->txtData->toPlainText().size() <= PlainView::WindowBytes * 3 / 2);
    QVERIFY(whole.endsWith(w->txtData->toPlainText()));
    QVERIFY(w->plainView().atEnd());

    // Home shows the buffer's first line.
    w->DoHomeDisplay();
    QVERIFY(w->txtData->toPlainText().startsWith(QLatin1String("line 0 of")));
    QCOMPARE(w->txtData->verticalScrollBar()->value(), 0);

    // Find reaches a line far from both ends, selects it and scrolls it into view; the
    // next Find goes on after it and wraps to the top.
    w->SearchString = QStringLiteral("LINE 40000 OF");
    w->FindPos = 0;
    w->DoFind();
    const int hit = int(whole.indexOf(QLatin1String("line 40000 of")));
    QCOMPARE(w->FindPos, hit);
    QCOMPARE(w->txtData->textCursor().selectedText(), QStringLiteral("line 40000 of"));
    const QRect shown = w->txtData->cursorRect(w->txtData->textCursor());
    QVERIFY(w->txtData->viewport()->rect().intersects(shown));
    QCOMPARE(w->plainSelectedText(), QStringLiteral("line 40000 of"));
    ++w->FindPos;
    w->DoFind();
    QCOMPARE(w->FindPos, hit);  // the only hit, found again from the top

    // Select All and Copy take the whole buffer, not just the window.
    w->plainView().selectAll();
    w->DoCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), whole);
    // A selection made in the text area copies as it shows.
    QTextCursor c(w->txtData->document());
    c.setPosition(5);
    c.setPosition(12, QTextCursor::KeepAnchor);
    w->txtData->setTextCursor(c);
    w->DoCopy();
    QCOMPARE(QGuiApplication::clipboard()->text(), w->txtData->toPlainText().mid(5, 7));

    // New data brings the view back to the end.
    w->Receive("the newest line\r\n");
    w->flushDisplay();
    QVERIFY(w->plainView().atEnd());
    QVERIFY(w->txtData->toPlainText().endsWith(QLatin1String("the newest line\n")));
}

void tst_PlainViewWhole::scrollBarAtTheTopMovesTheWindow()
{
    winTerm* w = openWindow(4 * 1024 * 1024);
    const QByteArray all = pvwLines(1024 * 1024);
    feed(all, 256 * 1024);
    w->DoPauseDisplay(true);
    QScrollBar* bar = w->txtData->verticalScrollBar();
    const qint64 start = w->plainView().windowStart();
    QVERIFY(start > w->RXBuffer->startPosition());
    // The line at the top stays at the top when the window moves back under it.
    bar->setValue(0);
    const QString top = w->txtData->cursorForPosition(QPoint(0, 2)).block().text();
    QVERIFY(QTest::qWaitFor([&] { return w->plainView().windowStart() < start; }, 5000));
    QCOMPARE(w->txtData->cursorForPosition(QPoint(0, 2)).block().text(), top);
    QVERIFY(bar->value() > 0);
    // Scrolling on to the top of the buffer, step by step.
    QVERIFY(QTest::qWaitFor([&] {
        bar->setValue(0);
        return w->plainView().windowStart() == w->RXBuffer->startPosition();
    }, 20000));
    QVERIFY(w->txtData->toPlainText().startsWith(QLatin1String("line 0 of")));
    // And down again to the end.
    QVERIFY(QTest::qWaitFor([&] {
        bar->setValue(bar->maximum());
        return w->plainView().atEnd();
    }, 20000));
    QVERIFY(pvwShown(all).endsWith(w->txtData->toPlainText()));
}

void tst_PlainViewWhole::indexFollowsAWrappedBuffer()
{
    winTerm* w = openWindow(100'000);
    const QByteArray all = pvwLines(1024 * 1024);
    feed(all, 7000);
    const CircularStringBuffer& ring = *w->RXBuffer;
    QCOMPARE(ring.length(), qsizetype(100'000));
    const PlainLineIndex& index = w->plainView().index();
    QCOMPARE(index.start(), ring.startPosition());
    QCOMPARE(index.end(), ring.endPosition());
    const QByteArray held = ring.data();
    QCOMPARE(index.lineCount(), held.count("\r\n") + (held.endsWith("\r\n") ? 0 : 1));
    // The whole text is the held bytes' text, from the cut first line on.
    QCOMPARE(w->plainWholeText(), pvwShown(held));
    w->DoHomeDisplay();
    QVERIFY(pvwShown(held).startsWith(w->txtData->toPlainText().left(1000)));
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
    winTerm* w = openWindow(1024 * 1024);
    w->settings().WrapPlainText = wrap;
    w->settings().HandleANSIFormatting = ansi;
    w->SwitchViewerMode(0);
    QCOMPARE(w->txtData->lineWrapMode(), wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\xc3\xa9t\xc3\xa9 ",
                                  "\r\n", "\x1b[38;5;21mblue", "\x1b[0m", QByteArray(300, 'w') + "\r\n"};
    QRandomGenerator gen(23);
    QByteArray stream;
    while (stream.size() < 400'000)
        stream += parts[gen.bounded(parts.size())];
    // Pieces of 1 to 7 bytes cut escape sequences, characters and CR LF everywhere.
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = at < 20'000 ? 1 + gen.bounded(7) : 4096 + gen.bounded(9000);
        w->Receive(stream.mid(at, n));
        at += n;
        w->flushDisplay();
        w->lastDisplayUs = 0;
    }
    const QString shown = w->txtData->toPlainText();
    std::unique_ptr<QTextDocument> edited(w->txtData->document()->clone());
    QVERIFY(!shown.isEmpty() && w->plainWholeText().endsWith(shown));
    // Drawn again at once from the buffer: the same text and colours where the two windows
    // meet (a window drawn at once may start later than one brought up to date by edits).
    w->plainView().invalidate();
    w->DoRefresh();
    const QString rebuilt = w->txtData->toPlainText();
    QVERIFY(rebuilt.size() > 10'000);
    QVERIFY(shown.endsWith(rebuilt));
    QTextCursor front(edited.get());
    front.setPosition(int(shown.size() - rebuilt.size()), QTextCursor::KeepAnchor);
    front.removeSelectedText();
    QCOMPARE(NewEditField::styleRuns(edited.get(), QColor(1, 2, 3)),
             NewEditField::styleRuns(w->txtData->document(), QColor(1, 2, 3)));
    // The whole buffer's text and colours are those of the same bytes received at once.
    const QList<ViewPiece> pieces = w->plainView().wholePieces();
    winTerm* fed = m_w;
    openWindow(1024 * 1024);
    m_w->settings().WrapPlainText = wrap;
    m_w->settings().HandleANSIFormatting = ansi;
    m_w->SwitchViewerMode(0);
    m_w->Receive(stream);
    m_w->flushDisplay();
    QCOMPARE(pvwRuns(m_w->plainView().wholePieces()), pvwRuns(pieces));
    delete m_w.data();
    m_w = fed;
    if (ansi) {
        QVERIFY(!w->plainWholeText().contains(QChar(0x1b)));
        QVERIFY(pvwRuns(pieces).size() > 100);
    }
    // A long line wraps in the wrapping view only.
    const QTextBlock longLine = w->txtData->document()->find(QString(300, u'w')).block();
    QVERIFY(longLine.isValid());
    QCOMPARE(longLine.layout()->lineCount() > 1, wrap);
}

QUILLMAR_TEST_MAIN(tst_PlainViewWhole)
#include "tst_PlainViewWhole.moc"
