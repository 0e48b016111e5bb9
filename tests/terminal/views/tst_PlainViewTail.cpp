// The plain view's last lines drawn again (PlainViewText::replaceTail): the document ends as
// the new text drawn whole would make it (text, looks, cut blocks), and the one change the
// document reports (what an accessibility client hears) covers only what differs: text that
// grew is one insertion of the new text, text taken back one removal, a changed look or cut
// a replacement from there on. The same for its first lines drawn again
// (PlainViewText::replaceHead) once the buffer dropped their start: a front that only lost
// its start is one removal of that.
#include "TestRegistry.h"
#include "terminal/views/PlainViewText.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

class tst_PlainViewTail : public QObject {
    Q_OBJECT
private slots:
    void onlyWhatDiffersChanges_data();
    void onlyWhatDiffersChanges();
    void onlyWhatDiffersChangesAtTheHead_data();
    void onlyWhatDiffersChangesAtTheHead();
};

namespace {

// "text" in a colour ('r' red, 'b' blue, anything else black, 'B' bold black); "|" a cut.
QList<ViewPiece> pvtPieces(const QStringList& spec)
{
    QList<ViewPiece> pieces;
    for (const QString& s : spec) {
        ViewPiece p;
        if (s == QLatin1String("|")) {
            p.cut = true;
        } else {
            const QChar look = s.at(0);
            p.text = s.mid(2);
            p.style.TextColor = look == u'r' ? QColor(Qt::red) : look == u'b' ? QColor(Qt::blue) : QColor(Qt::black);
            p.style.Bold = look == u'B';
        }
        pieces << p;
    }
    return pieces;
}

// The document as blocks (with their cut marks) of runs of text in their looks.
QString pvtDump(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += b.userState() == PlainViewText::CutBlock ? QStringLiteral("[cut]") : QStringLiteral("[line]");
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out += QStringLiteral("<%1%2%3%4>%5")
                       .arg(f.foreground().color().name(), f.fontWeight() == QFont::Bold ? QStringLiteral(" bold") : QString(),
                            f.fontItalic() ? QStringLiteral(" italic") : QString(),
                            f.fontUnderline() ? QStringLiteral(" underline") : QString(), it.fragment().text());
        }
    }
    return out;
}

}  // namespace

void tst_PlainViewTail::onlyWhatDiffersChanges_data()
{
    QTest::addColumn<QStringList>("before");  // the tail as drawn, after the line "kept\n"
    QTest::addColumn<QStringList>("after");   // the same lines drawn again
    QTest::addColumn<bool>("styled");
    QTest::addColumn<QList<int>>("change");   // position, removed, added
    // "kept\n" is positions 0 to 4: the tail begins at 5.
    QTest::newRow("grows") << QStringList{"k:ab"} << QStringList{"k:abcd"} << true << QList<int>{7, 0, 2};
    QTest::newRow("grows, unstyled") << QStringList{"k:ab"} << QStringList{"k:ab\ncd"} << false << QList<int>{7, 0, 3};
    QTest::newRow("from nothing") << QStringList{} << QStringList{"k:xy\n"} << true << QList<int>{5, 0, 3};
    QTest::newRow("grows in another colour") << QStringList{"r:ab"} << QStringList{"r:ab", "b:cd\n", "k:e"} << true
                                             << QList<int>{7, 0, 4};
    QTest::newRow("grows past a cut") << QStringList{"k:ab"} << QStringList{"k:ab", "|", "k:cd"} << true << QList<int>{7, 0, 3};
    QTest::newRow("taken back") << QStringList{"k:abc"} << QStringList{"k:ab"} << true << QList<int>{7, 1, 0};
    QTest::newRow("another look") << QStringList{"r:ab"} << QStringList{"b:abc"} << true << QList<int>{5, 2, 3};
    QTest::newRow("another look from the middle") << QStringList{"r:abc"} << QStringList{"r:ab", "B:cd"} << true
                                                  << QList<int>{7, 1, 2};
    QTest::newRow("a cut now a line end") << QStringList{"k:ab", "|", "k:cd"} << QStringList{"k:ab\ncde"} << true
                                          << QList<int>{7, 3, 4};
    QTest::newRow("other text") << QStringList{"k:abc\nd"} << QStringList{"k:abX\ndef"} << true << QList<int>{7, 3, 5};
}

