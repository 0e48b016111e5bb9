// The window methods of the settings: baud-rate list and rate codes, font size steps on the
// views, raw and line mode heights, dialogs bound to the window, the error log and the
// control listing.
#include "TestMain.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/window/winTerm.h"
#include "ui/debug.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace N = SettingsNeighbours;

class tst_SettingsViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void baudRates();
    void serialRateCodes_data();
    void serialRateCodes();
    void customBaudRateFromText();
    void fontSizeSteps();
    void fontsReachViews();
    void missingFontFallsBackToTheFixedFont();
    void terminalModeHeights();
    void boundDialogs();
    void invisibleCanvas();
    void errorLog_data();
    void errorLog();
    void controlListing();

private:
    std::unique_ptr<winTerm> w;
};

void tst_SettingsViews::init()
{
    TestSeams::reset();
    w = std::make_unique<winTerm>();
}

void tst_SettingsViews::cleanup()
{
    w.reset();
}

void tst_SettingsViews::baudRates()
{
    w->CustomBaudrate = 0;
    w->GetBaudRates();
    const QList<int> app = N::applicationBaudRates();
    QCOMPARE(w->BaudRates, app);
    w->CustomBaudrate = 9600;
    w->GetBaudRates();
    QCOMPARE(w->BaudRates, app);
    w->CustomBaudrate = 250000;
    w->GetBaudRates();
    QCOMPARE(w->BaudRates.last(), 250000);
    QCOMPARE(w->BaudRates.at(w->BaudRates.size() - 2), 230400);
}

void tst_SettingsViews::serialRateCodes_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::newRow("300") << 300 << 0;
    QTest::newRow("9600") << 9600 << 8;
    QTest::newRow("230400") << 230400 << 15;
    QTest::newRow("custom listed") << 250000 << 250000;
    QTest::newRow("not listed") << 12345 << 8;
}

void tst_SettingsViews::serialRateCodes()
{
    w->CustomBaudrate = 250000;
    w->GetBaudRates();
    QFETCH(int, rate);
    QTEST(w->GetSerialBaudRate(rate), "code");
}

void tst_SettingsViews::customBaudRateFromText()
{
    w->CustomBaudrate = 0;
    w->GetBaudRates();
    QCOMPARE(w->c_BaudRate_str2val("115200"), 115200);
    QCOMPARE(w->CustomBaudrate, 0);
    QCOMPARE(w->c_BaudRate_val2str(12345), QString("9600"));
    for (const char* none : {"0", "-300", "", "baud"})
        QCOMPARE(w->c_BaudRate_str2val(none), 9600);
    QCOMPARE(w->CustomBaudrate, 0);
    QCOMPARE(w->c_BaudRate_str2val("9600.9"), 9600);
    QCOMPARE(w->c_BaudRate_str2val("12345"), 12345);
    QCOMPARE(w->CustomBaudrate, 12345);
    QCOMPARE(w->c_BaudRate_val2str(12345), QString("12345"));
    QCOMPARE(w->c_BaudRate_str2val("23456"), 23456);
    QVERIFY(!w->BaudRates.contains(12345));
    QCOMPARE(w->c_Parity_val2str(3, true), QString("Space"));
    QCOMPARE(w->c_StopBits_str2val("0"), -1);
}

void tst_SettingsViews::fontSizeSteps()
{
    w->settings().TextFontSize = 0;
    QVERIFY(!w->ChangeFontSize(0, 0));
    QVERIFY(w->ChangeFontSize(0, 120));
    QCOMPARE(w->settings().TextFontSize, 13);
    QCOMPARE(w->txtDataWrap()->font().pointSize(), 13);
    QCOMPARE(w->txtDataNoWrap()->font().pointSize(), 13);
    w->settings().HexFontSize = 144;
    QVERIFY(!w->ChangeFontSize(1, 1));
    QVERIFY(w->ChangeFontSize(1, -1));
    QCOMPARE(w->settings().HexFontSize, 96);
    QCOMPARE(w->listData()->font().pointSize(), 96);
}

