// The crash-report window: an exception thrown in an event handler ends in the window with
// its call stack; the three choices enable their fields; OK hands an encoded mail link to the
// desktop (report text cannot add fields or headers) and keeps the address; the other ways
// out send nothing; a mail program that cannot be opened leaves the window open to say so.
#include "TestFiles.h"
#include "TestMain.h"
#include "TestApp.h"
#include "prefs/AppPrefs.h"
#include "platform/PrefsFolder.h"
#include "platform/RuntimeException.h"
#include "prefs/PreferencesNew.h"
#include "system/SystemModule.h"
#include "windows/winErr.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrlQuery>

namespace {

// Brings up winErr in two ways, by an exception thrown in an event handler and by calling
// ShowError, and plays the user from a callback queued with answerModal. The callback runs while
// the window is open: it fills in fields, clicks and returns the window's result. Only then does
// the test go on to compare the links given to the desktop, the stored address and the messages.
// The callback must therefore be queued before the window is opened, and tests that fetch the
// window with winErr::instance() delete it when they are done.
class WinErrThrower : public QObject {
public:
    // Overrides event() itself, so an event of whatever type ends in the exception.
    bool event(QEvent*) override { throw RuntimeException("broken on purpose"); }
};

// Takes the percent escapes out again, so that the body can be compared with the text as it was
// typed.
QString bodyOf(const QUrl& link)
{
    return QUrlQuery(link).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

// Enabled state of the five contact controls: labEmail, labEmail2, txtEmail, labComment, txtComment.
QList<bool> contactEnabled(const winErr& w)
{
    // The order is fixed, since the tests compare whole lists: choice 0 turns all five off, choice
    // 1 leaves the three for the address on, and choice 2 turns all on.
    return {w.labEmail()->isEnabled(), w.labEmail2()->isEnabled(), w.txtEmail()->isEnabled(),
            w.labComment()->isEnabled(), w.txtComment()->isEnabled()};
}

} // namespace

class tst_WinErr : public QObject {
    Q_OBJECT
private slots:
    void init();
    void crashShowsTheReportAndMailsIt();
    void choiceZeroStoresTheAddressAndSendsNothing();
    void closingSendsNothingAndKeepsTheAddress();
    void mailProgramMissingKeepsTheWindowOpen();
    void resizingKeepsTheAnchors();
};

// Sets no address. A test that looks at Pref_UserEmail stores or types its own, so it does not
// depend on what the test before it left.
void tst_WinErr::init()
{
    TestSeams::reset();
}

void tst_WinErr::crashShowsTheReportAndMailsIt()
{
    AppPrefs* app = AppPrefs::current();
    app->Pref_UserEmail = QStringLiteral("old@example.org");
    // Each part would do harm if it went into the link unencoded: "&cc=" would start a new field,
    // the line break with "Bcc:" a new header, "#" would cut the link off and "%" would begin a
    // broken escape.
    const QString comment = QStringLiteral("line one\nline two &cc=x@example.org\r\nBcc: y@example.org #%");
    QString report, typedComment;
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        auto* w = qobject_cast<winErr*>(&d);
        if (!w)
            return int(QDialog::Rejected);
        report = w->txtReport()->toPlainText();
        // QVERIFY and QCOMPARE leave the function with a plain return, which a callback that
        // returns an int cannot do. Inside a lambda of their own they compile, and after a failure
        // the callback still goes on to click OK.
        [&] {
            QCOMPARE(w->windowTitle(), QStringLiteral("Quillmar - Exception"));
            QCOMPARE(w->txtEmail()->text(), QStringLiteral("old@example.org"));
            QCOMPARE(w->radioAction(0)->text(), QStringLiteral("Don't send an error report"));
            QCOMPARE(w->radioAction(1)->text(), QStringLiteral("Send an error report (prepared automatically)"));
            QCOMPARE(w->radioAction(2)->text(), QStringLiteral("Send the report and add your own feedback"));
            QCOMPARE(w->choice(), 2);
            QCOMPARE(contactEnabled(*w), (QList<bool>{true, true, true, true, true}));
            w->radioAction(0)->click();
            QCOMPARE(contactEnabled(*w), (QList<bool>{false, false, false, false, false}));
            w->radioAction(1)->click();
            QCOMPARE(contactEnabled(*w), (QList<bool>{true, true, true, false, false}));
            w->radioAction(2)->click();
            QCOMPARE(contactEnabled(*w), (QList<bool>{true, true, true, true, true}));
        }();
        w->txtEmail()->setText(QStringLiteral("me@example.org"));
        w->txtComment()->setPlainText(comment);
        // Read back instead of using comment, because the edit field turns CR LF into a single
        // line feed.
        typedComment = w->txtComment()->toPlainText();
        w->btnOK()->click();
        // Open until the mail program took the report.
        [&] { QVERIFY(QTest::qWaitFor([w] { return w->result() == QDialog::Accepted; }, 5000)); }();
        return w->result();
    });
    WinErrThrower thrower;
    QEvent e(QEvent::User);
    // Sent through Qt instead of calling event() directly: the application has to catch the
    // exception, and the stack must show Qt's notifyInternal2, which is looked for below.
    QCoreApplication::sendEvent(&thrower, &e);
    QVERIFY(TestApp::crashed());
    QVERIFY(TestSeams::prompter()->allAnswersUsed());

    // The report: information, then the call stack the exception recorded, innermost first.
    QVERIFY2(report.contains(QLatin1String("\nException Type: RuntimeException\n")), qPrintable(report));
    // 13 is the length of the heading searched for: the 11 characters of "Call Stack:" and a line
    // feed on either side. The stack thus starts at its first entry.
    const QString stack = report.mid(report.indexOf(QLatin1String("\nCall Stack:\n")) + 13);
    QVERIFY2(stack.contains(QLatin1String("QCoreApplication::notifyInternal2(QObject*, QEvent*)")), qPrintable(stack));
    QVERIFY(!report.endsWith(u'\n'));
    const QByteArray file = TestFiles::readBytes(prefsFolderPath() + QStringLiteral("/crash_report.txt"));
    // Compares only the heading and the innermost entry with the file.
    QVERIFY(file.contains("Call Stack:\n" + stack.section(u'\n', 0, 0).toUtf8()));

    // One mail link: the subject and the body are its only fields, whatever the comment held.
    const QList<QUrl> urls = TestSeams::desktop()->urls;
    QCOMPARE(urls.size(), 1);
    const QUrl link = urls.first();
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    QCOMPARE(link.path(), SystemModule::FeedbackAddress());
    const QUrlQuery query(link);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), QStringLiteral("Quillmar Crash Report"));
    const QByteArray encoded = link.toEncoded();
    // Two fields need exactly one "&" between them. The one typed in the comment must appear in
    // encoded form, or the count would be 2.
    QVERIFY(!encoded.contains('\n') && !encoded.contains('\r') && !encoded.contains(' ') && encoded.count('&') == 1);
    const QString body = bodyOf(link);
    // The contact lines end with an empty one: two blank lines before the information.
    QVERIFY(typedComment.contains(QLatin1String("&cc=x@example.org\nBcc: y@example.org #%")));
    QVERIFY2(body.startsWith(QStringLiteral("Email: me@example.org\nComments: ") + typedComment + QStringLiteral("\n\n\nDate: ")),
             qPrintable(body));
    QVERIFY(body.endsWith(QStringLiteral("\nOpen Terminals:\n\nCall Stack:\n") + stack));

    // The address is kept for the next report, in the preferences file too.
    QCOMPARE(app->Pref_UserEmail, QStringLiteral("me@example.org"));
    // A second object that reads the file anew, so a value held only in memory would not pass.
    PreferencesNew stored(QStringLiteral("Quillmar"));
    QVERIFY(stored.ReadFile());
    QCOMPARE(stored.Get(QStringLiteral("UserEmail"), QString()).toString(), QStringLiteral("me@example.org"));
}

