// The window's controls as a user works them, with the events the window system delivers:
// keys typed into each data view and files dropped on each are sent; Ctrl and the wheel
// step the font the plain view lays its text out in; the hex view's and the chart's context
// menus run their items; a click on the canvas that covers the window while a dialog is
// bound to it brings the dialog back; the drawn-text view paints its picture of the
// received lines.
#include "TestMain.h"
#include "TestTerminal.h"
#include "terminal/transmit/TransmitState.h"
#include "filetransfer/FileTransfer.h"
#include "terminal/connection/TerminalConnection.h"
#include "terminal/views/TerminalViews.h"
#include "TestWidgets.h"

#include "controls/NewEditField.h"
#include "dialogs/DialogTerminal.h"
#include "chart/Figure.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

class tst_winTermEvents : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysAndDropsReachEveryView_data();
    void keysAndDropsReachEveryView();
    void ctrlWheelStepsThePlainFont();
    void contextMenusRunTheirItems();
    void canvasClickBringsTheBoundDialogBack();
    void rasterViewPaintsItsPicture();

private:
    // The view of a viewer mode that takes keys, and the widget that takes its mouse and drops.
    QWidget* view(int mode) const;
    QWidget* surface(int mode) const;
    // Opens the context menu of `target` at its middle and chooses `caption`; false when
    // no menu opened or it had no such enabled item.
    static bool chooseFromContextMenu(QWidget* target, const QString& caption);

    TerminalControl* m_t = nullptr;
    QPointer<QWidget> m_window;
};

void tst_winTermEvents::init()
{
    TestSeams::reset();
    m_t = TestTerminal::create();
    m_window = m_t->widget();
    m_t->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    m_t->connectPort();
    QVERIFY(m_t->portOpen());
}

void tst_winTermEvents::cleanup()
{
    delete m_window.data();
}

QWidget* tst_winTermEvents::view(int mode) const
{
    switch (mode) {
    case 0: return TestTerminal::textField(m_t);
    case 1: return TestTerminal::hexTable(m_t);
    case 2: return TestTerminal::chart(m_t).figure();
    default: return TestTerminal::rasterCanvas(m_t);
    }
}

QWidget* tst_winTermEvents::surface(int mode) const
{
    if (mode == 0)
        return TestTerminal::textField(m_t)->viewport();
    if (mode == 1)
        return TestTerminal::hexTable(m_t)->viewport();
    return view(mode);
}

bool tst_winTermEvents::chooseFromContextMenu(QWidget* target, const QString& caption)
{
    return TestWidgets::chooseFromContextMenu(target, caption, QPoint(target->width() / 2, target->height() / 2));
}

void tst_winTermEvents::keysAndDropsReachEveryView_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("plain") << 0;
    QTest::newRow("hex") << 1;
    QTest::newRow("chart") << 2;
    QTest::newRow("raster") << 3;
}

void tst_winTermEvents::keysAndDropsReachEveryView()
{
    QFETCH(int, mode);
    TestTerminal::views(m_t).switchViewerMode(mode);
    const quint64 before = TestTerminal::connection(m_t).ByteCountTX;
    QTest::keyClick(view(mode), Qt::Key_Q);
    QCOMPARE(TestTerminal::connection(m_t).ByteCountTX, before + 1);

    // One file dropped goes as a text file, whatever the transfer mode.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("drop.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("dropped") == 7);
    f.close();
    m_t->settings<TransmitSettings>().FileXferMode = 3;
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(f.fileName())});
    TestWidgets::drop(surface(mode), &file);
    QTRY_COMPARE(TestTerminal::connection(m_t).ByteCountTX, before + 8);
    QCOMPARE(TestTerminal::fileTransfer(m_t)->state().files, QStringList{f.fileName()});
    QCOMPARE(m_t->settings<TransmitSettings>().FileXferMode, 0);
}

void tst_winTermEvents::ctrlWheelStepsThePlainFont()
{
    m_t->injectReceived("sized text\r\n");
    TestTerminal::views(m_t).switchViewerMode(0);
    TestTerminal::receivePipeline(m_t).flushDisplay();
    NewEditField* view = TestTerminal::textField(m_t);
    QCOMPARE(view->toPlainText(), QStringLiteral("sized text\n"));
    // The text's first line as the view lays it out.
    const auto lineHeight = [view] {
        QTextDocument* doc = view->document();
        return doc->documentLayout()->blockBoundingRect(doc->firstBlock()).height();
    };
    const qreal heightBefore = lineHeight();
    const int sizeBefore = view->font().pointSize();
    TestSeams::keyboard()->ctrlDown = true;
    TestWidgets::wheel(view->viewport(), QPoint(5, 5), QPoint(0, 1));
    TestSeams::keyboard()->ctrlDown = false;
    // The view draws in the larger font the settings now hold.
    QVERIFY(view->font().pointSize() > sizeBefore);
    QCOMPARE(m_t->settings<ViewSettings>().TextFontSize, view->font().pointSize());
    QCOMPARE(view->toPlainText(), QStringLiteral("sized text\n"));
    QVERIFY2(lineHeight() > heightBefore, qPrintable(QStringLiteral("%1 -> %2").arg(heightBefore).arg(lineHeight())));
}

