// The plain view's text of a whole receive buffer without a text area: a buffer the
// conversion takes at once is indexed at once; a larger one, another conversion of it or more
// new bytes than an update converts show the preview of its end while the whole text is made
// in the turns of DisplayTurns (also when more comes while the whole index is shown), and the
// view hears when each index gives way to the other;
// Find, reading lines and finishing make at once what they need, and give the text of the
// whole buffer throughout; a buffer that drops its front meanwhile is followed.
#include "TestAnsi.h"
#include "TestProgress.h"
#include "TestRegistry.h"
#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/DisplayTurns.h"
#include "terminal/views/PlainBufferText.h"

#include <QTest>
#include <memory>

class tst_PlainBufferText : public QObject {
    Q_OBJECT
private slots:
    void init();
    void aSmallBufferIsIndexedAtOnce();
    void aLargeBufferShowsThePreviewUntilTheWholeIsMade();
    void readersGetTheWholeTextWhileItIsMade();
    void aHitIsFoundFromItsFirstCharacterToItsLast();
    void moreNewBytesThanAnUpdateTakesGoToTheBackground();
    void moreNewBytesWhileTheWholeIsShown();
    void theBufferDropsItsFrontDuringTheRebuild();

private:
    // The text read from the index shown, all of it.
    QString shownText() const;
    // Whether the rebuild ended in the turns that follow.
    bool rebuilt();

    std::unique_ptr<CircularStringBuffer> m_ring;
    std::unique_ptr<PlainBufferText> m_text;
    PlainViewSettings m_settings;
    QStringList m_events;
};

namespace {

SpecialCharOptions pbtOptions(bool dots)
{
    SpecialCharOptions o;
    o.ConvertNonPrint = dots;
    return o;
}

PlainViewSettings pbtSettings(const SpecialCharOptions& o)
{
    PlainViewSettings s;
    s.key.options = o;
    s.textColor = Qt::black;
    s.decoder = [] { return QStringDecoder(QStringDecoder::Utf8); };
    s.stream = [o] { return PlainTextStream(o, std::nullopt, Qt::black); };
    return s;
}

QByteArray pbtLines(int from, int count)
{
    QByteArray all;
    for (int i = from; i < from + count; ++i)
        all += "line " + QByteArray::number(i).rightJustified(5, '0') + " \x01 " + QByteArray(i % 23, 'x') + "\r\n";
    return all;
}

QString pbtJoin(const QList<ViewPiece>& pieces)
{
    QString text;
    for (const ViewPiece& p : pieces)
        text += p.text;
    return text;
}

} // namespace

void tst_PlainBufferText::init()
{
    m_ring = std::make_unique<CircularStringBuffer>(1 << 20);
    m_settings = pbtSettings(pbtOptions(false));
    m_events.clear();
    PlainBufferText::Events events;
    events.restarted = [this] { m_events << "restarted"; };
    events.leaving = [this](const PlainLineIndex& shown) {
        QVERIFY(&shown == &m_text->shown());
        m_events << "leaving";
    };
    events.swapped = [this] { m_events << "swapped"; };
    events.completed = [this](const PlainLineIndex* preview, bool) {
        m_events << (preview ? "completed" : "completed, whole shown");
    };
    m_text = std::make_unique<PlainBufferText>([this] { return m_ring.get(); }, events);
    PlainBufferText::Tuning steps;
    steps.syncBytes = 4000;
    steps.syncUs = 60'000'000;  // what a sync takes in, whatever the machine's load
    steps.previewBytes = 1000;
    steps.pieceBytes = 2048;
    steps.sliceUs = 0;  // a piece a turn
    steps.checkpointBytes = 512;
    m_text->setTuning(steps);
}

QString tst_PlainBufferText::shownText() const
{
    return pbtJoin(m_text->pieces(0, m_text->shown().lineCount(), m_settings, nullptr));
}

bool tst_PlainBufferText::rebuilt()
{
    // Each slice takes a display turn.
    return waitOnProgress([&] { return !m_text->rebuilding(); }, [] { return DisplayTurns::shared().nextFreeUs(); });
}

