// Lines longer than the index's lines are shown cut, each cut beginning a block; what
// leaves the view is still the received text. For random long lines (ASCII and multi-byte
// UTF-8, LF and CR LF ends) brought in a chunk at a time, and random selections (Select All,
// a range of the text area's window at its end or at the buffer's top, a hit of Find, many of
// them across a cut), the selection's text is the slice of the text of the bytes received,
// and a hit of Find is selected in the text area as long as it is.
#include "TestAnsi.h"
#include "TestRegistry.h"
#include "terminal/commands/ViewSearch.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/PlainViewText.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <memory>
#include <vector>

class tst_PlainViewCuts : public QObject {
    Q_OBJECT
private slots:
    void selectionsGiveTheReceivedText();
};

namespace {

PlainViewSettings pvxSettings()
{
    PlainViewSettings s;
    s.textColor = Qt::black;
    s.decoder = [] { return QStringDecoder(QStringDecoder::Utf8); };
    s.stream = [] { return PlainTextStream(SpecialCharOptions(), std::nullopt, Qt::black); };
    return s;
}

// Lines of random length, most longer than a few cuts, of ASCII or of one to four bytes a
// character.
QByteArray pvxLines(QRandomGenerator& gen)
{
    static const QByteArrayList ascii = {"a", "B", "7", "|", " ", "xyz"};
    static const QByteArrayList wide = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "z"};
    QByteArray s;
    // Now and then more than the text area's window holds.
    const int lines = 1 + int(gen.bounded(gen.bounded(4) == 0 ? 10 : 4));
    for (int k = 0; k < lines; ++k) {
        const QByteArrayList& parts = gen.bounded(2) ? wide : ascii;
        const qsizetype length = gen.bounded(4) == 0 ? gen.bounded(200) : gen.bounded(3000, 14000);
        const qsizetype end = s.size() + length;
        while (s.size() < end)
            s += parts[gen.bounded(parts.size())];
        s += gen.bounded(2) ? "\n" : "\r\n";
    }
    return s;
}

// The text area's text between two positions without the cuts' breaks.
QString pvxShown(const QTextEdit& edit, int from, int to)
{
    return PlainViewText::shownText(edit.document(), from, to);
}

// Where the cuts' breaks are.
std::vector<int> pvxCuts(const QTextEdit& edit)
{
    std::vector<int> at;
    for (QTextBlock b = edit.document()->firstBlock().next(); b.isValid(); b = b.next())
        if (b.userState() == PlainViewText::CutBlock)
            at.push_back(b.position() - 1);
    return at;
}

// An update converts for a bounded time (less on a loaded machine): updates until it has
// caught up with the buffer.
void pvxUpdateAll(PlainView& view)
{
    for (int i = 0; i < 10000; ++i) {
        view.update();
        if (view.caughtUp())
            return;
    }
}

} // namespace

void tst_PlainViewCuts::selectionsGiveTheReceivedText()
{
    int cutRounds = 0;
    for (quint32 round = 0; round < 60; ++round) {
        QRandomGenerator gen(round);
        CircularStringBuffer ring(1 << 20);
        QTextEdit edit;
        PlainView view({.buffer = [&] { return &ring; }, .view = [&] { return &edit; },
                        .settings = [] { return pvxSettings(); }, .redrawn = {}});
        QObject::connect(&edit, &QTextEdit::selectionChanged, &edit, [&] { view.noteSelection(); });
        const QByteArray bytes = pvxLines(gen);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = qMin<qsizetype>(gen.bounded(1, 9000), bytes.size() - at);
            ring.append(QByteArrayView(bytes).sliced(at, n));
            pvxUpdateAll(view);
            at += n;
        }
        const QString whole = testShownText(ring.data(), SpecialCharOptions());
        const QString what = QStringLiteral("round %1").arg(round);
        if (!pvxCuts(edit).empty())
            ++cutRounds;
        QCOMPARE(view.wholeText(), whole);

        view.selectAll();
        QVERIFY2(view.selectedText() == whole, qPrintable(what + " Select All"));

        for (int pick = 0; pick < 30; ++pick) {
            const int docChars = edit.document()->characterCount() - 1;
            const QString docRaw = edit.document()->toRawText();
            const std::vector<int> cuts = pvxCuts(edit);
            // Places near the cuts first.
            const auto near = [&] {
                const int mark = cuts.empty() ? -1 : cuts[size_t(gen.bounded(int(cuts.size())))];
                int p = mark < 0 || gen.bounded(3) == 0 ? int(gen.bounded(docChars + 1))
                                                         : qBound(0, mark + int(gen.bounded(-3, 4)), docChars);
                if (p > 0 && p < docChars && docRaw[p - 1].isHighSurrogate())
                    ++p;  // never inside a character, as the mouse and the keys select
                return p;
            };
            if (pick % 3 != 2) {
                // A range of the window, as the mouse or the keys select it; half of them with
                // the window at the buffer's top.
                if (pick % 3 == 1)
                    view.showTop();
                else
                    view.showEnd();
                const QString shown = pvxShown(edit, 0, edit.document()->characterCount() - 1);
                const qsizetype offset = pick % 3 == 1 ? 0 : whole.size() - shown.size();
                QVERIFY2(whole.mid(offset).startsWith(shown), qPrintable(what));
                const int a = near();
                const int b = near();
                QTextCursor c(edit.document());
                c.setPosition(a);
                c.setPosition(b, QTextCursor::KeepAnchor);
                edit.setTextCursor(c);
                const int from = qMin(a, b);
                const qsizetype start = offset + pvxShown(edit, 0, from).size();
                QVERIFY2(view.selectedText() == whole.mid(start, pvxShown(edit, from, qMax(a, b)).size()),
                         qPrintable(what + QStringLiteral(" range %1..%2").arg(a).arg(b)));
                continue;
            }
            // A hit of Find, from anywhere; the hit and its selection in the text area.
            view.showEnd();
            const QString sub = pvxShown(edit, 0, edit.document()->characterCount() - 1);
            const qsizetype shownAt = whole.size() - sub.size();
            const int around = pvxShown(edit, 0, near()).size();
            qsizetype hitAt = qBound<qsizetype>(0, shownAt + around - gen.bounded(6), whole.size() - 1);
            if (hitAt > 0 && whole[hitAt].isLowSurrogate())
                --hitAt;
            qsizetype length = qMin<qsizetype>(1 + gen.bounded(12), whole.size() - hitAt);
            if (whole[hitAt + length - 1].isHighSurrogate())
                ++length;
            const QString needle = whole.mid(hitAt, length);
            const int from = int(gen.bounded(whole.size() + 1));
            const PlainFindResult want = plainFind(whole, needle, from);
            const PlainFindResult got = view.find(needle, from);
            const QString at = what + QStringLiteral(" find %1 from %2").arg(needle).arg(from);
            QVERIFY2(got.hit == want.hit && got.position == want.position, qPrintable(at));
            QVERIFY(want.hit >= 0);
            QVERIFY2(view.selectedText() == whole.mid(want.hit, needle.size()), qPrintable(at));
            const QTextCursor c = edit.textCursor();
            QVERIFY2(pvxShown(edit, c.selectionStart(), c.selectionEnd()) == whole.mid(want.hit, needle.size()),
                     qPrintable(at + " in the text area"));
        }
    }
    QVERIFY(cutRounds > 30);
}

QUILLMAR_TEST_GUI_MAIN(tst_PlainViewCuts)
#include "tst_PlainViewCuts.moc"
