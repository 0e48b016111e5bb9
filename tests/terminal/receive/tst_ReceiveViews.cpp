// The receive views of a window: the plain view kept equal to a rebuild while it is brought
// up to date by edits, append-and-trim in direct-append mode, the selection moved by
// dropped bytes, pausing and smart pause, keyword spans, the hex rows and mouse selection,
// the raster picture, saving text, and coloured runs checked in the document and in an
// offscreen render against the same words drawn in the same font.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestPictures.h"
#include "controls/NewEditField.h"
#include "prefs/AppContext.h"
#include "prefs/AppPrefs.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/views/PlainView.h"
#include "terminal/window/winTerm.h"

#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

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
    void colouredTextIsRendered();

private:
    winTerm* openWindow();
    QPointer<winTerm> m_w;
    QTemporaryDir m_dir;
};

namespace {

QList<NewEditField::StyleRun> viewsRuns(winTerm* w)
{
    return NewEditField::styleRuns(w->txtData->document(), QColor(1, 2, 3));
}

// A pixel count of colours close to c in the image.
int viewsPixelsNear(const QImage& image, const QColor& c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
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
            double lowest = 2, highest = -1;
            bool fits = true;
            for (int i = 0; i < 3 && fits; ++i) {
                const int span = target[i] - base[i];
                if (qAbs(span) < 40) {
                    fits = qAbs(value[i] - base[i]) <= 24;
                    continue;
                }
                const double amount = double(value[i] - base[i]) / span;
                lowest = std::min(lowest, amount);
                highest = std::max(highest, amount);
            }
            if (fits && lowest > 0.25 && highest < 1.1 && highest - lowest < 0.2)
                ++n;
        }
    return n;
}


} // namespace

void tst_ReceiveViews::init()
{
    TestSeams::reset();
    AppPrefs::current()->Pref_SmartPause = false;
    AppPrefs::current()->Pref_AvoidUIFlicker = false;
}

void tst_ReceiveViews::cleanup()
{
    delete m_w.data();
}

winTerm* tst_ReceiveViews::openWindow()
{
    m_w = new winTerm;
    m_w->settings().PortName = QStringLiteral("null");
    m_w->DoConnect();
    return m_w;
}

void tst_ReceiveViews::plainEditsMatchARebuild_data()
{
    QTest::addColumn<bool>("ansi");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("plain text") << false << "SystemDefault";
    QTest::newRow("ANSI colours") << true << "SystemDefault";
    QTest::newRow("ANSI, one byte per character") << true << "ISO-8859-1";
}

void tst_ReceiveViews::plainEditsMatchARebuild()
{
    QFETCH(bool, ansi);
    QFETCH(QString, encoding);
    winTerm* w = openWindow();
    w->ApplySettings(QStringLiteral("RXBufferSize = 300"));
    w->settings().HandleANSIFormatting = ansi;
    w->settings().PlainTextEncoding = encoding;
    w->RefreshInterval(10);
    const QByteArrayList parts = {"plain ", "\x1b[31mred ", "\x1b[1;32mgreen bold\x1b[0m ", "\xc3\xa9t\xc3\xa9 ",
                                  "\r\n", "line\r", "\n", "\x1b[38;5;21mblue", "\x1b[0m", "\x01\x02"};
    QRandomGenerator gen(11);
    QByteArray stream;
    for (int i = 0; i < 400; ++i)
        stream += parts[gen.bounded(parts.size())];
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = 1 + gen.bounded(40);
        w->Receive(stream.mid(at, n));
        at += n;
        if (gen.bounded(4) == 0) {
            w->flushDisplay();
            QVERIFY(w->plainView().drawsIn(w->txtData));  // brought up to date by edits
            const QString shown = w->txtData->toPlainText();
            const auto runs = viewsRuns(w);
            w->plainView().invalidate();  // the next draw rebuilds from the buffer
            w->DoRefresh();
            QCOMPARE(w->txtData->toPlainText(), shown);
            if (ansi)
                QCOMPARE(viewsRuns(w), runs);
        }
    }
}