void tst_PlainBufferText::aSmallBufferIsIndexedAtOnce()
{
    m_ring->append(pbtLines(0, 50));
    QVERIFY(m_ring->length() < 4000);
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    QCOMPARE(m_events, QStringList{"restarted"});
    QVERIFY(!m_text->rebuilding());
    QCOMPARE(shownText(), testShownText(m_ring->data(), m_settings.key.options));

    // New bytes are taken by an update only; the same conversion keeps the index.
    m_ring->append(pbtLines(50, 3));
    QCOMPARE(m_text->sync(m_settings, false), PlainBufferText::Synced::Kept);
    QVERIFY(!shownText().contains("line 00050"));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Kept);
    QCOMPARE(shownText(), testShownText(m_ring->data(), m_settings.key.options));

    // Any part of the key converts it again: an option, the encoding, a colour.
    const QList<std::function<void(PlainViewKey&)>> changes = {
        [](PlainViewKey& k) { k.options.ConvertNonPrint = !k.options.ConvertNonPrint; },
        [](PlainViewKey& k) { k.options.NonPrintChar = "?"; },
        [](PlainViewKey& k) { k.encoding = "ISO-8859-1"; },
        [](PlainViewKey& k) { k.textColor = qRgb(1, 2, 3); },
        [](PlainViewKey& k) { k.background = qRgb(4, 5, 6); },
    };
    for (const auto& change : changes) {
        PlainViewSettings other = m_settings;
        change(other.key);
        QCOMPARE(m_text->sync(other, true), PlainBufferText::Synced::Reindexed);
        QCOMPARE(m_text->sync(other, true), PlainBufferText::Synced::Kept);
    }
    // So does another buffer, and one that lost every byte the index held.
    m_ring = std::make_unique<CircularStringBuffer>(1 << 20);
    m_ring->append(pbtLines(0, 2));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    m_ring->append(QByteArray((1 << 20) + 10, 'y'));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Lost);
}

void tst_PlainBufferText::aLargeBufferShowsThePreviewUntilTheWholeIsMade()
{
    m_ring->append(pbtLines(0, 2000));
    const QString whole = testShownText(m_ring->data(), m_settings.key.options);
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    QVERIFY(m_text->rebuilding() && m_text->previewShown());
    // The preview: the newest bytes, from a restart point.
    QVERIFY(m_text->shown().start() > m_ring->startPosition());
    QVERIFY(m_ring->endPosition() - m_text->shown().start() >= 1000);
    const QString preview = shownText();
    QVERIFY(preview.size() < whole.size() / 10);
    QVERIFY(whole.endsWith(preview));

    // In the turns that follow the whole index is made and replaces it.
    QVERIFY(rebuilt());
    QCOMPARE(m_events, (QStringList{"restarted", "completed"}));
    QCOMPARE(shownText(), whole);
    QCOMPARE(m_text->shown().start(), m_ring->startPosition());
}