void tst_SettingsViews::fontsReachViews()
{
    w->ApplySettings("TextFontSize = 14\nInputFontSize = 11\nHexFontSize = 9\nTextFontColor = &h00112233\n"
                     "TextBackgroundColor = &h00FFEEDD\nCondenseLines = true");
    QCOMPARE(w->txtDataWrap()->font().pointSize(), 14);
    QCOMPARE(w->txtLine()->font().pointSize(), 11);
    QCOMPARE(w->listData()->font().pointSize(), 9);
    QCOMPARE(w->txtDataNoWrap()->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
    QCOMPARE(w->txtLine()->palette().color(QPalette::Base), QColor(0xFF, 0xEE, 0xDD));
    const QTextBlockFormat condensed = w->txtDataWrap()->document()->firstBlock().blockFormat();
    QCOMPARE(condensed.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    QCOMPARE(condensed.lineHeight(), 11.0);
    w->ApplySettings("CondenseLines = false");
    QCOMPARE(w->txtDataWrap()->document()->firstBlock().blockFormat().lineHeightType(),
             int(QTextBlockFormat::ProportionalHeight));
}

void tst_SettingsViews::missingFontFallsBackToTheFixedFont()
{
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(terminalFont(QStringLiteral("No Such Font 4711"), 13).family(), fixed);
    QCOMPARE(terminalFont(QString(), 13).pointSize(), 13);
    // An installed family is used as it is.
    const QStringList installed = QFontDatabase::families();
    if (!installed.isEmpty())
        QCOMPARE(terminalFont(installed.constFirst()).family(), installed.constFirst());

    // A settings file takes only installed fonts; the default "Courier" may be missing, as
    // may a font removed since.
    w->settings().TextFont = w->settings().HexFont = QStringLiteral("No Such Font 4711");
    w->settings().TextFontSize = 14;
    w->ApplyFontSettings();
    QCOMPARE(w->txtDataWrap()->font().family(), fixed);
    QCOMPARE(w->txtDataWrap()->font().pointSize(), 14);
    QCOMPARE(w->txtLine()->font().family(), fixed);
    QCOMPARE(w->listData()->font().family(), fixed);
    // The stored name is kept for the settings file.
    QCOMPARE(w->settings().TextFont, QStringLiteral("No Such Font 4711"));
    QCOMPARE(w->settings().HexFont, QStringLiteral("No Such Font 4711"));
}

void tst_SettingsViews::terminalModeHeights()
{
    const int statusTop = w->popStatus()->y();
    w->settings().InputFontSize = 0;
    w->SetTerminalMode(1);
    const int h = w->txtLine()->height();
    QVERIFY(h >= 22);
    QCOMPARE(w->txtLine()->y(), statusTop - h);
    QCOMPARE(w->btnHistory()->y(), statusTop - h);
    QCOMPARE(w->btnHistory()->height(), h);
    QCOMPARE(w->listData()->height(), statusTop - h);
    QCOMPARE(w->txtDataWrap()->height(), statusTop - h);
    QCOMPARE(w->figScrollX()->y(), statusTop - h - w->figScrollX()->height() - 1);
    QVERIFY(!w->txtLine()->isHidden());
    w->SetTerminalMode(2);
    QCOMPARE(w->listData()->height(), statusTop - h);
    w->SetTerminalMode(0);
    QCOMPARE(w->listData()->height(), statusTop);
    QCOMPARE(w->cvData()->height(), statusTop);
    QVERIFY(w->txtLine()->isHidden());
    QVERIFY(w->btnHistory()->isHidden());
    QCOMPARE(w->txtLine()->y(), statusTop - h);
}

void tst_SettingsViews::boundDialogs()
{
    w->move(200, 100);
    w->ShowToolbar(false);
    QDialog modal;
    modal.resize(300, 100);
    bool boundWhileShown = false;
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        boundWhileShown = w->CurrentModalWindow == &d;
        return int(QDialog::Accepted);
    });
    w->ShowLocalModalWindow(&modal, true);
    QVERIFY(boundWhileShown);
    QVERIFY(!w->CurrentModalWindow);
    QCOMPARE(modal.pos(), QPoint(w->geometry().x() + (w->width() - 300) / 2, w->geometry().y() + 15));

    QWidget first, second;
    first.resize(200, 50);
    w->ShowToolbar(true);
    w->ShowLocalModalWindow(&first, false);
    QCOMPARE(w->CurrentModalWindow.data(), &first);
    QCOMPARE(first.y(), w->geometry().y() + 15 - 64);
    w->ShowLocalModalWindow(&second, false);
    QCOMPARE(w->CurrentModalWindow.data(), &second);
    w->ShowLocalModalWindow(nullptr, false);
    QCOMPARE(w->CurrentModalWindow.data(), &second);
}

void tst_SettingsViews::invisibleCanvas()
{
    w->HideInvisibleCanvas();
    QCOMPARE(w->InvisibleCanvas()->size(), QSize(0, 0));
    QVERIFY(!w->InvisibleCanvas()->isEnabled());
    w->ShowInvisibleCanvas();
    QCOMPARE(w->InvisibleCanvas()->geometry(), QRect(-1, -1, w->width() + 2, w->height() + 2));
    QVERIFY(w->InvisibleCanvas()->isEnabled());
    w->HideInvisibleCanvas();
    QCOMPARE(w->InvisibleCanvas()->pos(), QPoint(-1, -1));
}

void tst_SettingsViews::errorLog_data()
{
    QTest::addColumn<bool>("toWindow");
    QTest::addColumn<bool>("toCapture");
    QTest::newRow("off") << false << false;
    QTest::newRow("window") << true << false;
    QTest::newRow("capture only, no capture running") << false << true;
}

void tst_SettingsViews::errorLog()
{
    QFETCH(bool, toWindow);
    QFETCH(bool, toCapture);
    TestSeams::clock()->current = QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7));
    w->settings().ErrorsLogToWindow = toWindow;
    w->settings().ErrorsLogToCaptureFile = toCapture;
    w->ApplySettings("RXBufferSize = 70");
    w->RXBuffer->clear();
    w->RXBuffer->append(QByteArray(70, 'x'));
    w->LogError("Quillmar - Error", "Lost serial port COM3", "");
    const QByteArray line = "-----> Quillmar - Error: 2025-03-03 09:05:07: Lost serial port COM3 \n";
    if (toWindow) {
        QCOMPARE(w->RXBuffer->data(), QByteArray(70 - line.size(), 'x') + line);
    } else {
        QCOMPARE(w->RXBuffer->data(), QByteArray(70, 'x'));
    }
}

void tst_SettingsViews::controlListing()
{
    debug::instance()->clear();
    w->ShowControlDimensions();
    const QStringList lines = debug::instance()->txtDebug()->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QString("Current Window dimensions: %1/%2").arg(w->width()).arg(w->height()));
    QCOMPARE(lines.last(), QString(35, '='));
    const QWidget* line = w->txtLine();
    QVERIFY(lines.contains(QString("txtLine: %1/%2, %3/%4").arg(line->x()).arg(line->y()).arg(line->width()).arg(line->height())));
    QVERIFY(lines.contains("InvisibleCanvas: -37/-53, 24/25"));
}

QUILLMAR_TEST_MAIN(tst_SettingsViews)
#include "tst_SettingsViews.moc"
