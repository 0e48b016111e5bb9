// Printing and saving without a terminal window: the part reads real views (TerminalViews
// over a receive buffer, with a fake window host) and prints to PDF through the print
// dialog: the plain view's whole buffer, not just the lines its text area holds, and every
// row of the hex view. The styled printout is a private HTML page of the whole buffer. A
// window deleted while a print dialog runs takes the part and the dialog with it, and the
// print ends. Saving appends to regular files only.
#include "FakeReceivePorts.h"
#include "FakeViewsHost.h"
#include "PtyPair.h"
#include "TestFiles.h"
#include "TestMain.h"

#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/ReceivePipeline.h"
#include "terminal/views/TerminalViews.h"

#include <QDir>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

// Named, not file-local: the test class holds these types.
namespace terminaloutput_test {

// Answers what TerminalOutput asks of its window with the test's own objects. It owns none of
// them: settings, window and list must outlive it. Chart printing and error reports do nothing
// here.
class FakeOutputHost final : public OutputHost {
public:
    FakeOutputHost(ViewsSettings& s, QWidget& window, QTableWidget* list)
        : m_s(s), m_window(window), m_list(list)
    {
    }
    // This getter and the next return the same settings object by reference, so a flag a test
    // changes after the window is built is seen at the next call.
    const ViewSettings& viewSettings() const override { return m_s; }
    const ReceiveSettings& receiveSettings() const override { return m_s; }
    QWidget* window() override { return &m_window; }
    // The name turns up again in the suggested file name of the save test, "Quillmar Data
    // (Lab).txt".
    QString windowName() override { return QStringLiteral("Lab"); }
    bool scriptIsRunning() override { return false; }
    QTableWidget* hexList() override { return m_list; }
    void printChart(QPainter*) override {}
    void printError(const QString&, const QString&, const QString&) override {}

private:
    ViewsSettings& m_s;
    QWidget& m_window;
    QTableWidget* m_list;
};

// A window that owns its receive buffer, views and output part, as a terminal window does.
class OutputWindow : public QWidget {
public:
    // The member order below matters: ports is built before receive, which takes it three times,
    // and output is destroyed before the views it refers to.
    explicit OutputWindow(ViewsSettings& s) : receive(s, nullptr, ports, ports, ports)
    {
        resize(400, 300);
        // 1 << 20 is 1048576, far more than the largest test data (a few thousand bytes), so the
        // first rows are still in the buffer when printing starts.
        receive.setBuffer(std::make_unique<CircularStringBuffer>(1 << 20));
        // The raw pointer is taken before the move, because views then owns the host. It stays
        // usable through viewsHost only as long as views keeps that host.
        auto host = std::make_unique<FakeViewsHost>(s, *this, calls);
        FakeViewsHost* h = host.get();
        viewsHost = h;
        views = std::make_unique<TerminalViews>(std::move(host), receive, AppPrefs::current());
        views->openPlainView(h->txtDataWrap());
        views->openPlainView(h->txtDataNoWrap());
        views->openHexList(h->listData());
        // Comes last because it needs both the finished views and the hex list of their host.
        output = std::make_unique<TerminalOutput>(std::make_unique<FakeOutputHost>(s, *this, h->listData()), *views,
                                                  AppPrefs::current(), AppServices::current());
    }
    ViewsHostCalls calls;
    FakeViewsHost* viewsHost = nullptr;
    FakeReceivePorts ports;
    ReceivePipeline receive;
    std::unique_ptr<TerminalViews> views;
    std::unique_ptr<TerminalOutput> output;
};

// Runs the pdftotext tool, whose "-" argument sends the text to standard output. -layout keeps the
// cells of a hex row side by side. If the tool is not installed or fails, the result is an empty
// string and the callers' checks on the text fail.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace terminaloutput_test
using namespace terminaloutput_test;

class tst_TerminalOutput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainPrintoutHoldsTheWholeBuffer();
    void hexPrintoutHoldsEveryRow();
    void styledPageOfTheWholeBuffer();
    void windowGoneDuringADialog_data();
    void windowGoneDuringADialog();
    void saveTextWritesRegularFilesOnly_data();
    void saveTextWritesRegularFilesOnly();

private:
    void receive(const QByteArray& data, int view);
    bool printTo(const QString& pdf);
    QTemporaryDir m_dir;
    ViewsSettings m_settings;
    // A QPointer turns null when the window is deleted from elsewhere, so cleanup can delete it
    // either way.
    QPointer<OutputWindow> m_window;
};

