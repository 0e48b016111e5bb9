// The numbers behind the window's settings methods: font-size steps, condensed line height,
// bound-dialog placement, raw / line mode heights, the error-log line and the file-name part
// taken from a window title.
#include "TestRegistry.h"
#include "terminal/settings/SettingsRules.h"

#include <QTest>

namespace R = SettingsRules;

// Checks the functions of SettingsRules with fixed numbers and strings; no window is needed. Most
// tests come in pairs: the _data slot fills a table, and the slot of the same name runs once per
// row, with QTEST comparing the result with the named column. terminalMode() and errorLogLine()
// compare directly.
class tst_SettingsRules : public QObject {
    Q_OBJECT
private slots:
    void fontSteps_data();
    void fontSteps();
    void condensedHeight_data();
    void condensedHeight();
    void dialogPlacement_data();
    void dialogPlacement();
    void terminalMode();
    void errorLogLine();
    void safeNamePart_data();
    void safeNamePart();
};

void tst_SettingsRules::fontSteps_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("result");
    QTest::newRow("delta 0") << 10 << 0 << 10;
    // Size 0 is the default font size and sits between 11 and 13 in the steps, so up gives 13 and
    // down gives 11.
    QTest::newRow("default up") << 0 << 1 << 13;
    QTest::newRow("default down") << 0 << -1 << 11;
    // Only the sign of the delta matters: 3 still moves a single step, from 11 to the default.
    QTest::newRow("11 up is default") << 11 << 3 << 0;
    QTest::newRow("144 up stays") << 144 << 1 << 144;
    QTest::newRow("8 down stays") << 8 << -1 << 8;
    QTest::newRow("15 up") << 15 << 1 << 18;
    QTest::newRow("15 down") << 15 << -1 << 14;
    QTest::newRow("12 up") << 12 << 1 << 14;
    QTest::newRow("12 down") << 12 << -1 << 0;
    // Sizes below the list are treated as its smallest entry, 8: up goes on to 9, and down ends at
    // 8.
    QTest::newRow("5 up") << 5 << 1 << 9;
    QTest::newRow("5 down") << 5 << -1 << 8;
    QTest::newRow("above list down") << 200 << -1 << 144;
    QTest::newRow("above list up") << 200 << 1 << 200;
}

void tst_SettingsRules::fontSteps()
{
    QFETCH(int, size);
    QFETCH(int, delta);
    QTEST(R::steppedFontSize(size, delta), "result");
}

void tst_SettingsRules::condensedHeight_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("height");
    // Size 0 gives the same height as 12, here 9.
    for (auto [s, h] : {std::pair{0, 9}, {10, 7}, {12, 9}, {13, 10}, {14, 11}, {24, 18}})
        QTest::addRow("%d", s) << s << h;
}

void tst_SettingsRules::condensedHeight()
{
    QFETCH(int, size);
    QTEST(R::condensedLineHeight(size), "height");
}

void tst_SettingsRules::dialogPlacement_data()
{
    QTest::addColumn<QRect>("host");
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<int>("dialogWidth");
    QTest::addColumn<QPoint>("pos");
    // Centred: 200 + (600 - 300) / 2 = 350, and 15 below the top, 115. The toolbar in the next row
    // takes off another 64, giving 51.
    QTest::newRow("no toolbar") << QRect(200, 100, 600, 400) << false << 300 << QPoint(350, 115);
    QTest::newRow("toolbar") << QRect(200, 100, 600, 400) << true << 300 << QPoint(350, 51);
    QTest::newRow("odd width truncates") << QRect(200, 100, 600, 400) << false << 301 << QPoint(349, 115);
    QTest::newRow("200 wider") << QRect(200, 100, 600, 400) << false << 800 << QPoint(100, 115);
    // (600 - 701) / 2 is -50.5 and truncates to -50, so x is 150; rounding down would give 149.
    QTest::newRow("101 wider toward zero") << QRect(200, 100, 600, 400) << false << 701 << QPoint(150, 115);
}

void tst_SettingsRules::dialogPlacement()
{
    QFETCH(QRect, host);
    QFETCH(bool, toolbar);
    QFETCH(int, dialogWidth);
    QTEST(R::boundDialogPosition(host, toolbar, dialogWidth), "pos");
}

void tst_SettingsRules::terminalMode()
{
    // The line height 24.9 is cut to 24, so the line starts at 460 - 24 = 436. The scroll bar of
    // 16 and a gap of 1 leave 419.
    auto line = R::terminalModeLayout(true, 460, 24.9, 16);
    QCOMPARE(line.lineTop, 436);
    QCOMPARE(line.lineHeight, 24);
    QCOMPARE(line.viewHeight, 436);
    QCOMPARE(line.scrollXTop, 419);
    QCOMPARE(line.scrollYHeight, 419);
    // The line never gets lower than 22, even for a small font.
    QCOMPARE(R::terminalModeLayout(true, 460, 13.0, 16).lineHeight, 22);
    auto raw = R::terminalModeLayout(false, 460, 24.9, 16);
    QCOMPARE(raw.viewHeight, 460);
    QCOMPARE(raw.scrollXTop, 443);
}

void tst_SettingsRules::errorLogLine()
{
    // An empty explanation still leaves its separating space at the end.
    QCOMPARE(R::errorLogLine("Quillmar - Error", "2025-03-03 09:05:07", "Lost serial port COM3", ""),
             QString("-----> Quillmar - Error: 2025-03-03 09:05:07: Lost serial port COM3 "));
    QCOMPARE(R::errorLogLine("T", "S", "a\r\nb", "d"), QString("-----> T: S: a\r\nb d"));
}

void tst_SettingsRules::safeNamePart_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "Untitled_3" << "Untitled_3";
    QTest::newRow("slash") << "../../etc/passwd" << ".._.._etc_passwd";
    QTest::newRow("backslash") << "a\\b" << "a_b";
    // "." and ".." alone would name folders, so their dots are replaced. Within a longer name dots
    // may stay.
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dotdot") << ".." << "__";
}

void tst_SettingsRules::safeNamePart()
{
    QFETCH(QString, title);
    QTEST(R::safeNamePart(title), "part");
}

QUILLMAR_TEST_GUILESS_MAIN(tst_SettingsRules)
#include "tst_SettingsRules.moc"