void tst_PlainBufferText::readersGetTheWholeTextWhileItIsMade()
{
    // More than a search block, so that a search near the top does not make all of it.
    m_ring->append(pbtLines(0, 20'000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    const QString whole = testShownText(m_ring->data(), m_settings.key.options);
    // Find makes the whole index as far as it searches; the hit is its place in the whole text.
    const QString needle = QStringLiteral("LINE 00100");
    const PlainBufferText::Found near = m_text->find(needle, 0, m_settings);
    QCOMPARE(near.at, qint64(plainFind(whole, needle, 0).hit));
    QVERIFY(!near.wrapped);
    QVERIFY(m_text->rebuilding());
    // The whole index shown while it is made (the buffer's top): its final lines read as the
    // whole text, and more are made where a reader needs them; the view heard of each change.
    m_text->showWhole();
    QVERIFY(m_text->partial());
    QCOMPARE(m_events, (QStringList{"restarted", "leaving", "swapped"}));
    const qsizetype made = m_text->finalLines();
    QVERIFY(made > 100 && made < 20'000);
    QVERIFY(m_text->extend([&] { return m_text->finalLines() > made + 100; }));
    QVERIFY(m_text->finalLines() > made + 100 && m_text->rebuilding());
    QCOMPARE(pbtJoin(m_text->pieces(0, 300, m_settings, nullptr)), whole.section(QLatin1Char('\n'), 0, 299) + "\n");
    const PlainLoc from{m_text->shown().lineStart(5), 3};
    const PlainLoc to{m_text->shown().lineStart(7), 4};
    const qsizetype line5 = whole.indexOf(QLatin1String("line 00005"));
    const qsizetype line7 = whole.indexOf(QLatin1String("line 00007"));
    QCOMPARE(m_text->textBetween(from, to, m_settings), whole.mid(line5 + 3, line7 + 4 - line5 - 3));
    // A line by its received byte; none where the lines are not final yet.
    QCOMPARE(m_text->locAt(m_ring->data().indexOf("line 00007"), 2)->pos, to.pos);
    QVERIFY(!m_text->locAt(m_ring->endPosition() - 10, 0));

    // Back to the preview; a search that wraps past the end makes the rest and ends the rebuild.
    m_text->showPreview();
    const PlainBufferText::Found wrapped = m_text->find(needle, whole.size() - 5, m_settings);
    QVERIFY(wrapped.wrapped);
    QCOMPARE(wrapped.at, near.at);
    QVERIFY(!m_text->rebuilding());
    QCOMPARE(m_events.last(), QStringLiteral("completed"));
    QCOMPARE(shownText(), whole);

    // Another conversion, the whole index shown, then finished at once.
    m_settings = pbtSettings(pbtOptions(true));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    m_text->showWhole();
    m_text->finish();
    QVERIFY(!m_text->rebuilding());
    QCOMPARE(m_events.last(), QStringLiteral("completed, whole shown"));
    QCOMPARE(shownText(), testShownText(m_ring->data(), m_settings.key.options));
}

void tst_PlainBufferText::aHitIsFoundFromItsFirstCharacterToItsLast()
{
    m_ring->append(pbtLines(0, 20'000));
    m_text->sync(m_settings, true);
    m_text->finish();
    const QString whole = testShownText(m_ring->data(), m_settings.key.options);
    // Across a line end, also where the search goes on in its next block of 256 KB.
    const qsizetype nextBlock = whole.lastIndexOf(QLatin1Char('\n'), 256 * 1024 - 1) + 1;
    for (const qsizetype at : {whole.indexOf(QLatin1String("line 00010")) - 3, nextBlock - 3}) {
        const QString needle = whole.mid(at, 13);
        const PlainBufferText::Found hit = m_text->find(needle, 0, m_settings);
        QCOMPARE(hit.at, at);
        QCOMPARE(m_text->textBetween(hit.loc, hit.end, m_settings), needle);
    }
}

void tst_PlainBufferText::moreNewBytesThanAnUpdateTakesGoToTheBackground()
{
    m_ring->append(pbtLines(0, 20));
    m_text->sync(m_settings, true);
    m_events.clear();
    m_ring->append(pbtLines(20, 2000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Lost);
    // The index shown goes on as the whole one; the preview shows the end.
    QCOMPARE(m_events, QStringList{"leaving"});
    QVERIFY(m_text->previewShown());
    const QString whole = testShownText(m_ring->data(), m_settings.key.options);
    QVERIFY(whole.endsWith(shownText()));
    // Still more meanwhile: the preview is made again at the end.
    m_ring->append(pbtLines(2020, 1000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Lost);
    QVERIFY(testShownText(m_ring->data(), m_settings.key.options).endsWith(shownText()));
    QVERIFY(rebuilt());
    QCOMPARE(shownText(), testShownText(m_ring->data(), m_settings.key.options));
}

void tst_PlainBufferText::moreNewBytesWhileTheWholeIsShown()
{
    m_ring->append(pbtLines(0, 2000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    m_text->showWhole();  // the buffer's top, while the whole index is made
    QVERIFY(m_text->partial());
    m_events.clear();
    m_ring->append(pbtLines(2000, 1000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Lost);
    // The whole index goes on being made; a new preview shows the end.
    QCOMPARE(m_events, QStringList{"leaving"});
    QVERIFY(m_text->previewShown());
    const QString whole = testShownText(m_ring->data(), m_settings.key.options);
    QVERIFY(whole.endsWith(shownText()) && shownText().size() < whole.size() / 2);
    QVERIFY(rebuilt());
    QCOMPARE(m_events.last(), QStringLiteral("completed"));
    QCOMPARE(shownText(), whole);
}

void tst_PlainBufferText::theBufferDropsItsFrontDuringTheRebuild()
{
    m_ring = std::make_unique<CircularStringBuffer>(60'000);
    m_ring->append(pbtLines(0, 3000));
    QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Reindexed);
    QVERIFY(m_text->rebuilding());
    for (int i = 0; i < 20 && m_text->rebuilding(); ++i) {
        m_ring->append(pbtLines(3000 + 50 * i, 50));
        QCOMPARE(m_text->sync(m_settings, true), PlainBufferText::Synced::Kept);
        QVERIFY(testShownText(m_ring->data(), m_settings.key.options).endsWith(shownText()));
        QTest::qWait(1);
    }
    QVERIFY(rebuilt());
    QCOMPARE(m_text->shown().start(), m_ring->startPosition());
    QCOMPARE(shownText(), testShownText(m_ring->data(), m_settings.key.options));
}

QUILLMAR_TEST_GUI_MAIN(tst_PlainBufferText)
#include "tst_PlainBufferText.moc"