void tst_PlainViewTail::onlyWhatDiffersChanges()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, styled);
    QFETCH(QList<int>, change);
    const QColor plain(Qt::black);
    const QList<ViewPiece> kept = pvtPieces({QStringLiteral("k:kept\n")});

    QTextDocument doc;
    doc.documentLayout();  // a document without a layout reports no change
    PlainViewText::replace(&doc, kept + pvtPieces(before), styled, plain);
    QList<QList<int>> changes;
    connect(&doc, &QTextDocument::contentsChange, this,
            [&](int position, int removed, int added) { changes << QList<int>{position, removed, added}; });
    QTextCursor c(&doc);
    c.beginEditBlock();
    PlainViewText::replaceTail(c, 5, pvtPieces(after), styled, plain);
    c.endEditBlock();

    QTextDocument whole;
    PlainViewText::replace(&whole, kept + pvtPieces(after), styled, plain);
    QCOMPARE(pvtDump(doc), pvtDump(whole));
    QCOMPARE(changes, QList<QList<int>>{change});
}

void tst_PlainViewTail::onlyWhatDiffersChangesAtTheHead_data()
{
    QTest::addColumn<QStringList>("before");  // the head as drawn, before the line "kept"
    QTest::addColumn<QStringList>("after");   // the same lines drawn again
    QTest::addColumn<bool>("styled");
    QTest::addColumn<QList<int>>("change");   // position, removed, added; none when empty
    QTest::newRow("lost its start") << QStringList{"k:abcdef\n"} << QStringList{"k:def\n"} << true << QList<int>{0, 3, 0};
    QTest::newRow("lost a line and a half") << QStringList{"k:ab\ncdef\n"} << QStringList{"k:ef\n"} << true
                                            << QList<int>{0, 5, 0};
    QTest::newRow("lost its start, unstyled") << QStringList{"k:abcdef\n"} << QStringList{"r:def\n"} << false
                                              << QList<int>{0, 3, 0};
    QTest::newRow("lost its start past a cut") << QStringList{"k:abcd", "|", "k:efgh\n"} << QStringList{"k:cd", "|", "k:efgh\n"}
                                               << true << QList<int>{0, 2, 0};
    QTest::newRow("lost its start in colours") << QStringList{"r:ab", "b:cd\n"} << QStringList{"r:b", "b:cd\n"} << true
                                               << QList<int>{0, 1, 0};
    QTest::newRow("unchanged") << QStringList{"k:abc\n"} << QStringList{"k:abc\n"} << true << QList<int>{};
    QTest::newRow("another look") << QStringList{"r:abcdef\n"} << QStringList{"r:cd", "b:ef\n"} << true
                                  << QList<int>{0, 6, 4};
    QTest::newRow("a cut now a line end") << QStringList{"k:ab", "|", "k:cd\n"} << QStringList{"k:b\ncd\n"} << true
                                          << QList<int>{0, 3, 2};
    QTest::newRow("other text") << QStringList{"k:abc\n"} << QStringList{"k:xyz\n"} << true << QList<int>{0, 3, 3};
    QTest::newRow("more text") << QStringList{"k:c\n"} << QStringList{"k:abc\n"} << true << QList<int>{0, 0, 2};
}

void tst_PlainViewTail::onlyWhatDiffersChangesAtTheHead()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, styled);
    QFETCH(QList<int>, change);
    const QColor plain(Qt::black);
    const QList<ViewPiece> kept = pvtPieces({QStringLiteral("k:kept")});

    QTextDocument doc;
    doc.documentLayout();
    PlainViewText::replace(&doc, pvtPieces(before) + kept, styled, plain);
    QList<QList<int>> changes;
    connect(&doc, &QTextDocument::contentsChange, this,
            [&](int position, int removed, int added) { changes << QList<int>{position, removed, added}; });
    QTextCursor c(&doc);
    c.beginEditBlock();
    PlainViewText::replaceHead(c, int(PlainViewText::length(pvtPieces(before))), pvtPieces(after), styled, plain);
    c.endEditBlock();

    QTextDocument whole;
    PlainViewText::replace(&whole, pvtPieces(after) + kept, styled, plain);
    QCOMPARE(pvtDump(doc), pvtDump(whole));
    QCOMPARE(changes, change.isEmpty() ? QList<QList<int>>{} : QList<QList<int>>{change});
}

QUILLMAR_TEST_GUI_MAIN(tst_PlainViewTail)
#include "tst_PlainViewTail.moc"
