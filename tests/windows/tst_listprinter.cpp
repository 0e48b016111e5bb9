// The list printer, printed to PDF and read back with pdftotext: a long list fills as many
// pages as it needs, each with the heading row and its page number, every row once and in
// order, and no empty page at the end, also when the last row fills its page exactly. The
// dialogs are asked only for what the caller did not give, and cancelling prints nothing.
#include "TestMain.h"
#include "windows/lxListboxPrinter.h"

#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

std::unique_ptr<QTableWidget> listOf(int rows)
{
    auto list = std::make_unique<QTableWidget>(rows, 3);
    list->setHorizontalHeaderLabels({QStringLiteral("Offset"), QStringLiteral("Hex"), QStringLiteral("Text")});
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPointSize(10);
    list->setFont(f);
    for (int c = 0; c < 3; ++c)
        list->setColumnWidth(c, 120 + 40 * c);
    for (int r = 0; r < rows; ++r) {
        list->setItem(r, 0, new QTableWidgetItem(QStringLiteral("row%1").arg(r, 4, 10, QLatin1Char('0'))));
        list->setItem(r, 1, new QTableWidgetItem(QStringLiteral("4142")));
        list->setItem(r, 2, new QTableWidgetItem(QStringLiteral("AB")));
    }
    return list;
}

// The text of each page.
QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The rows printed on a page, by their first cell.
QList<int> rowsOn(const QString& page)
{
    QList<int> rows;
    static const QRegularExpression rowText(QStringLiteral("row(\\d{4})"));
    for (auto it = rowText.globalMatch(page); it.hasNext();)
        rows << it.next().captured(1).toInt();
    return rows;
}

struct PdfJob {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer{QPrinter::HighResolution};
    PdfJob()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    // Prints as the hex view does: printer and painter given, columns fitted.
    int print(QTableWidget* list)
    {
        QPainter painter(&printer);
        lxListboxPrinter lp;
        lp.pSetup = &printer;
        lp.Printer = &painter;
        lp.Print(list, true);
        painter.end();
        return lp.pageNumber;
    }
};

} // namespace

class tst_ListPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void longListOverSeveralPages();
    void lastRowFillingItsPageAddsNoPage();
    void emptyListPrintsOnePage();
    void dialogsAskedForWhatIsMissing();
};

void tst_ListPrinter::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed: scripts/install-deps installs it");
}

void tst_ListPrinter::longListOverSeveralPages()
{
    auto list = listOf(300);
    PdfJob job;
    const int pages = job.print(list.get());
    const QStringList text = pdfPages(job.file);
    QVERIFY(pages > 2);
    QCOMPARE(text.size(), pages);
    QList<int> all;
    for (int p = 0; p < pages; ++p) {
        const QString& page = text.at(p);
        QVERIFY2(page.contains(QLatin1String("Offset")) && page.contains(QLatin1String("Hex")), qPrintable(page.left(200)));
        QVERIFY2(page.contains(QStringLiteral("Page %1.").arg(p + 1)), qPrintable(page.right(200)));
        const QList<int> rows = rowsOn(page);
        QVERIFY2(!rows.isEmpty(), "an empty page");
        all += rows;
    }
    QList<int> expected(300);
    std::iota(expected.begin(), expected.end(), 0);
    QCOMPARE(all, expected);  // every row once, in order, never split
}

void tst_ListPrinter::lastRowFillingItsPageAddsNoPage()
{
    // As many rows as the first page holds.
    int perPage = 0;
    {
        auto list = listOf(200);
        PdfJob job;
        job.print(list.get());
        perPage = int(rowsOn(pdfPages(job.file).value(0)).size());
        QVERIFY(perPage > 10);
    }
    for (int rows : {perPage - 1, perPage, perPage + 1}) {
        auto list = listOf(rows);
        PdfJob job;
        const int pages = job.print(list.get());
        QCOMPARE(pages, rows <= perPage ? 1 : 2);
        const QStringList text = pdfPages(job.file);
        QCOMPARE(text.size(), pages);
        QCOMPARE(rowsOn(text.last()).last(), rows - 1);
    }
}

void tst_ListPrinter::emptyListPrintsOnePage()
{
    auto list = listOf(0);
    PdfJob job;
    QCOMPARE(job.print(list.get()), 1);
    const QStringList text = pdfPages(job.file);
    QCOMPARE(text.size(), 1);
    QVERIFY(text.first().contains(QLatin1String("Offset")) && text.first().contains(QLatin1String("Page 1.")));
}

void tst_ListPrinter::dialogsAskedForWhatIsMissing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("asked.pdf"));
    auto list = listOf(5);
    ScriptedPrompter* prompter = TestSeams::prompter();

    // Page setup cancelled: nothing is printed and nothing else is asked.
    prompter->answerModal([](QDialog& d) {
        return qobject_cast<QPageSetupDialog*>(&d) ? int(QDialog::Rejected) : -1;
    });
    {
        lxListboxPrinter lp;
        lp.Print(list.get(), true);
        QCOMPARE(lp.pageNumber, 0);
        QVERIFY(!lp.pSetup && !lp.Printer);
    }
    QVERIFY(prompter->allAnswersUsed());

    // Both accepted: the print dialog's printer writes the PDF.
    prompter->answerModal([](QDialog& d) { return qobject_cast<QPageSetupDialog*>(&d) ? int(QDialog::Accepted) : -1; });
    prompter->answerModal([&](QDialog& d) {
        auto* print = qobject_cast<QPrintDialog*>(&d);
        if (!print)
            return -1;
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(file);
        return int(QDialog::Accepted);
    });
    lxListboxPrinter lp;
    lp.Print(list.get(), false);
    QVERIFY(prompter->allAnswersUsed());
    QCOMPARE(lp.pageNumber, 1);
    QVERIFY(lp.pSetup && !lp.Printer);  // the page setup stays, the job's surface is given up
    QCOMPARE(rowsOn(pdfPages(file).value(0)), (QList<int>{0, 1, 2, 3, 4}));
}

QUILLMAR_TEST_MAIN(tst_ListPrinter)
#include "tst_listprinter.moc"
