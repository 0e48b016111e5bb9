// Each settings dialog as laid out: its size, the focus order of its controls, captions that
// fit their controls, and the dialog drawn (written as a PNG into $QUILLMAR_SCREENSHOTS when
// that is set, to look at).
#include "TestMain.h"
#include "TestTerminal.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/connoptions/ConnOptionsFakes.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

// Builds one settings dialog per table row, shows it, and holds what was laid out against the row.
// init() prepares two openers, because the dialogs take different parents: an options dialog over
// a fake terminal, and a terminal window. make() picks the dialog and its opener, and layout()
// goes on from the size over the focus chain and the captions to a rendered image. A failed check
// returns at once, so the later ones of that row do not run, and cleanup() still takes both
// openers down.
class tst_SubDialogLayouts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();

private:
    SettingsSubDialog* make(const QString& which);
    std::unique_ptr<FakeOptionsTerminal> m_t;
    QPointer<WinConnOptions> m_d;
    QPointer<QWidget> m_w;
};

void tst_SubDialogLayouts::init()
{
    TestSeams::reset();
    m_t = std::make_unique<FakeOptionsTerminal>();
    m_d = new WinConnOptions(*m_t, m_t->host.get());
    m_w = TestTerminal::create()->widget();
    TerminalControl::of(m_w)->settings<ConnectionSettings>().PortName = "NULL";
    m_w->setWindowTitle("Lab bench *");
}

// m_d was built on *m_t, so it is deleted before m_t is released. m_d and m_w are QPointers: a
// window already gone reads as null, and deleting null does nothing.
void tst_SubDialogLayouts::cleanup()
{
    delete m_d;
    m_t.reset();
    if (m_w)
        TestTerminal::setClosing(TerminalControl::of(m_w), true);
    delete m_w;
}

// A name that matches no branch gets the keyword editor, so a new dialog needs its own branch
// above the last return. The caller owns the result.
SettingsSubDialog* tst_SubDialogLayouts::make(const QString& which)
{
    if (which == "winBaudRate")
        return new winBaudRate(m_d, 9600);
    if (which == "winFontSize")
        return new winFontSize(m_d, 12);
    if (which == "winTCPconfig")
        return new winTCPconfig(m_w);
    if (which == "winCustomPort")
        return new winCustomPort(m_w);
    if (which == "winCaptureFilename") {
        // The constructor is handed only the window, so the name is put on that window's terminal
        // object first.
        DialogTerminal::of(m_w)->customCaptureName() = "Capture 2024-05-01 10-11-12-345.txt";
        return new winCaptureFilename(m_w);
    }
    if (which == "winFileXferConfig")
        return new winFileXferConfig(m_w, "SEND");
    return new winKeywordFormats(m_d, std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000")));
}

void tst_SubDialogLayouts::layout_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("focusOrder");  // from the first control that takes the focus
    QTest::newRow("baud rate") << "winBaudRate" << QSize(294, 86) << QStringList{"txtBaudRate", "btnCancel", "btnOK"};
    QTest::newRow("font size") << "winFontSize" << QSize(253, 86) << QStringList{"txtFontSize", "btnCancel", "btnOK"};
    // Of radio buttons the chosen one alone is a Tab stop.
    QTest::newRow("TCP") << "winTCPconfig" << QSize(304, 172)
                         << QStringList{"rbType", "txtIP", "txtPort", "btnCancel", "btnOK"};
    QTest::newRow("custom port") << "winCustomPort" << QSize(300, 114) << QStringList{"txtPort", "btnCancel", "btnOK"};
    QTest::newRow("capture name") << "winCaptureFilename" << QSize(424, 120) << QStringList{"txtFilename", "btnOK"};
    // The radio row has no object name, and the walk looks its first control up by name. The order
    // therefore starts at btnCancel and reaches "Raw" last, as the chain is a ring.
    QTest::newRow("file transfer") << "winFileXferConfig" << QSize(300, 238)
                                   << QStringList{"btnCancel", "btnOK", "Raw"};
    QTest::newRow("keyword") << "winKeywordFormats" << QSize(280, 260)
                             << QStringList{"txtText", "cColor", "chkBold", "chkItalic", "chkUnderline",
                                            "chkCaseSensitive", "chkFormatLine", "btnCancel", "btnOK"};
}

void tst_SubDialogLayouts::layout()
{
    QFETCH(QString, dialog);
    QFETCH(QSize, size);
    QFETCH(QStringList, focusOrder);
    // Held locally, so the dialog is deleted before cleanup() deletes the opener passed to its
    // constructor, even when a check returns early.
    std::unique_ptr<SettingsSubDialog> d(make(dialog));
    d->show();
    QCOMPARE(d->size(), size);
    // Minimum and maximum both equal the size: the dialog cannot be resized.
    QCOMPARE(d->minimumSize(), size);
    QCOMPARE(d->maximumSize(), size);
    QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));

    // The focus chain, by name (radio rows by caption).
    QStringList chain;
    QWidget* first = d->findChild<QWidget*>(focusOrder.first());
    QVERIFY(first);
    QWidget* w = first;
    // The ring ends where it began; the limit of 20 names stops a walk that keeps gathering names
    // without meeting the first control again.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << (w->objectName().isEmpty() ? qobject_cast<QAbstractButton*>(w)->text() : w->objectName());
        w = w->nextInFocusChain();
    } while (w != first && chain.size() < 20);
    QCOMPARE(chain, focusOrder);

    // Every caption fits its control.
    for (QLabel* l : d->findChildren<QLabel*>())
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        // Pixels to spare beside the caption. A caption 40 wide needs a push button of 48 or more,
        // and a check box or radio button of 60 or more.
        const int indicator = b->inherits("QPushButton") ? 8 : 20;
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + indicator <= b->width(), qPrintable(b->text()));
    }

    const QImage shot = d->grab().toImage();
    QVERIFY(!shot.isNull());
    const QString folder = qEnvironmentVariable("QUILLMAR_SCREENSHOTS");
    // An unset variable reads as empty and nothing is written. The folder is not created here, so
    // a missing one fails the row.
    if (!folder.isEmpty())
        QVERIFY(shot.save(QDir(folder).filePath(dialog + ".png")));
    d->ensureClosed();
}

QUILLMAR_TEST_MAIN(tst_SubDialogLayouts)
#include "tst_SubDialogLayouts.moc"
