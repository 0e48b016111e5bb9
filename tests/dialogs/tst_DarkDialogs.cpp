// The dialogs under a dark desktop palette (set here, not taken from the desktop): the Fonts
// page shows the text colours as the terminal shows them, while the chosen colours are what
// is stored; the preferences' notification state stays readable on the window.
#include "TestMain.h"
#include "TestApp.h"
#include "TestPictures.h"
#include "TestEvents.h"
#include "TestTerminal.h"
#include "TableDialogs.h"
#include "controls/NewEditField.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "formats/ReadableColour.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ViewSettings.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The colour the well's box is painted in.
QColor boxColour(SmartColorWell* well)
{
    const QImage image = well->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QPalette lightTestPalette()
{
    QPalette p(QColor(0xEF, 0xEF, 0xEF), QColor(0xEF, 0xEF, 0xEF));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}

}  // namespace

class tst_DarkDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fontsPageShowsWhatTheTerminalShows();
    void notificationStateReadsOnEitherPalette();

private:
    WinConnOptions* openOptions();
    QPalette m_palette;
    TerminalControl* m_t = nullptr;
    QPointer<QWidget> m_w;
};

void tst_DarkDialogs::initTestCase()
{
    m_palette = QApplication::palette();
}

void tst_DarkDialogs::init()
{
    TestSeams::reset();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    QApplication::setPalette(darkTestPalette());
    m_t = TestTerminal::create();
    m_w = m_t->widget();
    m_t->settings<ViewSettings>().TextFontColor = QColor(0, 0, 0);
    m_t->settings<ViewSettings>().TextBackgroundColor = QColor(0xFF, 0xFF, 0xFF);
    m_t->applySettingsText(QString());
}

void tst_DarkDialogs::cleanup()
{
    if (QPointer<WinPrefs> p = WinPrefs::current()) {
        p->reject();
        QVERIFY(QTest::qWaitFor([&] { return !p; }, 5000));
    }
    if (m_w)
        TestTerminal::setClosing(m_t, true);
    delete m_w;
    QApplication::setPalette(m_palette);
}

WinConnOptions* tst_DarkDialogs::openOptions()
{
    TestTerminal::openOptions(m_t, false);
    auto* d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(m_t));
    // Active: a well in a background window is drawn faded.
    if (!d || !TableDialogs::showActive(d))
        return nullptr;
    d->lbPages()->setCurrentRow(8);  // Fonts
    return d;
}

void tst_DarkDialogs::fontsPageShowsWhatTheTerminalShows()
{
    // The terminal shows the default black on white in the desktop's dark colours.
    const QPalette view = TestTerminal::textField(m_t)->palette();
    const QPalette dark = darkTestPalette();
    QCOMPARE(view.color(QPalette::Text), dark.color(QPalette::Text));
    QCOMPARE(view.color(QPalette::Base), dark.color(QPalette::Base));

    QPointer<WinConnOptions> d = openOptions();
    QVERIFY(d);
    QCOMPARE(boxColour(d->cTextColor()), view.color(QPalette::Text));
    QCOMPARE(boxColour(d->cBackGroundColor()), view.color(QPalette::Base));
    QCOMPARE(d->lSource()->palette().color(QPalette::Text), view.color(QPalette::Text));
    QCOMPARE(d->lSource()->palette().color(QPalette::Base), view.color(QPalette::Base));
    QVERIFY(commonestColour(d->lSource()->viewport()->grab().toImage()).lightness() < 128);
    // OK stores the colours chosen, not the ones shown.
    d->btnOK()->click();
    QTRY_VERIFY(!d);
    QCOMPARE(m_t->settings<ViewSettings>().TextFontColor, QColor(0, 0, 0));
    QCOMPARE(m_t->settings<ViewSettings>().TextBackgroundColor, QColor(0xFF, 0xFF, 0xFF));

    // A chosen text colour is shown as it is, and so is the white under it, as in the terminal.
    d = openOptions();
    QVERIFY(d);
    TestSeams::prompter()->answerColor(QColor(0xCC, 0, 0));
    d->cTextColor()->pickColor();
    QCOMPARE(boxColour(d->cTextColor()), QColor(0xCC, 0, 0));
    QCOMPARE(boxColour(d->cBackGroundColor()), QColor(0xFF, 0xFF, 0xFF));
    QCOMPARE(d->lSource()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));
    d->btnOK()->click();
    QTRY_VERIFY(!d);
    QCOMPARE(m_t->settings<ViewSettings>().TextFontColor, QColor(0xCC, 0, 0));
    QCOMPARE(TestTerminal::textField(m_t)->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xFF));

    // Back to black, then the desktop turns light while the page is open: it follows.
    m_t->settings<ViewSettings>().TextFontColor = QColor(0, 0, 0);
    d = openOptions();
    QVERIFY(d);
    QCOMPARE(boxColour(d->cBackGroundColor()), dark.color(QPalette::Base));
    QApplication::setPalette(lightTestPalette());
    QVERIFY(drainEventLoop());
    QCOMPARE(boxColour(d->cTextColor()), QColor(0, 0, 0));
    QCOMPARE(boxColour(d->cBackGroundColor()), QColor(0xFF, 0xFF, 0xFF));
    d->btnCancel()->click();
}

void tst_DarkDialogs::notificationStateReadsOnEitherPalette()
{
    for (const bool installed : {false, true}) {
        TestSeams::notifier()->canShow = installed;
        TestApp::preferencesAction();
        QPointer<WinPrefs> w = WinPrefs::current();
        QVERIFY(w);
        w->show();
        QLabel* state = w->labLibNotInstalled();
        for (const QPalette& palette : {darkTestPalette(), lightTestPalette()}) {
            QApplication::setPalette(palette);
            QVERIFY(drainEventLoop());
            const QColor text = state->palette().color(QPalette::WindowText);
            const QColor window = w->palette().color(QPalette::Window);
            QCOMPARE(window, palette.color(QPalette::Window));
            QVERIFY2(contrastRatio(text, window) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), window.name()).arg(contrastRatio(text, window))));
            // Still red (or green): the hue says what the words say.
            QVERIFY(installed ? text.green() > text.red() : text.red() > text.green());
        }
        w->reject();
        QVERIFY(QTest::qWaitFor([&w] { return !w; }, 5000));
    }
}

QUILLMAR_TEST_MAIN(tst_DarkDialogs)
#include "tst_DarkDialogs.moc"