void tst_TerminalOutput::init()
{
    TestSeams::reset();
    // Assigned before the window exists, since the window keeps a reference to this object. It
    // also drops the ANSI flag left by the styled test.
    m_settings = ViewsSettings();
    m_window = new OutputWindow(m_settings);
    m_window->show();
    // A page setup that is already kept lets print go straight to the print dialog; with an empty
    // one the page setup dialog would come first.
    AppPrefs::current()->PageSetup = QStringLiteral("A4;Portrait;20,20,20,20");
    AppPrefs::current()->Pref_PrintMode = 0;
}

void tst_TerminalOutput::cleanup()
{
    // After the tests that delete the window during a dialog this pointer is null, and deleting
    // null does nothing.
    delete m_window.data();
    AppPrefs::current()->PageSetup.clear();
    AppPrefs::current()->Pref_PrintMode = 0;
    // Checked last, because a failing QVERIFY returns at once and would skip the clearing of the
    // shared preferences above.
    QVERIFY(TestSeams::prompter()->unexpected().isEmpty());
}

// Puts the bytes straight into the buffer, without going through the pipeline, then switches to
// the view that is to show them: 0 is plain, 1 is hex.
void tst_TerminalOutput::receive(const QByteArray& data, int view)
{
    m_window->receive.buffer()->append(data);
    m_window->views->switchViewerMode(view);
}

// The answer has to be registered before print is called, since the dialog runs inside that call.
// The cast takes for granted that the first dialog is the print dialog, so PageSetup must be set.
bool tst_TerminalOutput::printTo(const QString& pdf)
{
    TestSeams::prompter()->answerModal([pdf](QDialog& d) {
        QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
        // With PDF output and a file name the job goes to a file, so no real printer is needed.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    return m_window->output->print(true);
}

void tst_TerminalOutput::plainPrintoutHoldsTheWholeBuffer()
{
    QByteArray lines;
    for (int i = 0; i < 600; ++i)
        lines += "row " + QByteArray::number(i) + "\r\n";
    // The final "last" has no line end, so the printout must also include an unfinished line.
    receive(lines + "last", 0);
    // If the text area held everything, a printout copied from it would pass as well and the test
    // would prove nothing.
    QVERIFY(!m_window->views->txtData->toPlainText().contains(QStringLiteral("row 0\n")));  // only a window of it
    const QString pdf = m_dir.filePath("plain.pdf");
    QVERIFY(printTo(pdf));
    const QString text = pdfText(pdf);
    // The line end in each pattern keeps "row 1" from being found in "row 10".
    for (const char* row : {"row 0\n", "row 1\n", "row 300\n", "row 599\n", "last"})
        QVERIFY2(text.contains(QLatin1String(row)), row);
    QVERIFY(text.indexOf(QLatin1String("row 10\n")) < text.indexOf(QLatin1String("row 11\n")));
}

void tst_TerminalOutput::hexPrintoutHoldsEveryRow()
{
    QByteArray data;
    // Each pass adds 8 bytes, such as "Row007", a 0x01 byte and a dash, with a different number
    // each time, so rows differ. 150 passes and "END" make 1203 bytes, which leaves a short last
    // row.
    for (int i = 0; i < 150; ++i)
        data += "Row" + QByteArray::number(i).rightJustified(3, '0') + "\x01-";
    receive(data + "END", 1);
    const int rows = m_window->views->hex().rowCount();
    // Keeps the loop below from passing on an empty or nearly empty list.
    QVERIFY(rows > 10);
    const QString pdf = m_dir.filePath("hex.pdf");
    QVERIFY(printTo(pdf));
    const QString text = pdfText(pdf);
    // The rows must run over to a second page, so the page break is covered too.
    QVERIFY2(text.contains(QStringLiteral("Page 2.")), qPrintable(text));
    // The expected text comes from the view itself, cell by cell, for the first two columns.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column) {
            const QString cell = m_window->views->hexCellText(row, column);
            QVERIFY2(text.contains(cell), qPrintable(cell));
        }
    QVERIFY(text.contains(QStringLiteral("45 4E 44")));  // "END", the last, partial row
}

void tst_TerminalOutput::styledPageOfTheWholeBuffer()
{
    // The flag is kept in two places here, the settings and the views host's filter, and both are
    // set before the data arrives.
    m_settings.HandleANSIFormatting = true;
    m_window->viewsHost->filter.HandleANSIFormatting = true;
    AppPrefs::current()->Pref_PrintMode = 1;
    // Bold text for the styling, then characters that HTML must escape: the page has to show them
    // as text, not read them as a tag.
    QByteArray lines = "\x1b[1mloud\x1b[0m <tag> & ";
    for (int i = 0; i < 600; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    receive(lines, 0);
    QVERIFY(m_window->output->print(true));  // the browser prints: no dialog here
    const QString path = m_window->output->styledPrintPage();
    QVERIFY(TestSeams::desktop()->calls.contains(QStringLiteral("openFile ") + path));
    // The page holds received data, so only the file's owner may read or write it.
    QCOMPARE(TestFiles::modeOf(path), 0600);
    const QByteArray page = TestFiles::readBytes(path);
    QVERIFY(page.contains("<b>loud</b>"));
    QVERIFY(page.contains("&lt;tag&gt; &amp;"));
    QVERIFY(page.contains("line 0"));
    QVERIFY(page.contains("line 599"));

    // The hex view prints through the dialog whatever the preference.
    m_window->views->switchViewerMode(1);
    // The preference still asks for the styled page, which returned true above without a dialog. A
    // false result here comes from the rejected dialog.
    TestSeams::prompter()->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!m_window->output->print(true));

    // The path was fetched earlier, so the check still looks for the same file after the removal.
    m_window->output->removeStyledPrintPage();
    QVERIFY(!QFileInfo::exists(path));
}

void tst_TerminalOutput::windowGoneDuringADialog_data()
{
    QTest::addColumn<QString>("pageSetup");  // empty: none kept yet, its dialog comes first
    QTest::newRow("page setup dialog") << QString();
    QTest::newRow("print dialog") << QStringLiteral("A4;Portrait;20,20,20,20");
}

void tst_TerminalOutput::windowGoneDuringADialog()
{
    QFETCH(QString, pageSetup);
    AppPrefs::current()->PageSetup = pageSetup;
    receive("text", 0);
    QPointer<OutputWindow> window = m_window;
    // The first function deletes the window while the dialog is up, the second tells when it is
    // gone. Both capture a QPointer by value, which turns null with the window.
    TestSeams::prompter()->whileAsking([window] { window->deleteLater(); }, [window] { return !window; });
    // The output part is destroyed while its own print call is still running, so print must return
    // without touching its members again.
    QVERIFY(!window->output->print(true));
    QVERIFY(!window);
    // Exactly one dialog was closed: after the page setup dialog goes, no print dialog may follow.
    QCOMPARE(TestSeams::prompter()->dismissed(), 1);
    QVERIFY(AppPrefs::current()->PageSetup == pageSetup);
}

void tst_TerminalOutput::saveTextWritesRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");  // of a refusal
    QTest::newRow("new file") << "file" << QByteArray() << true << "";
    // Saving appends, so "kept\n" must still stand before the saved bytes.
    QTest::newRow("existing file") << "file" << QByteArray("kept\n") << true << "";
    QTest::newRow("fifo") << "fifo" << QByteArray() << false << "It is a FIFO (named pipe), not a regular file.";
    QTest::newRow("folder") << "folder" << QByteArray() << false << "It is a folder, not a regular file.";
    QTest::newRow("tty") << "tty" << QByteArray() << false
                         << "It is a character device (such as a terminal), not a regular file.";
}