void tst_WinErr::choiceZeroStoresTheAddressAndSendsNothing()
{
    AppPrefs::current()->Pref_UserEmail = QStringLiteral("old@example.org");
    TestSeams::prompter()->answerModal([](QDialog& d) {
        auto& w = static_cast<winErr&>(d);
        w.txtEmail()->setText(QStringLiteral("new@example.org"));
        w.radioAction(0)->click();
        w.btnOK()->click();
        return w.result();
    });
    QPointer<winErr> w = winErr::instance();
    // Returns only after the callback has finished, so the results can be compared straight away.
    // The empty string in the first list has to stay as an empty line in the report.
    w->ShowError({QStringLiteral("Date: x"), QString(), QStringLiteral("Open Terminals:")}, {QStringLiteral("Call Stack:")});
    QCOMPARE(w->txtReport()->toPlainText(), QStringLiteral("Date: x\n\nOpen Terminals:\nCall Stack:"));
    // Accepted means that the window was closed with OK, not that a report was sent.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(TestSeams::desktop()->urls.isEmpty());
    QCOMPARE(AppPrefs::current()->Pref_UserEmail, QStringLiteral("new@example.org"));
    delete w;
}

// The typed address differs from the stored one, so that storing it on this way out would show.
void tst_WinErr::closingSendsNothingAndKeepsTheAddress()
{
    AppPrefs::current()->Pref_UserEmail = QStringLiteral("kept@example.org");
    TestSeams::prompter()->answerModal([](QDialog& d) {
        auto& w = static_cast<winErr&>(d);
        w.txtEmail()->setText(QStringLiteral("typed@example.org"));
        w.reject();  // the close button
        return w.result();
    });
    QPointer<winErr> w = winErr::instance();
    w->ShowError({}, {QStringLiteral("Call Stack:")});
    QVERIFY(TestSeams::desktop()->urls.isEmpty());
    QCOMPARE(AppPrefs::current()->Pref_UserEmail, QStringLiteral("kept@example.org"));
    delete w;
}

