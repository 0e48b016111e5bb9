// Pictures of the main window (plain view with ANSI colours, hex view, chart) and of the
// options dialog under a light palette, a dark palette, an 11 pt and a 14 pt system font, on
// a 1366 x 768 screen, written to the build folder's "screenshots" for a reviewer to look
// at. The checks only guard that each picture was made, that the dark one is dark and that
// the dialog at 14 pt lies on the screen.
#include "TestMain.h"
#include "TestPictures.h"
#include "TestTerminal.h"
#include "terminal/frame/TerminalCommands.h"
#include "terminal/receive/ReceivePipeline.h"
#include "controls/NewEditField.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/window/WinTermOptions.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QLineEdit>
#include <QScreen>

class tst_Screenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void render_data();
    void render();

private:
    QPalette m_palette;
    QFont m_font;
    QDir m_out;
};


void tst_Screenshots::initTestCase()
{
    m_palette = QApplication::palette();
    m_font = QApplication::font();
    m_out = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    QVERIFY(m_out.mkpath(QStringLiteral(".")));
    AppPrefs::current()->Pref_SmartPause = false;
}

void tst_Screenshots::cleanup()
{
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

void tst_Screenshots::render_data()
{
    QTest::addColumn<QString>("look");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
    QTest::newRow("11pt") << "11pt";
    QTest::newRow("14pt") << "14pt";
}

void tst_Screenshots::render()
{
    QFETCH(QString, look);
    if (look == QLatin1String("dark"))
        QApplication::setPalette(darkTestPalette());
    if (look.endsWith(QLatin1String("pt"))) {
        QFont f = QApplication::font();
        f.setPointSize(look.chopped(2).toInt());
        QApplication::setFont(f);
    }
    const auto save = [&](QWidget* w, const QString& what) {
        const QImage image = w->grab().toImage();
        return !image.isNull() && image.save(m_out.filePath(look + QLatin1Char('-') + what + QStringLiteral(".png")));
    };

    TerminalControl* t = TestTerminal::create();
    QPointer<QWidget> w = t->widget();
    t->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    t->settings<ReceiveSettings>().HandleANSIFormatting = true;
    t->connectPort();
    w->resize(700, 480);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (int i = 0; i < 40; ++i)
        t->injectReceived(QByteArray::number(i) + "," + QByteArray::number(i * i % 97) + "," + QByteArray::number(50 - i) + "\r\n");
    t->injectReceived("Plain text, then \x1b[31mred\x1b[0m, \x1b[32mgreen\x1b[0m, \x1b[34mblue\x1b[0m, "
                      "\x1b[1;33mbold yellow\x1b[0m and \x1b[30mblack\x1b[0m.\r\n");
    TestTerminal::receivePipeline(t).flushDisplay();
    QVERIFY(save(w, QStringLiteral("plain")));
    if (look == QLatin1String("dark"))
        QVERIFY(commonestColour(TestTerminal::textField(t)->viewport()->grab().toImage()).lightness() < 128);

    QVERIFY(TestTerminal::commands(t).handleMenuCommand(QStringLiteral("ViewHex")));
    TestTerminal::receivePipeline(t).flushDisplay();
    QVERIFY(save(w, QStringLiteral("hex")));
    QVERIFY(TestTerminal::commands(t).handleMenuCommand(QStringLiteral("ViewChart")));
    TestTerminal::receivePipeline(t).flushDisplay();
    QVERIFY(save(w, QStringLiteral("chart")));

    QPointer<WinConnOptions> options = new WinConnOptions(std::make_unique<WinTermOptions>(TestTerminal::window(t)));
    options->show();
    QVERIFY(QTest::qWaitForWindowExposed(options));
    QVERIFY(save(options, QStringLiteral("options")));
    if (look == QLatin1String("14pt")) {
        const QRect area = options->screen()->availableGeometry();
        QVERIFY(area.contains(options->frameGeometry()));
        options->lbPages()->setCurrentRow(4);  // the tallest page, scrolled to its end
        options->txtCaptureFilename()->setFocus();
        QVERIFY(save(options, QStringLiteral("options-capture")));
    }
    delete options.data();
    delete w.data();
}

QUILLMAR_TEST_MAIN_ON_SCREEN(tst_Screenshots, 1366, 768)
#include "tst_Screenshots.moc"
