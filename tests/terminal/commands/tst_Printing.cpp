// Printing to PDF through the print dialog: the plain view's lines laid out page by page (a
// line that would pass the bottom moves to the next page, one taller than a page runs on
// over pages), the hex view's rows, the page setup kept for the run, cancelling, and the
// styled HTML printout (a private page in the user's runtime folder, gone with its window).
#include "TestFiles.h"
#include "TestMain.h"
#include "TestTerminal.h"
#include "dialogs/DialogTerminal.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/views/TerminalViews.h"
#include "terminal/receive/ReceivePipeline.h"

#include "controls/NewEditField.h"
#include "prefs/AppPrefs.h"
#include "terminal/control/TerminalControl.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>

namespace {

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(10000))
        return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class tst_Printing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesAtTheLineBoundary();
    void printsTheWholeBuffer();
    void lineTallerThanAPage();
    void pageSetupAndCancel();
    void hexViewPrintsItsRows();
    void styledPrintout();
    void styledPrintoutWithoutAPrivateRuntimeFolder();

private:
    bool printTo(const QString& pdf);
    double lineHeight();
    TerminalControl* m_w = nullptr;
    QPointer<QWidget> m_window;
    QTemporaryDir m_dir;
};

void tst_Printing::init()
{
    TestSeams::reset();
    m_w = TestTerminal::create();
    m_window = m_w->widget();
    m_w->settings<ViewSettings>().TextFont = QStringLiteral("DejaVu Sans Mono");
    m_w->settings<ViewSettings>().TextFontSize = 12;
    AppPrefs::current()->PageSetup = QStringLiteral("A4;Portrait;0,0,0,0");
    AppPrefs::current()->Pref_PrintMode = 0;
}

