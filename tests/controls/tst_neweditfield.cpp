// Terminal text area: GetHTML's exact page for runs with escapes, blanks, TABs, line ends
// and style nesting; runs read from a real document; Paste, Cut and Clear leave the text.
#include "TestRegistry.h"
#include "controls/NewEditField.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using Run = NewEditField::StyleRun;
using Runs = QList<NewEditField::StyleRun>;
// Lets a test-data column hold a list of runs. The macro must stand at global scope, hence its
// place before the unnamed namespace.
Q_DECLARE_METATYPE(Runs)

namespace {

// The Courier name is fixed in this text, so getHtml has to pass the same font. Pages are compared
// whole, down to each line break.
const QString kHead = QStringLiteral("<html>\n<head>\n</head>\n<body>\n<p style=\"font-family: Courier\">");
const QString kTail = QStringLiteral("</body>\n</html>\n");
const QString kScript =
    QStringLiteral("<script>window.print(); window.onafterprint = function() {window.close();};</script>\n");

// Defaults to plain black text, so a row only names what differs from that.
Run run(const QString& text, QColor c = Qt::black, bool b = false, bool i = false, bool u = false)
{
    return {text, c, b, i, u};
}

// The line break after the closing tag is part of the expected output for each run, separate from
// any break in the text itself.
QString font(const QString& color, const QString& body)
{
    return QStringLiteral("<font color=\"%1\">%2</font>\n").arg(color, body);
}

}  // namespace

class tst_NewEditField : public QObject {
    Q_OBJECT
private slots:
    void getHtml_data();
    void getHtml();
    void fontNameIsEscaped();
    void runsFromADocument();
    void editActionsLeaveTheText();
    void grabsDifferByPalette();
};

void tst_NewEditField::getHtml_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("body");

    QTest::newRow("empty, no script") << Runs{} << false << QString();
    QTest::newRow("empty, script") << Runs{} << true << kScript;
    // These rows show blanks taken in pairs from the left: two become two hard blanks, the third
    // stays an ordinary one, and a single blank is not touched.
    QTest::newRow("two blanks") << Runs{run("a  b")} << false << font("#000000", "a&nbsp;&nbsp;b");
    QTest::newRow("three blanks") << Runs{run("a   b")} << false << font("#000000", "a&nbsp;&nbsp; b");
    QTest::newRow("one blank") << Runs{run("a b")} << false << font("#000000", "a b");
    QTest::newRow("TAB") << Runs{run("\t")} << false << font("#000000", "&nbsp;&nbsp;&nbsp;&nbsp;");
    // The text already holds an entity. Its ampersand must be escaped once, and the ampersands
    // that escaping itself adds must be left alone: &lt; gives &amp;lt; and the bare < gives only
    // &lt;.
    QTest::newRow("escaped once") << Runs{run("&lt; <\"'>")} << false
                                  << font("#000000", "&amp;lt; &lt;&quot;&apos;&gt;");
    // CR LF counts as one line end, so the three different ends here give three breaks and not
    // four.
    QTest::newRow("CR LF, CR and LF") << Runs{run("a\r\nb\rc\nd")} << false
                                      << font("#000000", "a<br>\nb<br>\nc<br>\nd");
    QTest::newRow("run ending in a line end") << Runs{run("ok\r\n", QColor(0x12, 0xAB, 0xEF))} << false
                                              << font("#12ABEF", "ok<br>\n");
    // The order of the tags is fixed: underline outermost, then italic, with bold next to the
    // text. A style that is off just drops out, as the next row shows.
    QTest::newRow("nesting") << Runs{run("x", Qt::red, true, true, true)} << false
                             << font("#FF0000", "<u><i><b>x</b></i></u>");
    QTest::newRow("bold and underline") << Runs{run("x", Qt::black, true, false, true)} << false
                                        << font("#000000", "<u><b>x</b></u>");
    QTest::newRow("every run ends a line") << Runs{run("ab"), run("cd", Qt::blue, false, true)} << true
                                           << font("#000000", "ab") + font("#0000FF", "<i>cd</i>") + kScript;
    // The leading byte is the alpha subtracted from 255: 0x80 is 128, and 255 - 128 = 127 = 0x7F.
    // Red, green and blue follow.
    QTest::newRow("translucent colour keeps its &h form")
        << Runs{run("t", QColor(0x11, 0x22, 0x33, 0x80))} << false << font("&h7F112233", "t");
}

void tst_NewEditField::getHtml()
{
    QFETCH(Runs, runs);
    QFETCH(bool, print);
    QFETCH(QString, body);
    QCOMPARE(NewEditField::GetHTML(runs, QStringLiteral("Courier"), print), kHead + body + kTail);
}

void tst_NewEditField::fontNameIsEscaped()
{
    // The quote and bracket would end the style attribute if they went in as they are. Printing is
    // off because the print script contains the tag that must not be found below.
    const QString page = NewEditField::GetHTML({}, QStringLiteral("A\"><script>"), false);
    QVERIFY(page.contains(QLatin1String("font-family: A&quot;&gt;&lt;script&gt;\">")));
    QVERIFY(!page.contains(QLatin1String("<script>")));
}

void tst_NewEditField::runsFromADocument()
{
    NewEditField view;
    view.setFont(QFont(QStringLiteral("Courier")));
    QTextCursor c(view.document());
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("one"), plain);
    // Has the same format as the insert before it, so the two must come back as one run.
    c.insertText(QStringLiteral(" two"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("B"), bold);
    // The line end is inserted as plain text, yet it is expected in the bold run, because it
    // becomes a paragraph end.
    c.insertText(QStringLiteral("\n"), plain);
    const Runs runs = NewEditField::styleRuns(view.document(), Qt::black);
    // A paragraph end joins the run before it.
    QCOMPARE(runs, (Runs{run("one two\n"), run("B\n", Qt::black, true)}));
    QCOMPARE(view.GetHTML(false),
             NewEditField::GetHTML(runs, view.font().family(), false));
}

void tst_NewEditField::editActionsLeaveTheText()
{
    NewEditField view;
    view.setPlainText(QStringLiteral("received"));
    // With all the text selected, a Cut or Clear that really edited would leave the view empty.
    view.selectAll();
    QSignalSpy paste(&view, &NewEditField::PasteRequested);
    QVERIFY(view._EditPaste_Action());
    QVERIFY(view._EditCut_Action());
    QVERIFY(view._EditClear_Action());
    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    // One request comes from the Paste action and one from Ctrl+V; Cut and its shortcut raise
    // none. The selection has to survive as well.
    QCOMPARE(paste.count(), 2);
    QCOMPARE(view.toPlainText(), QStringLiteral("received"));
    QCOMPARE(view.textCursor().selectedText(), QStringLiteral("received"));
}

void tst_NewEditField::grabsDifferByPalette()
{
    NewEditField view;
    view.resize(120, 60);
    view.setPlainText(QStringLiteral("text"));
    const QImage light = view.grab().toImage();
    // Only the base and text colours change, so the grabs can differ only if the view paints with
    // its own palette.
    QPalette dark;
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    view.setPalette(dark);
    const QImage darkShot = view.grab().toImage();
    QVERIFY(!light.isNull());
    QVERIFY(light != darkShot);
}

QUILLMAR_TEST_GUI_MAIN(tst_NewEditField)
#include "tst_neweditfield.moc"