void tst_TerminalOutput::saveTextWritesRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, before);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    // The row's name is also the file name, so rows do not share a target in the common folder.
    // The tty row replaces it with the terminal's path.
    QString target = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    PtyPair tty(PtyPair::Direct);
    if (kind == QLatin1String("tty"))
        target = tty.pathA();
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(target));
    else if (!before.isEmpty())
        TestFiles::writeBytes(target, before);

    TestSeams::prompter()->answerFile(target);
    // A refusal shows a message, which needs its button answered beforehand.
    if (!written)
        TestSeams::prompter()->answerButton(QStringLiteral("OK"));
    // What is no regular file is not even opened (a tty's open changes its lines).
    TestFiles::OpenWatch watch(target);
    // The length is given because of the zero byte: 5 + 1 + 5 = 11. Without it the array would end
    // after "saved".
    m_window->output->saveText(QByteArray("saved\0bytes", 11));  // a FIFO without reader does not block it
    QCOMPARE(TestSeams::prompter()->fileRequests().first().suggestedName, QStringLiteral("Quillmar Data (Lab).txt"));
    // Holds for refused targets too: the chosen folder is remembered whether or not the write
    // succeeds.
    QCOMPARE(m_window->output->LastSaveFolder, QFileInfo(target).absolutePath());
    QCOMPARE(TestSeams::prompter()->messages().size(), written ? 0 : 1);
    if (written)
        QCOMPARE(TestFiles::readBytes(target), before + QByteArray("saved\0bytes", 11));
    else
        QCOMPARE(TestSeams::prompter()->messages().first().explanation,
                 QStringLiteral("The data could not be written to %1.\n%2").arg(target, reason));
    // Counts opens for the FIFO and the tty only; the folder row is exempt, and regular files have
    // to be opened.
    if (!written && kind != QLatin1String("folder"))
        QCOMPARE(watch.opens(), 0);
}

QUILLMAR_TEST_MAIN(tst_TerminalOutput)
#include "tst_TerminalOutput.moc"