void tst_WinErr::mailProgramMissingKeepsTheWindowOpen()
{
    // The desktop still records the link but reports that it could not be opened.
    TestSeams::desktop()->openUrlResult = false;
    TestSeams::prompter()->answerModal([](QDialog& d) {
        auto& w = static_cast<winErr&>(d);
        w.radioAction(1)->click();
        w.txtEmail()->setText(QStringLiteral("a@example.org"));
        w.btnOK()->click();
        [&] {
            QVERIFY(!w.btnOK()->isEnabled());  // no second report while the first is on its way
            QVERIFY(QTest::qWaitFor([&] { return w.btnOK()->isEnabled(); }, 5000));
            // Rejected is 0, which is also the result of a dialog that has not been closed yet.
            QCOMPARE(w.result(), int(QDialog::Rejected));  // still open
            QVERIFY(!w.labStatus()->isHidden());
            QCOMPARE(w.labStatus()->text(), QStringLiteral("The mail program could not be opened."));
            QVERIFY(w.btnOK()->isEnabled());
            // After the failure the choice has moved from 1 to 0, so the next OK closes the window
            // without a second mail. That is why just one link is counted at the end.
            QCOMPARE(w.choice(), 0);
        }();
        w.btnOK()->click();  // now it closes
        return w.result();
    });
    // Answers the message box that tells of the failure, not the window itself.
    TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    QPointer<winErr> w = winErr::instance();
    w->ShowError({QStringLiteral("Date: x")}, {QStringLiteral("Call Stack:")});
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Where the report can go by hand, as text that can be copied.
    QCOMPARE(TestSeams::prompter()->messages().size(), 1);
    const Prompter::Message m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QStringLiteral("The mail program could not be opened."));
    QVERIFY2(m.explanation.contains(SystemModule::FeedbackAddress()), qPrintable(m.explanation));
    QVERIFY2(m.explanation.contains(prefsFolderPath() + QStringLiteral("/crash_report.txt")), qPrintable(m.explanation));
    QVERIFY(m.selectable);
    const QList<QUrl> urls = TestSeams::desktop()->urls;
    QCOMPARE(urls.size(), 1);
    // With choice 1 there is no "Comments:" line, so the address is followed by the two blank
    // lines and then the information.
    QVERIFY2(bodyOf(urls.first()).startsWith(QStringLiteral("Email: a@example.org\n\n\nDate: x")), urls.first().toEncoded().constData());
    // Stored although the window was finally closed with choice 0.
    QCOMPARE(AppPrefs::current()->Pref_UserEmail, QStringLiteral("a@example.org"));
    delete w;
}

void tst_WinErr::resizingKeepsTheAnchors()
{
    QPointer<winErr> w = winErr::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Taken only once the window is on screen, and before it is resized, as the starting point for
    // the comparisons below.
    const QRect report = w->txtReport()->geometry(), comment = w->txtComment()->geometry(), ok = w->btnOK()->geometry();
    const QRect icon = w->AppIconCanvas()->geometry();
    w->resize(w->width() + 100, w->height() + 50);
    // The new size may reach the controls only through the event loop, so the test waits for one
    // of them to follow.
    QVERIFY(QTest::qWaitFor([&] { return w->txtReport()->width() == report.width() + 100; }, 5000));
    // adjusted() moves only the right and bottom edges: the report grows by 100 and 50 and the
    // comment by 100 in width alone. The OK button keeps its size and moves with the lower right
    // corner, while the icon stays where it was.
    QCOMPARE(w->txtReport()->geometry(), report.adjusted(0, 0, 100, 50));
    QCOMPARE(w->txtComment()->geometry(), comment.adjusted(0, 0, 100, 0));
    QCOMPARE(w->btnOK()->geometry(), ok.translated(100, 50));
    QCOMPARE(w->AppIconCanvas()->geometry(), icon);
    delete w;
}

QUILLMAR_TEST_MAIN(tst_WinErr)
#include "tst_winerr.moc"
