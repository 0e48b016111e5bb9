// Every table-built dialog at a small, the usual desktop and a large application font: each
// caption fits its control (the text's advance plus what the style draws beside it), and no
// control reaches out of its parent. With QUILLMAR_SHOTS set to a folder, the options dialog
// is drawn there at the design font and at 11 pt, under a light palette.
#include "TestMain.h"
#include "TestApp.h"
#include "TestTerminal.h"
#include "prefs/AppPrefs.h"
#include "dialogs/CustomValueDialog.h"
#include "dialogs/WinFind.h"
#include "dialogs/chartprops/winChartProperties.h"
#include "dialogs/chartprops/winTraceProperties.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/prefs/WinPrefs.h"
#include "dialogs/winCaptureFilename.h"
#include "dialogs/winCustomPort.h"
#include "dialogs/winFileXferConfig.h"
#include "dialogs/winKeywordFormats.h"
#include "dialogs/winTCPconfig.h"
#include "chart/TraceProperySet.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ChartSettings.h"
#include "terminal/settings/ConnectionSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>

namespace {

// The widest line of a caption; mnemonic ampersands take no room.
int fitAdvanceOf(const QFontMetrics& fm, QString text)
{
    // Only an ampersand with no other after it is removed, so "&File" becomes "File" and the
    // escaped "Save && Close" keeps one and becomes "Save & Close", as drawn.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Unnamed widgets and the "qt_" parts Qt makes inside its own controls are left out of the parent
// test, since no dialog places them. Their captions are still measured.
bool fitOwnControl(const QWidget* w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// What does not fit in `window` as it shows now: captions wider or taller than the room their
// control gives them, controls outside their parent.
QStringList fitProblems(QWidget* window)
{
    // Looks only at what is visible at the time of the call, so for a window with pages the caller
    // must bring up each page and call again.
    QStringList problems;
    const auto where = [&](const QWidget* w) {
        return QStringLiteral("%1/%2 (%3)").arg(window->objectName(), w->objectName(), w->metaObject()->className());
    };
    // The search goes through all levels of children. Child windows are passed over, because their
    // position is not relative to the parent.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        QWidget* parent = w->parentWidget();
        // The geometry is in the parent's coordinates, hence a rectangle from 0,0. Touching the
        // edge is allowed: in a parent 200 wide, a control at x 150 may be 50 wide but not 51.
        if (fitOwnControl(w) && parent && !QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 leaves its parent of %6x%7")
                            .arg(where(w))
                            .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                            .arg(parent->width()).arg(parent->height());
        // The control's own font is used, as it may differ from the application's.
        const QFontMetrics fm = w->fontMetrics();
        QString text;
        int room = 0, roomHeight = 0;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A wrapped label has no single line that must fit its width, and the advance of rich
            // text would count its tags.
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            // The label's margin is taken off on both sides: contents 100 wide with a margin of 4
            // leave room for 92.
            const QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
            room = r.width();
            roomHeight = r.height();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            text = button->text();
            QStyleOptionButton opt;
            // Gives the option the button's rectangle and state, from which the style works out
            // the contents below.
            opt.initFrom(button);
            opt.text = text;
            // Check boxes and radio buttons are abstract buttons too. They need their own element,
            // which leaves out the indicator drawn beside the text.
            QStyle::SubElement element = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(w))
                element = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(w))
                element = QStyle::SE_RadioButtonContents;
            const QRect r = button->style()->subElementRect(element, &opt, button);
            room = r.width();
            roomHeight = button->height();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            text = group->title();
            room = group->width() - 2 * group->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, &opt, group);
            // Set to the font's own height, so a group box title can fail by its width alone.
            roomHeight = fm.height();
        } else {
            // Other widgets have no caption measured here; the parent test above has already been
            // applied to them.
            continue;
        }
        const int need = fitAdvanceOf(fm, text);
        // One pixel of missing height is tolerated: a font 17 high passes in 16 and fails in 15.
        if (need > room || fm.height() > roomHeight + 1)
            problems << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                            .arg(where(w), text)
                            .arg(need).arg(fm.height()).arg(room).arg(roomHeight);
    }
    return problems;
}

