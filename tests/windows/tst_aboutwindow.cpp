// The About window: its mark-up (a table of texts and the styles they end with, including a
// "<" that never closes), its two arrangements, the rights line from the clock, the badge
// that opens the web site however the click ends, or from the keyboard once Tab reached it,
// and texts that fit their places whole with whatever font is installed.
#include "TestMain.h"
#include "TestTerminal.h"
#include "TestWidgets.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "windows/AboutWindow.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/FrameSettings.h"
#include "windows/CreditsMarkup.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The style of each character: "b" bold, "i" italic, then the size; one entry per character.
QStringList styles(QTextDocument& doc)
{
    QStringList out;
    const QString text = doc.toPlainText();
    for (int pos = 0; pos < text.size(); ++pos) {
        QTextCursor c(&doc);
        // charFormat() gives the format of the character before the cursor, so the character at
        // pos is read from pos + 1.
        c.setPosition(pos + 1);
        const QTextCharFormat f = c.charFormat();
        // Text without a size of its own takes the document's default size, so it compares equal
        // to a 12 set by a tag.
        const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
        // Bold at size 12 gives "b12", bold and italic together "bi12".
        out << QLatin1String(f.fontWeight() >= QFont::Bold ? "b" : "") + QLatin1String(f.fontItalic() ? "i" : "")
                   + QString::number(size);
    }
    return out;
}

} // namespace

// The tests share one window, reached through AboutWindow::instance() and current(), so each test
// that opens it closes it, and most wait for current() to turn null before the next one starts.
// There is no init() that resets the seams here; a test that reads the fake desktop clears its
// list first.
class tst_AboutWindow : public QObject {
    Q_OBJECT
private slots:
    void markup_data();
    void markup();
    void arrangementsWithAndWithoutCredits();
    void rightsLineFollowsTheClock();
    void badgeOpensTheWebsite();
    void tabReachesTheBadgeAndKeysOpenIt_data();
    void tabReachesTheBadgeAndKeysOpenIt();
    void textsAreNeitherCutNorBroken();
    void keptOnTopWithTheTerminals();
    void keysCloseIt_data();
    void keysCloseIt();
};

void tst_AboutWindow::markup_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");  // per character
    // Plain text has this size because markup() sets the default font to 12 points before it
    // applies the tags.
    const QString p = QStringLiteral("12");
    QTest::newRow("no tags") << "abc" << "abc" << QStringList{p, p, p};
    QTest::newRow("bold middle") << "a<b>b</b>c" << "abc" << QStringList{p, "b" + p, p};
    QTest::newRow("italic middle") << "a<i>b</i>c" << "abc" << QStringList{p, "i" + p, p};
    QTest::newRow("capital tags") << "a<B>b</B>c" << "abc" << QStringList{p, "b" + p, p};
    QTest::newRow("unknown tag vanishes") << "a<u>b</u>c" << "abc" << QStringList{p, p, p};
    // Whatever stands between "<" and ">" goes, tag or not, and the text around it keeps its
    // style.
    QTest::newRow("address in brackets vanishes") << "x<a@b.c>y" << "xy" << QStringList{p, p};
    // Only the first word names the tag, so this is a <b>; never closed, it holds to the end.
    QTest::newRow("word after tag name") << "a<b class>b" << "ab" << QStringList{p, "b" + p};
    QTest::newRow("font then back") << "a<font size=\"10\">b</font>c" << "abc" << QStringList{p, "10", p};
    // One size is saved, not a stack of them. The inner tag saves 10 over the outer 12, the first
    // </font> goes back to 10, and the second finds the same 10, so d stays at 10.
    QTest::newRow("nested fonts keep the inner saved size")
        << "<font size=\"10\">a<font size=\"8\">b</font>c</font>d" << "abcd" << QStringList{"10", "8", "10", "10"};
    // The size is cut to a whole number, not rounded: 10.9 gives 10.
    QTest::newRow("fraction cut") << "<font size=\"10.9\">a" << "a" << QStringList{"10"};
    // The value starts behind the first quote; without a second one it runs to the end of the tag.
    QTest::newRow("one quote reads to the end") << "<font size=\"9>a" << "a" << QStringList{"9"};
    // No usable size (0): the field's own size.
    QTest::newRow("unquoted size") << "<font size=10>a" << "a" << QStringList{p};
    // With no size saved, a closing tag changes nothing.
    QTest::newRow("close font first") << "a</font>b" << "ab" << QStringList{p, p};
    QTest::newRow("close bold first") << "a</b>b" << "ab" << QStringList{p, p};
    // A "<" that never closes ends the mark-up: the rest stays as written.
    QTest::newRow("unmatched <") << "<b>a < b" << "a < b" << QStringList(5, "b" + p);
    // The italic opened before the stray "<" still holds for the rest, so y, < and z are all
    // "i12".
    QTest::newRow("unmatched < after a tag") << "x<i>y<z" << "xy<z" << QStringList{p, "i" + p, "i" + p, "i" + p};
}