void tst_winTermEvents::contextMenusRunTheirItems()
{
    // The hex view: Copy (Hex) of the bytes selected.
    m_t->injectReceived("AB");
    TestTerminal::views(m_t).switchViewerMode(1);
    TestTerminal::views(m_t).applySelection(0, 1);
    QApplication::clipboard()->clear();
    QVERIFY(chooseFromContextMenu(surface(1), QStringLiteral("Copy (Hex)")));
    QCOMPARE(QApplication::clipboard()->text().trimmed(), QStringLiteral("41 42"));

    // The chart: Copy Chart Data.
    m_t->clearData();
    m_t->injectReceived("1,2\r\n3,4\r\n");
    TestTerminal::views(m_t).switchViewerMode(2);
    TestTerminal::receivePipeline(m_t).flushDisplay();
    QApplication::clipboard()->clear();
    QVERIFY(chooseFromContextMenu(surface(2), QStringLiteral("Copy Chart Data")));
    QVERIFY(QApplication::clipboard()->text().contains(QLatin1Char('3')));
}

void tst_winTermEvents::canvasClickBringsTheBoundDialogBack()
{
    auto* dialog = new QDialog(m_window);
    DialogTerminal* d = TestTerminal::dialogTerminal(m_t);
    d->boundDialog() = dialog;
    TestTerminal::showInvisibleCanvas(m_t);
    QWidget* canvas = TestTerminal::invisibleCanvas(m_t);
    QVERIFY(canvas->isEnabled());
    QVERIFY(!dialog->isVisible());
    TestWidgets::mouse(canvas, QEvent::MouseButtonPress, QPoint(3, 3));
    QVERIFY(dialog->isVisible());
    d->boundDialog() = nullptr;
}

void tst_winTermEvents::rasterViewPaintsItsPicture()
{
    m_t->settings<ViewSettings>().TextFontColor = QColor(0, 0, 0);
    m_t->settings<ViewSettings>().TextBackgroundColor = QColor(255, 255, 255);
    m_t->settings<ViewSettings>().WrapPlainText = false;
    m_t->injectReceived("a long line of drawn text\r\nshort\r\n");
    TestTerminal::views(m_t).switchViewerMode(3);
    QWidget* canvas = TestTerminal::rasterCanvas(m_t);
    canvas->resize(300, 200);
    m_t->refreshViews();
    // The rows of ink on the canvas, top to bottom, each with the width its ink spans.
    const auto inkedRows = [canvas] {
        const QImage shown = canvas->grab().toImage();
        QList<int> widths;
        bool inRow = false;
        for (int y = 0; y < shown.height(); ++y) {
            int left = shown.width();
            int right = -1;
            for (int x = 0; x < shown.width(); ++x) {
                if (qGray(shown.pixel(x, y)) < 128) {
                    left = qMin(left, x);
                    right = x;
                }
            }
            if (right >= 0 && !inRow)
                widths.append(0);
            if (right >= 0)
                widths.last() = qMax(widths.last(), right - left + 1);
            inRow = right >= 0;
        }
        return widths;
    };
    // The canvas shows the view's picture, and the picture the received lines in order.
    const QImage picture = TestTerminal::views(m_t).rasterPicture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), canvas->size());
    QCOMPARE(canvas->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    const QList<int> two = inkedRows();
    QCOMPARE(two.size(), 2);
    QVERIFY(two[0] > 2 * two[1]);
    // A new line is drawn below them.
    m_t->injectReceived("the third and longest line of all\r\n");
    TestTerminal::receivePipeline(m_t).flushDisplay();
    const QList<int> three = inkedRows();
    QCOMPARE(three.size(), 3);
    QCOMPARE(three.mid(0, 2), two);
    QVERIFY(three[2] > three[0]);
}

QUILLMAR_TEST_MAIN(tst_winTermEvents)
#include "tst_winTermEvents.moc"