// Changes the size alone and keeps the family and style. Both tests call it before making their
// windows, which are then built in the new font.
void setAppPointSize(qreal points)
{
    QFont f = QApplication::font();
    f.setPointSizeF(points);
    QApplication::setFont(f);
}

}  // namespace

class tst_DialogFontSizes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void captionsFitAtEveryFontSize_data();
    void captionsFitAtEveryFontSize();
    void optionsDialogShots();

private:
    QStringList checkPages(QWidget* window, QListWidget* pages);
    // The font and palette from before the first test, which cleanup() puts back after each row.
    QFont m_font;
    QPalette m_palette;
    // Becomes null when the window is deleted, so cleanup() can tell that a test has already
    // deleted its own.
    QPointer<QWidget> m_w;
};

void tst_DialogFontSizes::initTestCase()
{
    m_font = QApplication::font();
    m_palette = QApplication::palette();
}

void tst_DialogFontSizes::init()
{
    TestSeams::reset();
    AppPrefs* app = AppPrefs::current();
    if (!TestApp::prefStore())
        TestApp::createPrefsStores();
    app->Pref_LastPrefTab = 0;
}

// Runs after each data row, also a failed one, so whatever a row left open is closed here.
void tst_DialogFontSizes::cleanup()
{
    if (QPointer<WinPrefs> p = WinPrefs::current()) {
        p->reject();
        // The pointer turns null once the dialog is destroyed, which may take some turns of the
        // event loop after reject().
        QVERIFY(QTest::qWaitFor([&] { return !p; }, 5000));
    }
    // The control is looked up through the window, so this has to come before the delete.
    if (m_w)
        TestTerminal::setClosing(TerminalControl::of(m_w), true);
    delete m_w;
    AppPrefs::current()->ExpertMode = false;
    QApplication::setFont(m_font);
    QApplication::setPalette(m_palette);
}

void tst_DialogFontSizes::cleanupTestCase()
{
    // Restores the font once more, for the case that cleanup() returned at its check before
    // reaching its own restore.
    QApplication::setFont(m_font);
}

QStringList tst_DialogFontSizes::checkPages(QWidget* window, QListWidget* pages)
{
    QStringList problems;
    for (int i = 0; i < pages->count(); ++i) {
        // Makes the page visible, without which fitProblems() would pass over its controls.
        pages->setCurrentRow(i);
        problems << fitProblems(window);
    }
    // A control outside the pages is found again on each of them with the same text; it is
    // reported once.
    problems.removeDuplicates();
    return problems;
}

void tst_DialogFontSizes::captionsFitAtEveryFontSize_data()
{
    // The column's type must match both the values and the QFETCH, so the sizes are written as
    // doubles: 9.0, not 9.
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
}

