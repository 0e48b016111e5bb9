// Numeric field: key filter and paste filter as tables, then the widget: typed keys, the
// owner's KeyDown, focus selecting the text, Ctrl+V, Value and IsDecimalSet.
#include "TestRegistry.h"
#include "controls/FieldKeys.h"
#include "controls/NumberField.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

using Rules = NumberField::Rules;
// Lets a test-data column carry a whole set of rules.
Q_DECLARE_METATYPE(NumberField::Rules)

namespace {

const Rules kFree{};
const Rules kDecimals{.AllowDecimals = true};
// Fields that are not named keep their defaults, so kFree and kDecimals set no range, and the
// limits given here come with LimitRange switched on.
Rules range(double min, double max, bool decimals = false)
{
    return {.AllowDecimals = decimals, .LimitRange = true, .MinVal = min, .MaxVal = max};
}

}  // namespace

class tst_NumberField : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void pasteFilter_data();
    void pasteFilter();
    void value_data();
    void value();
    void typingThroughTheWidget();
    void ownerSeesEveryKeyAndCanRefuse();
    void focusSelectsText();
    void pasteShortcutIsFiltered();
    void grabsDifferByStateAndPalette();
};

void tst_NumberField::keyFilter_data()
{
    // Each row gives the field before the key: its text, the start and length of the selection,
    // the key and the rules. The filter is called without a widget.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<bool>("refused");

    using namespace FieldKeys;
    QTest::newRow("digit") << "12" << 2 << 0 << "5" << kFree << false;
    QTest::newRow("letter") << "12" << 2 << 0 << "a" << kFree << true;
    QTest::newRow("blank") << "12" << 2 << 0 << " " << kFree << true;
    QTest::newRow("up arrow") << "12" << 2 << 0 << "\x1e" << kFree << true;
    QTest::newRow("empty key (Ctrl held)") << "12" << 2 << 0 << "" << kFree << true;
    QTest::newRow("editing keys pass") << "12" << 1 << 0 << kLeft << kFree << false;
    QTest::newRow("point without decimals") << "12" << 2 << 0 << "." << kFree << true;
    QTest::newRow("point with decimals") << "12" << 2 << 0 << "." << kDecimals << false;
    QTest::newRow("second point") << "12.5" << 4 << 0 << "." << kDecimals << true;
    // The selection covers the point that the new one would replace, and the key is still refused:
    // the rule looks at the text as it stands, not at the result.
    QTest::newRow("second point over selected first") << "12.5" << 2 << 1 << "." << kDecimals << true;
    QTest::newRow("minus at start") << "5" << 0 << 0 << "-" << kFree << false;
    QTest::newRow("minus in the middle") << "55" << 1 << 0 << "-" << kFree << true;
    QTest::newRow("second minus") << "-5" << 0 << 0 << "-" << kFree << true;
    // With MinVal 0 no negative number can be valid, so the minus is refused at once. MinVal -10
    // lets it in.
    QTest::newRow("minus with MinVal 0") << "5" << 0 << 0 << "-" << range(0, 100) << true;
    QTest::newRow("minus with MinVal -10") << "5" << 0 << 0 << "-" << range(-10, 100) << false;
    QTest::newRow("digit before minus") << "-5" << 0 << 0 << "3" << kFree << true;
    QTest::newRow("digit after minus") << "-5" << 1 << 0 << "3" << kFree << false;
    // Follows the same rule as the digit before a minus. The caret counts as being at 0 and the
    // text still holds its minus, although the selection would remove it. Backspace is not bound
    // by that rule.
    QTest::newRow("digit over selected -5") << "-5" << 0 << 2 << "3" << kFree << true;
    QTest::newRow("backspace over selected -5") << "-5" << 0 << 2 << kBackspace << kFree << false;
    // The result would be an empty field, which Value() reads as 0 and which lies below 1.
    QTest::newRow("backspace to empty below MinVal 1") << "5" << 1 << 0 << kBackspace << range(1, 100) << true;
    QTest::newRow("typing 7 over selected 5") << "5" << 0 << 1 << "7" << range(1, 100) << false;
    QTest::newRow("0 into empty with MinVal 1") << "" << 0 << 0 << "0" << range(1, 100) << true;
    QTest::newRow("1 into empty with MinVal 1") << "" << 0 << 0 << "1" << range(1, 100) << false;
    QTest::newRow("third 9 under 999") << "99" << 2 << 0 << "9" << range(0, 999) << false;
    QTest::newRow("fourth 9 over 999") << "999" << 3 << 0 << "9" << range(0, 999) << true;
    // The point adds no value yet, so it passes even when the number already stands at the upper
    // limit.
    QTest::newRow("point skips the range check") << "10000" << 5 << 0 << "." << range(0, 10000, true) << false;
    // Removing the 1 would leave 5, below the limit of 6, so deleting is checked against the range
    // just like typing.
    QTest::newRow("delete to below MinVal") << "15" << 0 << 0 << kDelete << range(6, 100) << true;
    // There is nothing to remove in front of the caret, so the key passes and the text stays 5.
    QTest::newRow("backspace at position 0") << "5" << 0 << 0 << kBackspace << range(1, 100) << false;
    QTest::newRow("out of range 65536") << "6553" << 4 << 0 << "6" << range(0, 65535) << true;
    // Passes although the empty text lies outside 1 to 2: keys that do not change the text skip
    // the range.
    QTest::newRow("Return passes whatever") << "" << 0 << 0 << kReturn << range(1, 2) << false;
    QTest::newRow("Enter passes") << "" << 0 << 0 << kEnter << kFree << false;
    QTest::newRow("Escape passes") << "" << 0 << 0 << kEscape << kFree << false;
}