void tst_AboutWindow::markup()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    QFont f = doc.defaultFont();
    f.setPointSize(12);
    // The default font of a document differs between machines; fixed here, it gives the expected
    // lists a known base.
    doc.setDefaultFont(f);
    doc.setPlainText(input);
    applyCreditsMarkup(doc);
    // The text is compared first because the styles are listed per character and mean little if
    // the characters differ.
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(styles(doc), expected);
}

void tst_AboutWindow::arrangementsWithAndWithoutCredits()
{
    // The menu command below must create the window, so none may be left open from before.
    QVERIFY(!AboutWindow::current());
    QVERIFY(TestApp::handleMenuCommand(QStringLiteral("AppleAbout")));
    AboutWindow* w = AboutWindow::current();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("About Quillmar"));
    QCOMPARE(w->StatAppName()->text(), QStringLiteral("Quillmar"));
    QCOMPARE(w->StatAppVersion()->text(), QStringLiteral("Version 2.4.0 (Build 1425), 64-bit, x86"));
    QVERIFY(w->EditAppCredits()->isVisible());
    // No bracket may remain, which shows that the credits went through the mark-up.
    QVERIFY(!w->EditAppCredits()->toPlainText().contains(u'<'));
    // Applying the mark-up must not leave part of the credits selected.
    QVERIFY(w->EditAppCredits()->textCursor().selectedText().isEmpty());
    QCOMPARE(w->height(), 366);
    QCOMPARE(w->StatAppCopyright()->y(), 280);
    QCOMPARE(w->ZbIconCanvas()->y(), 324);

    // Without credits everything below them moves up by the same 148: the height from 366 to 218,
    // the rights line from 280 to 132 and the badge from 324 to 176.
    w->Show(false);
    QCOMPARE(AboutWindow::current(), w);  // the same window
    QVERIFY(!w->EditAppCredits()->isVisible());
    QCOMPARE(w->height(), 218);
    QCOMPARE(w->StatAppCopyright()->y(), 132);
    QCOMPARE(w->ZbIconCanvas()->y(), 176);
    QCOMPARE(w->StatAppName()->y(), 84);

    // Going back must give the first numbers again, so switching does not add up from one call to
    // the next.
    w->Show(true);
    QCOMPARE(w->height(), 366);
    QCOMPARE(w->ZbIconCanvas()->y(), 324);
    const QImage shot = w->grab().toImage();
    QVERIFY(!shot.isNull());

    QVERIFY(w->HandleMenuCommand(QStringLiteral("FileCloseWindow")));
    // The window goes away through the event loop, so the test waits for current() to turn null
    // instead of checking at once.
    QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));
}

void tst_AboutWindow::keysCloseIt_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Esc") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
}

void tst_AboutWindow::keysCloseIt()
{
    QFETCH(QKeyCombination, key);
    QVERIFY(TestApp::handleMenuCommand(QStringLiteral("AppleAbout")));
    // The window is destroyed after it closes, and a QPointer turns null then instead of dangling.
    QPointer<AboutWindow> w = AboutWindow::current();
    QVERIFY(w);
    w->activateWindow();
    // Shortcuts reach only the active window, so a key sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // A real key press goes to the widget with the focus, so the keys must work from there too;
    // the window itself stands in when no child has the focus.
    QWidget* target = w->focusWidget() ? w->focusWidget() : w.data();
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QVERIFY(QTest::qWaitFor([&] { return !AboutWindow::current(); }, 5000));
}

void tst_AboutWindow::rightsLineFollowsTheClock()
{
    FakeClock* clock = TestSeams::clock();
    const QDateTime saved = clock->current;
    // 2031 gives a span from 2025, 2025 stands alone instead of "2025 - 2025", and a clock set
    // before 2025 gives its own year and no span running backwards.
    for (const auto& [year, years] : QList<QPair<int, QString>>{{2031, "2025 - 2031"}, {2025, "2025"}, {2019, "2019"}}) {
        clock->current = QDateTime(QDate(year, 6, 1), QTime(12, 0));
        AboutWindow* w = AboutWindow::instance();
        w->Show(true);
        const QString rights = w->StatAppCopyright()->text();
        QVERIFY2(rights.startsWith(QStringLiteral("Copyright ") + years + QStringLiteral(" ")), qPrintable(rights));
        QCOMPARE(rights.count(u'\n'), 1);
        // Closed in each round, so that the next year is read by a newly made window.
        w->close();
        QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));
    }
    // The clock is shared by the whole run, so later tests would otherwise see the year 2019.
    clock->current = saved;
}

