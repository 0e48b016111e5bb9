// The hex entry's logic without a window: regrouping with the caret, the key filter, the
// history's undo and the caret of a format switch.
#include "dialogs/HexEntry.h"

#include "TestRegistry.h"

#include <QTest>

using KD = HexEntryModel::KeyDecision;

// Checks static functions and the undo history of HexEntryModel by calling them directly, with no
// widget or terminal. Regrouping, key filtering and caret conversion are pure calls: the expected
// text, decision or offset follows from the arguments alone. The undo tests use a model of their
// own and replay what an entry field does, recording each text and recording it again after an
// undo puts it back. A change to how the model spaces digits or counts history entries has to be
// matched in the literal values here.
class tst_HexEntry : public QObject {
    Q_OBJECT
private slots:
    void regroup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("outCaret");
        QTest::newRow("first digit") << "4" << 1 << "4" << 1;
        QTest::newRow("pair") << "41" << 2 << "41" << 2;
        // The third digit opens a new pair, so a blank goes in before it and the caret moves from
        // 3 to 4, staying at the end.
        QTest::newRow("third digit") << "414" << 3 << "41 4" << 4;
        QTest::newRow("typed after blank") << "41 424" << 6 << "41 42 4" << 7;
        QTest::newRow("lower case") << "a1b2" << 4 << "A1 B2" << 5;
        QTest::newRow("blank after a pair") << "41 " << 3 << "41" << 2;
        QTest::newRow("blank inside a pair") << "4 5" << 2 << "45" << 1;
        // Deleting the blank cannot join two pairs: it is put back, and the caret at 2 steps over
        // it to 3.
        QTest::newRow("backspace on the blank") << "4142" << 2 << "41 42" << 3;
        QTest::newRow("9 before the blank") << "419 42 43" << 3 << "41 94 24 3" << 3;
        QTest::newRow("9 after the blank") << "41 942 43" << 4 << "41 94 24 3" << 4;
        QTest::newRow("paste with a letter") << "41G42" << 5 << "41 42" << 5;
        // The G goes but the blank before it stays, whereas a text that merely ends in a blank
        // loses it, as in "41 " above.
        QTest::newRow("ends in a non-digit") << "41 G" << 4 << "41 " << 3;
        QTest::newRow("line breaks") << "41\n42\n" << 6 << "41 42" << 5;
        QTest::newRow("empty") << "" << 0 << "" << 0;
    }
    void regroup()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        const HexEntryModel::Regrouped r = HexEntryModel::regroup(text, caret);
        QTEST(r.text, "out");
        QTEST(r.caret, "outCaret");
    }

    void keyFilter()
    {
        const QChar ret(HexEntryModel::KeyReturn), enter(HexEntryModel::KeyEnter);
        // Shift before Alt, in both formats.
        for (bool hex : {false, true}) {
            QCOMPARE(HexEntryModel::filterKey(ret, hex, true, true), KD::PressAction);
            QCOMPARE(HexEntryModel::filterKey(enter, hex, true, false), KD::PressAction);
            QCOMPARE(HexEntryModel::filterKey(ret, hex, false, true), KD::SwitchFormat);
        }
        // Without modifiers the plain format leaves Return and Tab to the field; the hex loop
        // below expects both to be consumed.
        QCOMPARE(HexEntryModel::filterKey(ret, false, false, false), KD::LeaveToField);
        QCOMPARE(HexEntryModel::filterKey(QChar('\t'), false, false, false), KD::LeaveToField);
        const QString passing = QStringLiteral("0123456789ABCDEFabcdef ") + QChar(8) + QChar(28) + QChar(29) + QChar(30) + QChar(31);
        // 22 digits and letters, the blank and five control codes make 28; the count guards the
        // literal itself.
        QCOMPARE(passing.size(), 28);
        for (QChar c : passing)
            QVERIFY2(HexEntryModel::filterKey(c, true, false, false) == KD::LeaveToField, qPrintable(QString(c)));
        for (QChar c : {ret, enter, QChar('\t'), QChar(127), QChar('G'), QChar('x'), QChar(27), QChar(1), QChar(4)})
            QVERIFY2(HexEntryModel::filterKey(c, true, false, false) == KD::Consume, qPrintable(QString::number(c.unicode())));
    }

    void undoSteps()
    {
        HexEntryModel m;
        for (const char* t : {"4", "41", "41 4", "41 42", "41 42 4", "41 42 43"})
            m.record(QString::fromLatin1(t));
        QStringList got;
        while (std::optional<QString> back = m.undo()) {
            got << *back;
            m.record(*back);  // setting the text records it again
        }
        // Six recorded texts give five steps back, since "4" has nothing before it.
        QCOMPARE(got, QStringList({"41 42 4", "41 42", "41 4", "41", "4"}));
    }

    void historyKeepsTen()
    {
        HexEntryModel m;
        for (int i = 0; i < 11; ++i)
            m.record(QString::number(i));
        QCOMPARE(m.history().size(), HexEntryModel::kHistoryDepth);
        // Of the texts "0" to "10" the oldest is dropped, so ten remain and nine undo steps are
        // possible.
        QCOMPARE(m.history().first(), QStringLiteral("1"));
        int steps = 0;
        while (std::optional<QString> back = m.undo()) {
            ++steps;
            m.record(*back);
        }
        QCOMPARE(steps, 9);
    }

    void switchCaret()
    {
        // "AB" -> "41 42": end stays at the end, offset 1 goes to 3; back: 3 -> 1.
        QCOMPARE(HexEntryModel::caretToHex(2, 2, 5), 5);
        QCOMPARE(HexEntryModel::caretToHex(1, 2, 5), 3);
        QCOMPARE(HexEntryModel::caretToPlain(5, 5, 2), 2);
        // Offset 4 lies inside the second pair and rounds down to character 1. The end is a case
        // of its own: 5 / 3 would also give 1, not 2.
        QCOMPARE(HexEntryModel::caretToPlain(4, 5, 2), 1);
        QCOMPARE(HexEntryModel::caretToPlain(0, 5, 2), 0);
    }
};

QUILLMAR_TEST_GUILESS_MAIN(tst_HexEntry)
#include "tst_HexEntry.moc"
