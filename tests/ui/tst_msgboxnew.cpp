// The classic message box: the code picks buttons, icon and default button, the prompt's
// paragraphs become message and explanation, and the result follows the caption pressed.
#include "TestMain.h"
#include "prefs/AppPrefs.h"
#include "ui/Globals.h"

// Runs Globals::MsgBoxNew against a scripted prompter and checks both ends: the message that
// reached the prompter and the number that came back. The answer is set first, since the call
// returns only with a result, and the recorded message is read afterwards from messages(). The
// code is a sum of a button set, an icon in steps of 16 and a default button in steps of 256, so
// 33 is set 1 with icon 32. While a script runs the prompter is passed over and the default
// button's number is returned.
class tst_MsgBoxNew : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSeams::reset(); }
    void codeTable_data();
    void codeTable();
    void promptParagraphs_data();
    void promptParagraphs();
    void plainForm();
    void automationGetsTheDefault();
};

void tst_MsgBoxNew::codeTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("defaultButton");  // index in buttons, -1 none
    QTest::addColumn<Prompter::Icon>("icon");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");

    const auto L = [](std::initializer_list<const char*> c) {
        QStringList l;
        for (const char* s : c)
            l << QString::fromLatin1(s);
        return l;
    };
    using I = Prompter::Icon;
    // Over the rows the result depends on the caption alone: OK 1, Cancel 2, Abort 3, Retry 4,
    // Ignore 5, Yes 6, No 7.
    QTest::newRow("0: OK") << 0 << L({"OK"}) << 0 << I::None << "OK" << 1;
    QTest::newRow("33: OK Cancel, question") << 33 << L({"OK", "Cancel"}) << 0 << I::Question << "Cancel" << 2;
    QTest::newRow("36: Yes No") << 36 << L({"Yes", "No"}) << 0 << I::Question << "Yes" << 6;
    QTest::newRow("36: No is the cancel button") << 36 << L({"Yes", "No"}) << 0 << I::Question << "No" << 7;
    QTest::newRow("48: caution") << 48 << L({"OK"}) << 0 << I::Caution << "OK" << 1;
    QTest::newRow("16: stop") << 16 << L({"OK"}) << 0 << I::Stop << "OK" << 1;
    QTest::newRow("64: note") << 64 << L({"OK"}) << 0 << I::Note << "OK" << 1;
    // 80 is 64 + 16, yet it must not give the note or the stop icon: the icon part is compared as
    // a whole, not bit by bit.
    QTest::newRow("80: no such icon") << 80 << L({"OK"}) << 0 << I::None << "OK" << 1;
    // The code counts this set as Abort, Retry, Ignore, but the box lists Retry, Ignore, Abort. So
    // 512, the third, is Ignore at index 1, and 0 in the next row, the first, is Abort at index 2.
    QTest::newRow("2+512: Ignore default") << 2 + 512 << L({"Retry", "Ignore", "Abort"}) << 1 << I::None << "Abort" << 3;
    QTest::newRow("2+0: Abort default") << 2 << L({"Retry", "Ignore", "Abort"}) << 2 << I::None << "Ignore" << 5;
    // In this set 256 stands for Cancel, index 2, and not for No, which is second in the list
    // shown.
    QTest::newRow("3+256: Cancel default") << 3 + 256 << L({"Yes", "No", "Cancel"}) << 2 << I::None << "No" << 7;
    // 768 is 3 * 256, a fourth default place that no set fills, hence -1.
    QTest::newRow("3+768: no default") << 3 + 768 << L({"Yes", "No", "Cancel"}) << -1 << I::None << "Cancel" << 2;
    QTest::newRow("0+768: no default") << 768 << L({"OK"}) << -1 << I::None << "OK" << 1;
    QTest::newRow("5: Retry Cancel") << 5 << L({"Retry", "Cancel"}) << 0 << I::None << "Retry" << 4;
    // 6 is no button set, so the box keeps a single OK as its default button.
    QTest::newRow("6: presets kept") << 6 << L({"OK"}) << 0 << I::None << "OK" << 1;
}

void tst_MsgBoxNew::codeTable()
{
    QFETCH(int, code);
    QFETCH(QStringList, buttons);
    QFETCH(int, defaultButton);
    QFETCH(Prompter::Icon, icon);
    QFETCH(QString, press);
    QFETCH(int, result);

    ScriptedPrompter* p = TestSeams::prompter();
    p->answerButton(press);
    QCOMPARE(Globals::MsgBoxNew(QStringLiteral("Question"), code, QStringLiteral("Title")), result);
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(p->messages().size(), 1);
    const Prompter::Message& m = p->messages().first();
    QCOMPARE(m.buttons, buttons);
    QCOMPARE(m.defaultButton, defaultButton);
    QCOMPARE(m.icon, icon);
    QCOMPARE(m.title, QStringLiteral("Title"));
    QVERIFY(p->unexpected().isEmpty());
}

void tst_MsgBoxNew::promptParagraphs_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("one paragraph") << "No serial port specified." << "No serial port specified." << "";
    QTest::newRow("two") << "No serial port specified.\n\nWould you like to select one now?"
                         << "No serial port specified." << "Would you like to select one now?";
    QTest::newRow("three: the third is dropped") << "a\n\nb\n\nc" << "a" << "b";
    // The line ends have to become "\n" before the split, because "\r\n\r\n" contains no "\n\n".
    // The single break inside the first paragraph stays.
    QTest::newRow("CR LF line ends") << "a\r\nx\r\n\r\nb" << "a\nx" << "b";
    QTest::newRow("single line end is no paragraph") << "a\nb" << "a\nb" << "";
}

void tst_MsgBoxNew::promptParagraphs()
{
    QFETCH(QString, prompt);
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    Globals::MsgBoxNew(prompt, 48, QStringLiteral("Quillmar - Warning"));
    const Prompter::Message& m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, message);
    QCOMPARE(m.explanation, explanation);
}

void tst_MsgBoxNew::plainForm()
{
    // With code and title left out, the box still has its OK button.
    Globals::MsgBoxNew(QStringLiteral("\"Preferences\": Incorrect Version"));
    const Prompter::Message& m = TestSeams::prompter()->messages().first();
    QCOMPARE(m.text, QStringLiteral("\"Preferences\": Incorrect Version"));
    QCOMPARE(m.buttons, QStringList{QStringLiteral("OK")});
}

void tst_MsgBoxNew::automationGetsTheDefault()
{
    AppPrefs::current()->ScriptIsRunning = true;
    // 4 + 256 is Yes and No with the second as default, so No's 7 is expected.
    const int withDefault = Globals::MsgBoxNew(QStringLiteral("Save?"), 4 + 256, QStringLiteral("t"));
    // Without a default button the result is 0, a number that none of the captions gives.
    const int withoutDefault = Globals::MsgBoxNew(QStringLiteral("Save?"), 3 + 768, QStringLiteral("t"));
    // Put back before the comparisons: a failing QCOMPARE leaves the function at once and would
    // leave the flag set for whatever runs next.
    AppPrefs::current()->ScriptIsRunning = false;
    QCOMPARE(withDefault, 7);
    QCOMPARE(withoutDefault, 0);
    // Neither call may have reached the prompter.
    QVERIFY(TestSeams::prompter()->messages().isEmpty());
}

QUILLMAR_TEST_MAIN(tst_MsgBoxNew)
#include "tst_msgboxnew.moc"