void tst_AboutWindow::badgeOpensTheWebsite()
{
    AboutWindow* w = AboutWindow::instance();
    w->Show(true);
    FakeDesktop* desktop = TestSeams::desktop();
    desktop->urls.clear();
    QWidget* badge = w->ZbIconCanvas();
    TestWidgets::mouse(badge, QEvent::MouseButtonPress, QPoint(10, 10));
    // Released far outside the badge: still a click on it.
    TestWidgets::mouse(badge, QEvent::MouseButtonRelease, QPoint(500, -300));
    // Comparing the whole list also shows that press and release together open the address once,
    // not twice.
    QCOMPARE(desktop->urls, QList<QUrl>{AppPrefs::current()->WebsiteUrl});
    w->close();
    QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));
}

void tst_AboutWindow::tabReachesTheBadgeAndKeysOpenIt_data()
{
    QTest::addColumn<bool>("credits");
    QTest::addColumn<int>("key");
    QTest::newRow("credits, Space") << true << int(Qt::Key_Space);
    QTest::newRow("credits, Return") << true << int(Qt::Key_Return);
    // Qt has separate codes for Return and for Enter on the keypad, so both need a row.
    QTest::newRow("no credits, Enter") << false << int(Qt::Key_Enter);
}

void tst_AboutWindow::tabReachesTheBadgeAndKeysOpenIt()
{
    QFETCH(bool, credits);
    QFETCH(int, key);
    AboutWindow* w = AboutWindow::instance();
    w->Show(credits);
    QVERIFY(QTest::qWaitForWindowActive(w));
    FakeDesktop* desktop = TestSeams::desktop();
    desktop->urls.clear();
    QWidget* badge = w->ZbIconCanvas();
    // Each Tab goes to whichever widget has the focus by then. The limit of four ends the loop if
    // the badge is never reached, and the comparison after it then fails.
    for (int tab = 0; tab < 4 && QApplication::focusWidget() != badge; ++tab)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), badge);
    // Gaining the focus must not open the site; only the key that follows may.
    QVERIFY(desktop->urls.isEmpty());
    QTest::keyClick(badge, Qt::Key(key));
    QCOMPARE(desktop->urls, QList<QUrl>{AppPrefs::current()->WebsiteUrl});
    w->close();
    QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));
}

void tst_AboutWindow::textsAreNeitherCutNorBroken()
{
    AboutWindow* w = AboutWindow::instance();
    // Both arrangements are measured, because the rights line and the badge change places between
    // them.
    for (const bool credits : {false, true}) {
        w->Show(credits);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Each line of the version and the rights line whole inside its label.
        for (QLabel* l : {w->StatAppVersion(), w->StatAppCopyright()}) {
            // With flags 0 the text is measured at its own line breaks and never wrapped, so a
            // line that is too long shows up as too much width.
            const QSize text = QFontMetrics(l->font()).size(0, l->text());
            const QRect room = l->contentsRect();
            QVERIFY2(text.width() <= room.width() && text.height() <= room.height(),
                     qPrintable(QStringLiteral("%1: %2x%3 in %4x%5").arg(l->objectName()).arg(text.width()).arg(text.height())
                                    .arg(room.width()).arg(room.height())));
            QVERIFY(l->geometry().bottom() < w->ZbIconCanvas()->y());
        }
        // One break means the two intended lines: the text was not fitted by adding further
        // breaks.
        QCOMPARE(w->StatAppCopyright()->text().count(u'\n'), 1);
    }
    // The web address of the credits on one line, all of it inside the box.
    QTextEdit* box = w->EditAppCredits();
    const QTextBlock address = box->document()->find(QStringLiteral("https://")).block();
    QVERIFY(address.isValid());
    // A block is one paragraph, so a line count above 1 would mean that the address was wrapped.
    QCOMPARE(address.layout()->lineCount(), 1);
    // The document margin lies on both sides, so a margin of 4 takes 8 off the width the text may
    // use.
    QVERIFY(address.layout()->lineAt(0).naturalTextWidth()
            <= box->viewport()->width() - 2 * box->document()->documentMargin());
    w->close();
    QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));
}

void tst_AboutWindow::keptOnTopWithTheTerminals()
{
    FakeDesktop* desktop = TestSeams::desktop();
    desktop->calls.clear();
    AboutWindow::instance()->Show(true);
    // No terminal is kept on top yet, so the window must not ask for it either.
    QVERIFY(!desktop->calls.contains(QStringLiteral("onTop 1")));
    AboutWindow::current()->close();
    QVERIFY(QTest::qWaitFor([] { return !AboutWindow::current(); }, 5000));

    TerminalControl* term = AppServices::current()->NewTerminal();
    // Set before the About window opens again, because showing that window is what has to pick the
    // setting up.
    term->settings<FrameSettings>().KeepOnTop = true;
    term->widget()->show();
    AboutWindow::instance()->Show(true);
    QVERIFY(desktop->calls.contains(QStringLiteral("onTop 1")));
    AboutWindow::current()->close();
    // Removes the terminal that is kept on top, so that it cannot affect windows opened by later
    // tests.
    delete term->widget();
}

QUILLMAR_TEST_MAIN(tst_AboutWindow)
#include "tst_aboutwindow.moc"
