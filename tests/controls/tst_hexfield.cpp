// Hex field: key filter with the digit limit and paste filter as tables, then the widget:
// letters keep their case, Return/Enter/Escape reach the owner and stop there, focus
// selects the text, Ctrl+V is filtered.
#include "TestRegistry.h"
#include "controls/FieldKeys.h"
#include "controls/HexField.h"

#include <QClipboard>
#include <QTest>

// Checks the field at two levels: static filters are called directly with table rows, then key,
// focus and paste events go to a real HexField. In the tables true means refused, so that input
// must not reach the text. The key filter judges the text as it would stand after the key, which
// is why deletions have rows too. Paste has its own filter, which takes no digit limit. The
// widgets are not shown; events are delivered straight to them.
class tst_HexField : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void pasteFilter_data();
    void pasteFilter();
    void typingKeepsCase();
    void ownerSeesRefusedKeys();
    void focusSelectsText();
    void pasteShortcutIsFiltered();
    void grabsDifferByStateAndPalette();
};

void tst_HexField::keyFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<bool>("refused");

    using namespace FieldKeys;
    QTest::newRow("digit") << "" << 0 << 0 << "7" << false << 0 << false;
    QTest::newRow("lower a") << "" << 0 << 0 << "a" << false << 0 << false;
    QTest::newRow("upper F") << "" << 0 << 0 << "F" << false << 0 << false;
    QTest::newRow("blank") << "0D" << 2 << 0 << " " << false << 0 << false;
    for (const char* bad : {"g", "x", "-", ",", "."})
        QTest::newRow(bad) << "" << 0 << 0 << bad << false << 0 << true;
    // Refused here means that the field does not take the key itself; the owner still gets it, as
    // ownerSeesRefusedKeys checks.
    QTest::newRow("Return") << "" << 0 << 0 << kReturn << false << 0 << true;
    QTest::newRow("Enter") << "" << 0 << 0 << kEnter << false << 0 << true;
    QTest::newRow("Escape") << "" << 0 << 0 << kEscape << false << 0 << true;
    QTest::newRow("Home") << "0D" << 2 << 0 << kHome << false << 0 << false;
    // "12 34" holds four digits because the blank is not counted, so a 5 would make five of four,
    // while the blank in the next row still fits.
    QTest::newRow("fifth digit over 4") << "12 34" << 5 << 0 << "5" << true << 4 << true;
    QTest::newRow("blank within 4") << "12 34" << 5 << 0 << " " << true << 4 << false;
    // Removing one of six digits leaves 5, still over 4, so even a shortening key is refused;
    // deleting three leaves 3 and passes.
    QTest::newRow("backspace leaving 5 of max 4") << "123456" << 6 << 0 << kBackspace << true << 4 << true;
    QTest::newRow("delete of 3 selected") << "123456" << 0 << 3 << kDelete << true << 4 << false;
    // With the limit off, maxDigits is ignored: the text may grow to 7 digits although 4 is given.
    QTest::newRow("no limit") << "123456" << 6 << 0 << "7" << false << 4 << false;
}

void tst_HexField::keyFilter()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(bool, limit);
    QFETCH(int, maxDigits);
    QFETCH(bool, refused);
    QCOMPARE(HexField::refusesKey(text, selStart, selLength, key, limit, maxDigits), refused);
}

void tst_HexField::pasteFilter_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0D 0A") << "0D 0A" << false;
    QTest::newRow("mixed case") << "ff Ab" << false;
    QTest::newRow("x") << "0x0D" << true;
    // A blank is the white space that may separate digits; a tab or line break refuses the paste.
    QTest::newRow("TAB") << "0D\t0A" << true;
    QTest::newRow("line break") << "0D\n0A" << true;
    QTest::newRow("-5") << "-5" << true;
}

void tst_HexField::pasteFilter()
{
    QFETCH(QString, clipboard);
    QFETCH(bool, refused);
    QCOMPARE(HexField::refusesPaste(clipboard), refused);
}

void tst_HexField::typingKeepsCase()
{
    HexField f;
    // The x and g are dropped one by one while the blank before them stays, hence the trailing
    // blank in the expected text.
    QTest::keyClicks(&f, "0d 0A xg");
    QCOMPARE(f.text(), QStringLiteral("0d 0A "));
}

void tst_HexField::ownerSeesRefusedKeys()
{
    HexField f;
    QStringList seen;
    // Returning true swallows the key: "1" is seen but not typed, while "2" is both seen and
    // typed.
    f.KeyDown = [&](const QString& key) {
        seen << key;
        return key == QLatin1String("1");
    };
    QTest::keyClicks(&f, "12");
    QTest::keyClick(&f, Qt::Key_Return);
    QTest::keyClick(&f, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&f, Qt::Key_Escape);
    QCOMPARE(seen, (QStringList{"1", "2", FieldKeys::kReturn, FieldKeys::kEnter, FieldKeys::kEscape}));
    QCOMPARE(f.text(), QStringLiteral("2"));
}

void tst_HexField::focusSelectsText()
{
    HexField f;
    f.setText(QStringLiteral("0D 0A"));
    // Sent directly, so the selection does not depend on a shown, active window.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&f, &in);
    QCOMPARE(f.selectedText(), QStringLiteral("0D 0A"));
    QTest::keyClick(&f, Qt::Key_7);
    QCOMPARE(f.text(), QStringLiteral("7"));
}

void tst_HexField::pasteShortcutIsFiltered()
{
    HexField f;
    f.LimitDigits = true;
    // The later paste brings six digits against this limit of two, so it can succeed only if
    // pasting ignores the limit.
    f.MaxDigits = 2;
    QGuiApplication::clipboard()->setText(QStringLiteral("0D\t0A"));
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("0d 0a ff"));  // bypasses the limit
    QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.text(), QStringLiteral("0d 0a ff"));
}

void tst_HexField::grabsDifferByStateAndPalette()
{
    HexField f;
    f.resize(100, 24);
    f.setText(QStringLiteral("0D 0A"));
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    // Must follow the plain Text call, which sets the role for all colour groups; otherwise
    // disabled text would be white as well.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    QList<QImage> shots;
    for (const QPalette& palette : {QPalette(), dark}) {
        f.setPalette(palette);
        // The pass before left the field disabled, so it is enabled again before the first grab.
        f.setEnabled(true);
        shots << f.grab().toImage();
        f.setEnabled(false);
        shots << f.grab().toImage();
    }
    // Compares each shot with those before it: four shots give six pairs, so two equal looks
    // anywhere fail.
    for (int i = 0; i < shots.size(); ++i) {
        QVERIFY(!shots.at(i).isNull());
        for (int j = 0; j < i; ++j)
            QVERIFY(shots.at(i) != shots.at(j));
    }
}

QUILLMAR_TEST_GUI_MAIN(tst_HexField)
#include "tst_hexfield.moc"