void tst_DialogFontSizes::captionsFitAtEveryFontSize()
{
    QFETCH(qreal, points);
    setAppPointSize(points);
    AppPrefs* app = AppPrefs::current();
    app->ExpertMode = true;  // the Advanced page too
    m_w = TestTerminal::create()->widget();
    TerminalControl::of(m_w)->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
    TerminalControl::of(m_w)->settings<ChartSettings>().TraceProperties = {std::make_shared<TraceProperySet>(0)};
    QStringList problems;

    // The options dialog, page by page, and the sub-dialogs it opens.
    TestTerminal::openOptions(TerminalControl::of(m_w), false);
    QPointer<WinConnOptions> options = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
    QVERIFY(options);
    problems << checkPages(options, options->lbPages());
    // Takes over the dialog it is given: shows it so that its layout is applied, measures it and
    // deletes it at once.
    const auto check = [&](QWidget* d) {
        d->show();
        problems << fitProblems(d);
        delete d;
    };
    // These three have the options dialog as parent, so they are made and deleted before its
    // Cancel is clicked.
    check(new winBaudRate(options, 9600));
    check(new winFontSize(options, 12));
    check(new winKeywordFormats(options, std::make_shared<KeywordFormatSet>(QStringLiteral("Text=ERROR\tColor=&hC00000"))));
    options->btnCancel()->click();

    // The terminal's own settings dialogs and the two chart dialogs.
    check(new winTCPconfig(m_w));
    check(new winCustomPort(m_w));
    check(new winCaptureFilename(m_w));
    check(new winFileXferConfig(m_w, QStringLiteral("SEND")));
    check(new WinFind(m_w));
    check(new WinFindHex(m_w));
    check(new winChartProperties(m_w));
    check(new winTraceProperties(m_w));

    // The preferences, every page.
    TestApp::preferencesAction();
    // Stays open at the end of the test; cleanup() rejects it, whether or not the checks passed.
    WinPrefs* prefs = WinPrefs::current();
    QVERIFY(prefs);
    problems << checkPages(prefs, prefs->lbPages());

    // Checked only after all dialogs were measured, so one run lists every misfit, one to a line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void tst_DialogFontSizes::optionsDialogShots()
{
    const QString folder = qEnvironmentVariable("QUILLMAR_SHOTS");
    if (folder.isEmpty())
        QSKIP("QUILLMAR_SHOTS names no folder");
    QPalette light(QColor(0xEF, 0xEF, 0xEF), QColor(0xEF, 0xEF, 0xEF));
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(light);
    for (const qreal points : {m_font.pointSizeF(), 11.0}) {
        setAppPointSize(points);
        m_w = TestTerminal::create()->widget();
        TerminalControl::of(m_w)->settings<ConnectionSettings>().PortName = QStringLiteral("NULL");
        TestTerminal::openOptions(TerminalControl::of(m_w), false);
        QPointer<WinConnOptions> d = qobject_cast<WinConnOptions*>(TestTerminal::optionsDialog(TerminalControl::of(m_w)));
        QVERIFY(d);
        // The dot is replaced to keep it out of the file name: 10.5 gives
        // "options-10_5pt-first.png", 11.0 gives "options-11pt-first.png".
        const QString size = QString::number(points, 'g', 3).replace(u'.', u'_');
        QVERIFY(d->grab().save(QDir(folder).filePath(QStringLiteral("options-%1pt-first.png").arg(size))));
        // The busiest page: the one with the most captions.
        int busiest = 0, most = -1;
        // Ends at the first index without a page. The index found is also used as the row in the
        // list, so both must be in the same order.
        for (int i = 0; d->cvSettings(i); ++i) {
            const qsizetype n = d->cvSettings(i)->findChildren<QLabel*>().size()
                                + d->cvSettings(i)->findChildren<QAbstractButton*>().size();
            // Starting from -1, the first page is taken even with no captions, and a tie keeps the
            // earlier page: counts of 12, 30, 30 choose index 1.
            if (n > most) {
                most = int(n);
                busiest = i;
            }
        }
        d->lbPages()->setCurrentRow(busiest);
        QVERIFY(d->grab().save(QDir(folder).filePath(QStringLiteral("options-%1pt-busy.png").arg(size))));
        d->lbPages()->setCurrentRow(9);  // the toolbar's icons
        QVERIFY(d->grab().save(QDir(folder).filePath(QStringLiteral("options-%1pt-toolbar.png").arg(size))));
        d->btnCancel()->click();
        TestTerminal::setClosing(TerminalControl::of(m_w), true);
        // Deleted within the loop because the next pass makes a new terminal. After the last pass
        // the pointer is null and cleanup() has no window to delete.
        delete m_w;
    }
}

QUILLMAR_TEST_MAIN(tst_DialogFontSizes)
#include "tst_DialogFontSizes.moc"