void tst_Printing::cleanup()
{
    delete m_window.data();
    AppPrefs::current()->PageSetup.clear();
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

bool tst_Printing::printTo(const QString& pdf)
{
    TestSeams::prompter()->answerModal([pdf](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    return TestTerminal::output(m_w).print(true);
}

// The height of one printed row in the test's font, as the layout measures it.
double tst_Printing::lineHeight()
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(72);
    QFont font(m_w->settings<ViewSettings>().TextFont);
    font.setPointSizeF(m_w->settings<ViewSettings>().TextFontSize);
    QTextLayout layout(QStringLiteral("x"), font, &printer);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(500);
    layout.endLayout();
    return row.height();
}

void tst_Printing::pagesAtTheLineBoundary()
{
    const double pageHeight = QPageSize(QPageSize::A4).rect(QPageSize::Point).height();
    const int fit = int(pageHeight / lineHeight());
    QStringList lines;
    for (int i = 0; i < fit; ++i)
        lines << QStringLiteral("line %1").arg(i);
    TestTerminal::textField(m_w)->setPlainText(lines.join(QLatin1Char('\n')));
    const QString one = m_dir.filePath("one.pdf");
    QVERIFY(printTo(one));
    QCOMPARE(pdfPages(one), 1);

    lines << QStringLiteral("line %1").arg(fit);
    TestTerminal::textField(m_w)->setPlainText(lines.join(QLatin1String("\r\n")));
    const QString two = m_dir.filePath("two.pdf");
    QVERIFY(printTo(two));
    QCOMPARE(pdfPages(two), 2);
    QVERIFY(pdfText(two).contains(QStringLiteral("line %1").arg(fit)));

    TestTerminal::textField(m_w)->setPlainText(QString());  // an empty view prints one empty page
    const QString empty = m_dir.filePath("empty.pdf");
    QVERIFY(printTo(empty));
    QCOMPARE(pdfPages(empty), 1);
}

void tst_Printing::printsTheWholeBuffer()
{
    // More lines than the text area holds at once: the printout has all of them, the plain
    // and the styled one.
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    m_w->connectPort();
    TestTerminal::connectionTimer(m_w)->stop();
    m_w->applySettingsText(QStringLiteral("RXBufferSize = 100000"));
    QByteArray lines;
    for (int i = 0; i < 1500; ++i)
        lines += "row " + QByteArray::number(i) + "\r\n";
    m_w->injectReceived(lines);
    TestTerminal::receivePipeline(m_w).flushDisplay();
    QVERIFY(!TestTerminal::textField(m_w)->toPlainText().contains(QStringLiteral("row 0\n")));
    const QString pdf = m_dir.filePath("whole.pdf");
    QVERIFY(printTo(pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("row 0\n")));
    QVERIFY(text.contains(QStringLiteral("row 750\n")));
    QVERIFY(text.contains(QStringLiteral("row 1499")));
    QCOMPARE(TestTerminal::views(m_w).plainWholeText(), QString::fromLatin1(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void tst_Printing::lineTallerThanAPage()
{
    // One line of many wrapped rows after a short one: it starts a page and runs on, with
    // nothing cut and no empty page.
    QString words;
    for (int i = 0; i < 9000; ++i)
        words += QStringLiteral("w%1 ").arg(i);
    TestTerminal::textField(m_w)->setPlainText(QStringLiteral("first\n") + words + QStringLiteral("END"));
    const QString pdf = m_dir.filePath("tall.pdf");
    QVERIFY(printTo(pdf));
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("first")));
    QVERIFY(text.contains(QStringLiteral("w4500")));
    QVERIFY(text.contains(QStringLiteral("END")));
}

void tst_Printing::pageSetupAndCancel()
{
    AppPrefs* app = AppPrefs::current();
    app->PageSetup.clear();
    TestTerminal::textField(m_w)->setPlainText(QStringLiteral("text"));
    // No setup yet: the page setup comes first; cancelling it prints nothing.
    TestSeams::prompter()->answerModal([](QDialog& d) {
        return d.objectName() == QLatin1String("PageSetup") ? int(QDialog::Rejected) : -1;
    });
    QVERIFY(!TestTerminal::output(m_w).print(true));
    QVERIFY(app->PageSetup.isEmpty());

    TestSeams::prompter()->answerModal([](QDialog& d) {
        static_cast<QPageSetupDialog&>(d).printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    TestSeams::prompter()->answerModal([](QDialog&) { return int(QDialog::Rejected); });  // print cancelled
    QVERIFY(!TestTerminal::output(m_w).print(true));
    QVERIFY(app->PageSetup.contains(QStringLiteral("Landscape")));

    // Another window prints with the kept setup, without asking for it again.
    TerminalControl* other = TestTerminal::create();
    QPointer<QWidget> otherWindow = other->widget();
    TestTerminal::textField(other)->setPlainText(QStringLiteral("other"));
    QSizeF paper;
    const QString pdf = m_dir.filePath("other.pdf");
    TestSeams::prompter()->answerModal([&](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        paper = printer->pageLayout().fullRect(QPageLayout::Point).size();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    QVERIFY(TestTerminal::output(other).print(true));
    QVERIFY(paper.width() > paper.height());
    QCOMPARE(pdfPages(pdf), 1);
    delete otherWindow.data();
}

void tst_Printing::hexViewPrintsItsRows()
{
    // The hex list paints its rows from the receive buffer; the printout has them all.
    m_w->settings<ConnectionSettings>().PortName = QStringLiteral("null");
    m_w->connectPort();
    QByteArray data;
    for (int i = 0; i < 40; ++i)
        data += "Row" + QByteArray::number(i).rightJustified(2, '0') + "\x01-";
    m_w->injectReceived(data + "END");
    TestTerminal::views(m_w).switchViewerMode(1);
    QVERIFY(TestTerminal::hexTable(m_w)->rowCount() > 1);
    const QString pdf = m_dir.filePath("hex.pdf");
    QVERIFY(printTo(pdf));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Page 1.")), qPrintable(text));
    for (int row = 0; row < TestTerminal::hexTable(m_w)->rowCount(); ++row)
        for (int column = 0; column < 2; ++column) {
            // pdftotext may break a long cell; its first pair or characters are on one line.
            const QString cell = TestTerminal::views(m_w).hexCellText(row, column).left(column == 0 ? 5 : 4);
            QVERIFY2(text.contains(cell), qPrintable(cell));
        }
    QVERIFY(text.contains(QStringLiteral("45 4E 44")));  // "END", the last, partial row
    m_w->disconnectPort();
}

void tst_Printing::styledPrintout()
{
    AppPrefs::current()->Pref_PrintMode = 1;
    TestTerminal::textField(m_w)->setPlainText(QStringLiteral("<script>alert(1)</script> & more"));
    const QString path = TerminalOutput::styledPrintFileName();
    // The page holds received text: it goes to the user's private runtime folder.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absolutePath());
    // A link in the printout's place is replaced, not written through.
    QFile::remove(path);
    const QString target = m_dir.filePath("target.txt");
    QVERIFY(QFile::link(target, path));
    QVERIFY(TestTerminal::output(m_w).print(true));  // no dialog on this path
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(TestFiles::modeOf(path), 0600);
    QFile page(path);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains("&lt;script&gt;"));
    QVERIFY(!html.contains("<script>alert"));
    QVERIFY(TestSeams::desktop()->calls.contains(QStringLiteral("openFile ") + path));

    TestTerminal::views(m_w).switchViewerMode(1);  // the preference serves the plain view only
    TestSeams::prompter()->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!TestTerminal::output(m_w).print(true));
    AppPrefs::current()->Pref_PrintMode = 0;

    // The window takes its page away when it closes.
    QVERIFY(QFileInfo::exists(path));
    TestTerminal::dialogTerminal(m_w)->setChanged(false);
    QVERIFY(m_w->closeWindow(false));
    QVERIFY(!QFileInfo::exists(path));
}

void tst_Printing::styledPrintoutWithoutAPrivateRuntimeFolder()
{
    // A runtime folder that is a link is not the user's own: the page goes to a folder only
    // the user may enter instead (the temporary folder is the test's own here).
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    const QString real = m_dir.filePath("real-runtime");
    QVERIFY(QDir().mkpath(real));
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = m_dir.filePath("runtime-link");
    QVERIFY(QFile::link(real, link));
    QVERIFY(QDir().mkpath(m_dir.filePath("tmp")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
    qputenv("TMPDIR", QFile::encodeName(m_dir.filePath("tmp")));
    AppPrefs::current()->Pref_PrintMode = 1;
    TestTerminal::textField(m_w)->setPlainText(QStringLiteral("text"));
    const bool printed = m_w->printData();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", temp);
    AppPrefs::current()->Pref_PrintMode = 0;
    QVERIFY(printed);

    const QStringList calls = TestSeams::desktop()->calls.filter(QStringLiteral("openFile "));
    QCOMPARE(calls.size(), 1);
    const QString path = calls.first().mid(9);
    const QString folder = QFileInfo(path).absolutePath();
    QVERIFY2(folder.startsWith(m_dir.path() + QStringLiteral("/tmp/"))
                 || folder == QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(QStringLiteral("Quillmar/runtime")),
             qPrintable(folder));
    QCOMPARE(TestFiles::modeOf(folder), 0700);
    QCOMPARE(TestFiles::modeOf(path), 0600);
    QVERIFY(QDir(real).isEmpty());
    delete m_window.data();
    QVERIFY(!QFileInfo::exists(path));
}

QUILLMAR_TEST_MAIN(tst_Printing)
#include "tst_Printing.moc"