void tst_NumberField::keyFilter()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(Rules, rules);
    QFETCH(bool, refused);
    QCOMPARE(NumberField::refusesKey(text, selStart, selLength, key, rules), refused);
}

void tst_NumberField::pasteFilter_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("refused");
    QTest::newRow("12.5") << "12.5" << false;  // decimals are not checked on paste
    QTest::newRow("-5") << "-5" << false;
    QTest::newRow("digits") << "9600" << false;
    QTest::newRow("letters") << "abc" << true;
    QTest::newRow("0D 0A") << "0D 0A" << true;
    QTest::newRow("two points") << "1.2.3" << true;
    QTest::newRow("inner minus") << "5-5" << true;
    // Neither a lone minus nor empty text is a number, so both are refused here, although the
    // field can hold them and then reads as 0.
    QTest::newRow("lone minus") << "-" << true;
    QTest::newRow("empty") << "" << true;
}

void tst_NumberField::pasteFilter()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, refused);
    QCOMPARE(NumberField::refusesPaste(clipboard), refused);
}

void tst_NumberField::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("decimal");
    QTest::newRow("12.5") << "12.5" << 12.5 << true;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("lone minus") << "-" << 0.0 << false;
    // The answer depends on the point in the text and not on the value, so 3.0 counts as decimal
    // although it equals 3.
    QTest::newRow("3.0") << "3.0" << 3.0 << true;
    QTest::newRow("-5") << "-5" << -5.0 << false;
}

void tst_NumberField::value()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, decimal);
    NumberField f;
    f.setText(text);
    QCOMPARE(f.Value(), value);
    QCOMPARE(f.IsDecimalSet(), decimal);
}

void tst_NumberField::typingThroughTheWidget()
{
    NumberField f;
    f.LimitRange = true;
    f.MaxVal = 999;
    // 1, 2 and 3 get in. The x is no digit, the minus is not at the start, decimals are off, and
    // the 4 would make 1234, above 999.
    QTest::keyClicks(&f, "1x2-3.4");
    QCOMPARE(f.text(), QStringLiteral("123"));
    QTest::keyClick(&f, Qt::Key_9);
    QCOMPARE(f.text(), QStringLiteral("123"));
    QTest::keyClick(&f, Qt::Key_Backspace);
    QCOMPARE(f.text(), QStringLiteral("12"));
}

void tst_NumberField::ownerSeesEveryKeyAndCanRefuse()
{
    NumberField f;
    QStringList seen;
    // Returning true refuses the key. The owner is asked about the a that the filter refuses
    // anyway, and it can stop the 7 that the filter would let through.
    f.KeyDown = [&](const QString& key) {
        seen << key;
        return key == QLatin1String("7");
    };
    QTest::keyClicks(&f, "a17");
    QTest::keyClick(&f, Qt::Key_Return);
    QTest::keyClick(&f, Qt::Key_Escape);
    // Keys without printable text of their own reach the owner as the FieldKeys constants.
    QCOMPARE(seen, (QStringList{"a", "1", "7", FieldKeys::kReturn, FieldKeys::kEscape}));
    QCOMPARE(f.text(), QStringLiteral("1"));
}

void tst_NumberField::focusSelectsText()
{
    NumberField f;
    f.setText(QStringLiteral("-5"));
    // Puts the caret at the end with nothing selected, so the selection found later must come from
    // the focus event.
    f.setCursorPosition(2);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&f, &in);
    QCOMPARE(f.selectedText(), QStringLiteral("-5"));
    // With -5 selected the caret is at 0 and the text holds a minus: a digit is refused.
    QTest::keyClick(&f, Qt::Key_3);
    QCOMPARE(f.text(), QStringLiteral("-5"));
    // Delete removes the whole selection and the minus with it, after which the same digit is
    // accepted.
    QTest::keyClick(&f, Qt::Key_Delete);
    QTest::keyClick(&f, Qt::Key_3);
    QCOMPARE(f.text(), QStringLiteral("3"));
}

void tst_NumberField::pasteShortcutIsFiltered()
{
    NumberField f;
    f.LimitRange = true;
    f.MaxVal = 10;
    QGuiApplication::clipboard()->setText(QStringLiteral("letters"));
    // The action returns true although the text is refused and the field stays empty. At the end,
    // with an empty clipboard, it returns false.
    QVERIFY(f._EditPaste_Action());
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(), QString());
    // An accepted paste bypasses the range.
    QGuiApplication::clipboard()->setText(QStringLiteral("12.5"));
    // Decimals were not switched on either, so 12.5 gets past both that rule and the limit of 10.
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(), QStringLiteral("12.5"));
    QGuiApplication::clipboard()->clear();
    QVERIFY(!f._EditPaste_Action());
}

void tst_NumberField::grabsDifferByStateAndPalette()
{
    NumberField f;
    f.resize(100, 24);
    f.setText(QStringLiteral("9600"));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    // Must follow the general Text line: setColor without a group sets all groups and would
    // overwrite this grey.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    QList<QImage> shots;
    for (const QPalette& palette : {QPalette(), dark}) {
        f.setPalette(palette);
        f.setEnabled(true);
        shots << f.grab().toImage();
        f.setEnabled(false);
        shots << f.grab().toImage();
    }
    // Compares each of the four pictures with those before it, six pairs in all, so both the
    // disabled state and the palette must show.
    for (int i = 0; i < shots.size(); ++i) {
        QVERIFY(!shots.at(i).isNull());
        for (int j = 0; j < i; ++j)
            QVERIFY(shots.at(i) != shots.at(j));
    }
}

QUILLMAR_TEST_GUI_MAIN(tst_NumberField)
#include "tst_numberfield.moc"