void tst_ReceiveViews::bigBufferViewShowsTheWholeBuffer()
{
    winTerm* w = openWindow();
    w->ApplySettings(QStringLiteral("RXBufferSize = 1000000"));
    QByteArray all;
    for (int i = 0; all.size() < 400'000; ++i)
        all += "line " + QByteArray::number(i) + "\r\n";
    // Fed in pieces: the text area holds a window ending with the newest text, and the view
    // shows the whole buffer through it.
    for (qsizetype at = 0; at < all.size(); at += 8192) {
        w->Receive(all.mid(at, 8192));
        w->flushDisplay();
        w->lastDisplayUs = 0;
    }
    QCOMPARE(w->RXBuffer->length(), all.size());
    const QString whole = QString::fromLatin1(all).replace("\r\n", "\n");
    const QString text = w->txtData->toPlainText();
    QVERIFY(text.size() <= PlainView::WindowBytes * 3 / 2);
    QVERIFY(whole.endsWith(text));
    QCOMPARE(w->plainWholeText(), whole);
    // A flood shows its newest bytes without laying out all of them.
    const QByteArray flood(300'000, 'z');
    w->Receive(flood);
    w->flushDisplay();
    QVERIFY(w->txtData->toPlainText().size() <= PlainView::WindowBytes + PlainLineIndex::MaxLineBytes);
    QVERIFY(w->txtData->toPlainText().endsWith("zzz"));
    QCOMPARE(w->plainWholeText(), QString::fromLatin1(all + flood).replace("\r\n", "\n"));
    // The shared selection still names the bytes shown.
    const int last = int(w->RXBuffer->length()) - 1;
    w->ApplySelection(last - 2, last);
    QCOMPARE(w->txtData->textCursor().selectedText(), QString("zzz"));
    QCOMPARE(w->txtData->textCursor().selectionEnd(), w->txtData->document()->characterCount() - 1);
}

void tst_ReceiveViews::appendTrimsAtTwiceTheBuffer()
{
    winTerm* w = openWindow();
    w->ApplySettings(QStringLiteral("RXBufferSize = 100"));
    w->settings().DirectRXtoTextDisplay = true;
    w->AppendTextData(QByteArray(150, 'a'));
    w->AppendTextData(QByteArray(49, 'b'));
    QCOMPARE(w->txtData->toPlainText().size(), 199);
    // A selection in the part that goes is dropped; one after it moves with its text.
    QTextCursor c(w->txtData->document());
    c.setPosition(160);
    c.setPosition(165, QTextCursor::KeepAnchor);
    w->txtData->setTextCursor(c);
    w->AppendTextData(QByteArray(51, 'c'));
    QCOMPARE(w->txtData->toPlainText(), QString(QByteArray(49, 'b') + QByteArray(51, 'c')));
    QCOMPARE(w->txtData->textCursor().selectionStart(), 160 - 150);
    QCOMPARE(w->txtData->textCursor().selectedText(), QString("bbbbb"));
    c = QTextCursor(w->txtData->document());
    c.setPosition(5);
    c.setPosition(8, QTextCursor::KeepAnchor);
    w->txtData->setTextCursor(c);
    w->AppendTextData(QByteArray(100, 'd'));
    QVERIFY(!w->txtData->textCursor().hasSelection());
    // A lone backspace erases the last character.
    w->settings().EnableBackspace = true;
    w->AppendTextData("\x08");
    QCOMPARE(w->txtData->toPlainText().size(), 99);
}

void tst_ReceiveViews::selectionFollowsDroppedBytes()
{
    winTerm* w = openWindow();
    w->ApplySettings(QStringLiteral("RXBufferSize = 20"));
    w->Receive("01234567890123456789");
    w->flushDisplay();
    w->HexCharClicked = {5, 9};
    w->RXBuffer->append("abc");
    w->DoRefresh();
    QCOMPARE(w->HexCharClicked, QList<int>({2, 6}));
    QCOMPARE(w->RXBuffer->overflowCount(), qint64(0));
    QCOMPARE(w->txtData->textCursor().selectedText(), QString("56789"));
    w->RXBuffer->append("defghijklmno");
    w->DoRefresh();
    QCOMPARE(w->HexCharClicked, QList<int>({-1, -1}));
}

void tst_ReceiveViews::replacedBufferIsRedrawn()
{
    // A new buffer starts its stream positions again: the view must not take the new
    // bytes for the ones it holds.
    winTerm* w = openWindow();
    w->Receive("old text");
    w->flushDisplay();
    QCOMPARE(w->txtData->toPlainText(), QString("old text"));
    w->RXBuffer = std::make_unique<CircularStringBuffer>(100);
    w->RXBuffer->append("new text and more");
    w->lastDisplayUs = 0;
    w->DoRefresh();
    QCOMPARE(w->txtData->toPlainText(), QString("new text and more"));
    // The view goes on from there by edits.
    w->Receive(" again");
    w->flushDisplay();
    QVERIFY(w->plainView().drawsIn(w->txtData));
    QCOMPARE(w->txtData->toPlainText(), QString("new text and more again"));
}

void tst_ReceiveViews::pauseAndResume_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("redrawn from the buffer") << false;
    QTest::newRow("direct append") << true;
}

void tst_ReceiveViews::pauseAndResume()
{
    QFETCH(bool, direct);
    winTerm* w = openWindow();
    w->settings().DirectRXtoTextDisplay = direct;
    w->Receive("one ");
    QTRY_COMPARE(w->txtData->toPlainText(), QString("one "));
    w->DoPauseDisplay(true);
    w->Receive("two ");
    w->Receive("three");
    // The display update the data asked for has run (or none was queued) before the view
    // is read.
    QVERIFY(QTest::qWaitFor([&] { return !w->intakeQueued && !w->displayQueued && !w->displayPending; }, 5000));
    QCOMPARE(w->txtData->toPlainText(), QString("one "));
    QCOMPARE(w->RXBuffer->data(), QByteArray("one two three"));
    QCOMPARE(w->tempRXdataStorage, direct ? QByteArray("two three") : QByteArray());
    w->DoPauseDisplay(false);
    QCOMPARE(w->txtData->toPlainText(), QString("one two three"));
    QVERIFY(w->tempRXdataStorage.isEmpty());
}

void tst_ReceiveViews::smartPauseFollowsScrolling()
{
    AppPrefs::current()->Pref_SmartPause = true;
    winTerm* w = openWindow();
    w->ConnectionTimer()->stop();
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    w->Receive(lines);
    QScrollBar* bar = w->txtData->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(w->LastScrollPos, bar->value());
    bar->setValue(bar->value() / 2);
    w->ConnectionTimerAction();
    QVERIFY(w->PauseDisplay());
    w->Receive("held\r\n");
    QVERIFY(!w->txtData->toPlainText().contains("held"));
    bar->setValue(bar->maximum());
    w->ConnectionTimerAction();
    QVERIFY(!w->PauseDisplay());
    QVERIFY(w->txtData->toPlainText().contains("held"));
}

void tst_ReceiveViews::switchingViewsCarriesTheSelection()
{
    winTerm* w = openWindow();
    w->Receive("0123456789abcdef");
    w->SwitchViewerMode(1);
    w->HexCharClicked = {5, 9};
    w->SwitchViewerMode(0);
    QCOMPARE(w->txtData->textCursor().selectedText(), QString("56789"));
    // A view whose text is not the buffer byte for byte drops the selection.
    w->Receive("\xc3\xa9");
    w->flushDisplay();
    w->SwitchViewerMode(1);
    w->HexCharClicked = {1, 2};
    w->SwitchViewerMode(0);
    QCOMPARE(w->HexCharClicked, QList<int>({-1, -1}));
}

void tst_ReceiveViews::keywordSpans()
{
    winTerm* w = openWindow();
    const auto rule = [](const QString& text, const QColor& c, bool bold, bool line, bool caseSensitive) {
        auto r = std::make_shared<KeywordFormatSet>();
        r->Text = text;
        r->TextColor = c;
        r->Bold = bold;
        r->FormatLine = line;
        r->CaseSensitive = caseSensitive;
        return r;
    };
    w->settings().KeywordFormats = {rule("ERR", Qt::red, false, false, false), rule("ERROR", Qt::blue, true, false, true),
                         rule("WARN", Qt::darkGreen, false, true, false), rule("", Qt::cyan, true, false, false)};
    w->settings().UseKeywordFormatting = true;
    w->Receive("x Error one\r\nERROR two\r\nx WARN disk full\r\nlast WARN");
    w->flushDisplay();
    QTextDocument* doc = w->txtData->document();
    const auto formatAt = [&](const QString& needle, int offset) {
        QTextCursor c = doc->find(needle, 0, QTextDocument::FindCaseSensitively);
        c.setPosition(c.selectionStart() + offset + 1);
        return c.charFormat();
    };
    QCOMPARE(formatAt("Error", 0).foreground().color(), QColor(Qt::red));  // case-insensitive ERR
    QVERIFY(formatAt("Error", 3).foreground().color() != QColor(Qt::red));     // "o" is not part of it
    QCOMPARE(formatAt("ERROR", 4).foreground().color(), QColor(Qt::blue));  // the later rule wins
    QVERIFY(formatAt("ERROR", 0).fontWeight() == QFont::Bold);
    QCOMPARE(formatAt("disk full", 8).foreground().color(), QColor(Qt::darkGreen));  // to the end of the line
    QVERIFY(formatAt("x WARN", 0).foreground().color() != QColor(Qt::darkGreen));
    QCOMPARE(formatAt("last WARN", 8).foreground().color(), QColor(Qt::darkGreen));
}

void tst_ReceiveViews::hexRowsAndCells()
{
    winTerm* w = openWindow();
    w->SwitchViewerMode(1);
    QByteArray data;
    for (int i = 0; i < 40; ++i)
        data += char(i < 32 ? i : 'A' + i - 32);
    w->Receive(data);
    w->flushDisplay();
    QTableWidget* list = w->listData();
    const int n = w->numHexChars;
    QVERIFY(n >= 1);
    QCOMPARE(list->rowCount(), (40 + n - 1) / n);
    QCOMPARE(w->hexCellText(0, 0).left(8), QString("00 01 02"));
    QCOMPARE(w->hexCellText(0, 1).left(3), QString("..."));
    const int lastRow = list->rowCount() - 1;
    if (40 % n != 0)
        QVERIFY(w->hexCellText(lastRow, 0).endsWith(' '));
    QVERIFY(w->hexCellText(lastRow, 1).endsWith("H"));
    QCOMPARE(w->LastScrollPos, list->verticalScrollBar()->value());

    // A selection is drawn in the selection colour behind the pairs.
    w->HexCharClicked = {0, 2};
    list->viewport()->update();
    const QImage before = list->grab().toImage();
    QVERIFY(viewsPixelsNear(before, list->palette().color(QPalette::Highlight), 10) > 50);
}

void tst_ReceiveViews::hexMouseSelection()
{
    winTerm* w = openWindow();
    w->SwitchViewerMode(1);
    w->Receive(QByteArray(64, 'x'));
    w->flushDisplay();
    QTableWidget* list = w->listData();
    const int n = w->numHexChars;
    const int rowY = list->rowViewportPosition(0) + list->rowHeight(0) / 2;
    const QFontMetricsF fm(list->font());
    const auto pairX = [&](int i) { return int(fm.horizontalAdvance(QString("00 ").repeated(i))) + 5 + 3; };

    TestSeams::clock()->advanceMicroseconds(1'000'000);
    QVERIFY(w->listData_MouseDown(list, pairX(2), rowY));
    QCOMPARE(w->HexCharClicked, QList<int>({2, -1}));
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    TestSeams::keyboard()->shiftDown = true;
    w->listData_MouseDown(list, pairX(5), rowY);
    QCOMPARE(w->HexCharClicked, QList<int>({2, 5}));
    TestSeams::keyboard()->shiftDown = false;
    // A second click within 300 ms selects the row.
    TestSeams::clock()->advanceMicroseconds(100'000);
    QVERIFY(!w->listData_MouseDown(list, pairX(1), rowY));
    QCOMPARE(w->HexCharClicked, QList<int>({0, n - 1}));
    // Dragging backwards, then releasing, puts the anchor first.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    w->listData_MouseDown(list, pairX(4), rowY);
    w->listData_MouseDrag(list, pairX(1), rowY);
    w->listData_MouseUp(list, pairX(1), rowY);
    QCOMPARE(w->HexCharClicked, QList<int>({1, 4}));
    // A click on no byte clears the selection.
    TestSeams::clock()->advanceMicroseconds(1'000'000);
    w->listData_MouseDown(list, list->viewport()->width() - 2, list->viewport()->height() - 2);
    QCOMPARE(w->HexCharClicked.value(0), -1);
}

void tst_ReceiveViews::ctrlWheelStepsFontSizes()
{
    winTerm* w = openWindow();
    w->SwitchViewerMode(1);
    w->Changed(false);
    const int before = w->settings().HexFontSize;
    TestSeams::keyboard()->ctrlDown = true;
    const int scroll = w->listData()->verticalScrollBar()->value();
    QVERIFY(w->listData_MouseWheel(w->listData(), 0, 0, 0, 1));  // away from the user: larger
    TestSeams::keyboard()->ctrlDown = false;
    QVERIFY(w->settings().HexFontSize != before);
    QVERIFY(w->Changed());
    QCOMPARE(w->listData()->verticalScrollBar()->value(), scroll);
}

void tst_ReceiveViews::rasterWrapsLongLines()
{
    winTerm* w = openWindow();
    w->settings().TextFontColor = QColor(0, 0, 0);
    w->settings().TextBackgroundColor = QColor(255, 255, 255);
    const auto inkedBands = [&] {
        const QImage& p = w->rasterPicture();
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
    w->settings().WrapPlainText = false;
    w->SwitchViewerMode(3);
    w->Receive(QByteArray(400, 'W'));
    w->flushDisplay();
    QCOMPARE(inkedBands(), 1);
    w->settings().WrapPlainText = true;
    w->DoRefresh();
    QVERIFY(inkedBands() >= 2);
    // Only the newest lines that fit are drawn, the last at the bottom.
    QByteArray many;
    for (int i = 0; i < 500; ++i)
        many += "W\r\n";
    w->Receive(many + "END");
    w->flushDisplay();
    QVERIFY(inkedBands() > 5);
}

void tst_ReceiveViews::saveTextAppends()
{
    winTerm* w = openWindow();
    w->setWindowTitle(QStringLiteral(" A*B * "));
    const QString file = m_dir.filePath("saved.txt");
    TestSeams::prompter()->answerFile(file);
    TestSeams::prompter()->answerFile(file);
    w->SaveText("first\r\n");
    w->SaveText(QByteArray("\x00second", 7));
    QCOMPARE(TestFiles::readBytes(file), QByteArray("first\r\n\x00second", 14));
    const auto requests = TestSeams::prompter()->fileRequests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].suggestedName, QString("Quillmar Data (AB).txt"));
    QCOMPARE(requests[1].directory, m_dir.path());
    // Cancelling writes nothing and remembers nothing.
    TestSeams::prompter()->answerFile(QString());
    w->LastSaveFolder.clear();
    w->SaveText("third");
    QVERIFY(w->LastSaveFolder.isEmpty());
}

void tst_ReceiveViews::colouredTextIsRendered()
{
    winTerm* w = openWindow();
    w->settings().HandleANSIFormatting = true;
    w->resize(500, 300);
    w->Receive("\x1b[31mRED RED RED\x1b[0m plain \x1b[32mGREEN GREEN\x1b[0m\r\n");
    w->flushDisplay();
    // The document holds the runs in their colours.
    QColor red, green;
    for (const NewEditField::StyleRun& run : viewsRuns(w)) {
        if (run.text.contains("RED RED RED"))
            red = run.color;
        else if (run.text.contains("GREEN GREEN"))
            green = run.color;
    }
    QCOMPARE(red, QColor(0x80, 0, 0));
    QCOMPARE(green, QColor(0, 0x80, 0));

    // The view draws them in those colours. Fonts differ in weight from one system to the
    // next, so the ink is compared with the same words drawn in the view's own font.
    QWidget* view = w->txtData->viewport();
    const QImage shot = view->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("QUILLMAR_SHOTS"))
        shot.save(qEnvironmentVariable("QUILLMAR_SHOTS") + "/coloured.png");
    const QColor background = commonestColour(shot);
    const auto reference = [&](const QString& text, const QColor& c) {
        QImage image(shot.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(w->txtData->document()->defaultFont());
        painter.setPen(c);
        painter.drawText(QPoint(5, image.height() / 2), text);
        return image;
    };
    const int redInk = viewsInkOf(shot, red, background);
    const int greenInk = viewsInkOf(shot, green, background);
    const int redReference = viewsInkOf(reference("RED RED RED", red), red, background);
    const int greenReference = viewsInkOf(reference("GREEN GREEN", green), green, background);
    QVERIFY2(redReference > 0 && greenReference > 0, "the reference text has no ink");
    QVERIFY2(redInk * 2 > redReference, qPrintable(QString("%1 of %2").arg(redInk).arg(redReference)));
    QVERIFY2(greenInk * 2 > greenReference, qPrintable(QString("%1 of %2").arg(greenInk).arg(greenReference)));
    // Neither colour bleeds into the other's words or into the plain text.
    QVERIFY(redInk < 2 * redReference);
    QVERIFY(greenInk < 2 * greenReference);
}

QUILLMAR_TEST_MAIN(tst_ReceiveViews)
#include "tst_ReceiveViews.moc"
