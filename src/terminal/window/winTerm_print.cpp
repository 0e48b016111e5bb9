// Printing the terminal window's view: the page setup shared by all windows for the run,
// the plain text laid out page by page in the text font (or handed to the browser as a
// styled HTML page), the hex table through the list printer, and the chart.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "formats/TimeStamp.h"
#include "platform/Desktop.h"
#include "platform/PrefsFolder.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/views/PlainView.h"
#include "windows/lxListboxPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The page setup as one line of text: "size;orientation;left,top,right,bottom" (points).
QString pageSetupText(const QPrinter& printer)
{
    // An upright Letter page with half-inch margins gives "Letter;Portrait;36,36,36,36".
    // applyPageSetupText reads this back, so the order of the parts and the separators must match
    // in both functions.
    const QPageLayout l = printer.pageLayout();
    const QMarginsF m = l.margins(QPageLayout::Point);
    return QStringLiteral("%1;%2;%3,%4,%5,%6")
        .arg(l.pageSize().key())
        .arg(l.orientation() == QPageLayout::Landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"))
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom());
}

// Undoes pageSetupText on the given printer. Text without exactly three parts changes nothing; an
// unknown size key keeps the printer's page size, any orientation word but Landscape means
// portrait, and margins are set only when there are four of them.
void applyPageSetupText(QPrinter& printer, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (QPageSize::key(QPageSize::PageSizeId(id)) == parts.at(0)) {
            printer.setPageSize(QPageSize(QPageSize::PageSizeId(id)));
            break;
        }
    }
    printer.setPageOrientation(parts.at(1) == QLatin1String("Landscape") ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    // Margins come after size and orientation because Qt checks them against the page layout in
    // force when they are set.
    const QStringList m = parts.at(2).split(QLatin1Char(','));
    if (m.size() == 4)
        printer.setPageMargins(QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble()),
                               QPageLayout::Point);
}

// A printer whose device units are points.
void setupPrinter(QPrinter& printer)
{
    const AppPrefs* app = AppPrefs::current();
    if (app && !app->PageSetup.isEmpty())
        applyPageSetupText(printer, app->PageSetup);
    printer.setResolution(72);
}

// One paragraph laid out in rows wrapped at the width.
struct PrintedParagraph {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

// Breaks the text into rows using the device's metrics and stacks them from y = 0, so row
// positions are relative to the paragraph's top. Empty text still yields one row, which keeps
// blank lines visible on paper.
PrintedParagraph layOutPrintedLine(const QString& text, const QFont& font, QPaintDevice* device, double width)
{
    PrintedParagraph p;
    p.layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    double y = 0;
    for (QTextLine row = p.layout->createLine(); row.isValid(); row = p.layout->createLine()) {
        // The width must be set first: it decides how much text the row takes, and with that its
        // height and where the next row starts.
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    p.layout->endLayout();
    p.height = y;
    return p;
}

}  // namespace

bool winTerm::DoPageSetup()
{
    QPrinter printer;
    setupPrinter(printer);
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PageSetup"));
    // The dialog runs an event loop in which the window can be destroyed, so no member may be
    // touched before this pointer is checked.
    QPointer<winTerm> self(this);
    const int result = seams().prompter().runModal(dialog);
    if (!self || result != QDialog::Accepted)
        return false;
    if (AppPrefs* app = AppPrefs::current())
        app->PageSetup = pageSetupText(printer);
    return true;
}

// Returns false when a dialog is cancelled, the window goes away or the painter cannot start. On
// the browser path true does not tell whether the page was written, since PrintHTML reports its
// own failure.
bool winTerm::DoPrint(bool showDialog)
{
    const AppPrefs* app = AppPrefs::current();
    if (app && app->Pref_PrintMode == 1 && settings().ViewerMode == 0) {
        PrintHTML();
        return true;
    }
    QPointer<winTerm> self(this);
    // With no page setup stored yet, an interactive print asks for one first, and cancelling that
    // cancels the print.
    if (showDialog && app && app->PageSetup.isEmpty() && !DoPageSetup())
        return false;
    if (!self)
        return false;
    QPrinter printer;
    setupPrinter(printer);
    if (showDialog) {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("Print"));
        const int result = seams().prompter().runModal(dialog);
        if (!self || result != QDialog::Accepted)
            return false;
        // The print dialog may have altered the printer, so the resolution of one unit per point
        // that the layout relies on is set again.
        printer.setResolution(72);
    }
    QPainter page;
    if (!page.begin(&printer))
        return false;
    switch (settings().ViewerMode) {
    case 0: PrintPlain_New(&page, &printer); break;
    case 1: PrintHex(&page, &printer); break;
    case 2: PrintGraph(&page); break;
    default: break;  // the raster view prints nothing
    }
    page.end();
    return true;
}

// Walks down the page with y, the height already used. A paragraph that does not fit in the rest
// of the page moves whole to the next one; one taller than a full page is split between its rows.
void winTerm::PrintPlain_New(QPainter* page, QPrinter* setup)
{
    if (!page)
        return;
    double width = 540, height = 720;
    if (setup) {
        const QRectF area = setup->pageLayout().paintRect(QPageLayout::Point);
        width = area.width();
        height = area.height();
    }
    QFont font = terminalFont(settings().TextFont);
    if (settings().TextFontSize > 0)
        font.setPointSizeF(settings().TextFontSize);
    page->setFont(font);
    const QString text = plainWholeText();
    // The pair \r\n is tried first so that it counts as one break: "a\r\nb" gives two lines, not
    // three.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n|\u2029"));
    const QStringList lines = text.split(lineEnd);
    double y = 0;
    for (const QString& line : lines) {
        const PrintedParagraph p = layOutPrintedLine(line, font, page->device(), width);
        // With height 720 and y at 700, a paragraph 30 high would end at 730, so it starts a new
        // page. The y > 0 test keeps an oversized paragraph at the top from leaving a blank page.
        if (y + p.height > height && y > 0) {
            if (setup)
                setup->newPage();
            y = 0;
        }
        if (p.height <= height - y) {
            p.layout->draw(page, QPointF(0, y));
            y += p.height;
            continue;
        }
        // Taller than a page: its rows run on over as many pages as they need.
        for (int i = 0; i < p.layout->lineCount(); ++i) {
            const QTextLine row = p.layout->lineAt(i);
            if (y + row.height() > height && y > 0) {
                if (setup)
                    setup->newPage();
                y = 0;
            }
            // A row draws at the origin plus its own offset in the paragraph, so that offset is
            // taken off: a row at 600 that belongs at the top of a page needs origin -600.
            row.draw(page, QPointF(0, y - row.y()));
            y += row.height();
        }
    }
}

namespace {

// The hex list paints its cells from the receive buffer and holds no items: the printer
// takes the cells' text from the window.
class HexListPrinter : public lxListboxPrinter {
public:
    explicit HexListPrinter(const winTerm& window) : m_window(window) {}

protected:
    QString cellText(int row, int column) const override { return m_window.hexCellText(row, column); }

private:
    const winTerm& m_window;
};

}  // namespace

void winTerm::PrintHex(QPainter* page, QPrinter* setup)
{
    if (!page)
        return;
    HexListPrinter printer(*this);
    printer.Printer = page;
    printer.pSetup = setup;
    printer.Print(hexTableForPrinting(), true);
}

// Gives an empty name when there is no private runtime folder, which PrintHTML treats as a
// failure. Colons in the time stamp become hyphens to keep them out of the file name.
QString winTerm::styledPrintFileName()
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return QString();
    QString stamp = timeStamp(0, 0);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QDir(folder).filePath(QStringLiteral("Quillmar_") + stamp + QStringLiteral(".html"));
}

namespace {

// A new file only the user may read, written whole; a file or link of that name is
// replaced, never followed.
bool writePrivatePage(const QString& path, const QByteArray& page, QString* error)
{
    QFile::remove(path);
    // O_EXCL makes the open fail if the name has come back since the removal, so the page goes
    // only into a file created here.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile file;
    // Once this succeeds the QFile owns the descriptor and closes it when it goes out of scope; on
    // failure it must be closed by hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    // QFile buffers its writes, so a full disk may show only at the flush. A page cut short is
    // deleted rather than left behind.
    if (file.write(page) != page.size() || !file.flush()) {
        *error = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The styled page of the plain view: the whole buffer when the view shows it, else the text
// area's text.
QString plainPrintPage(winTerm& w)
{
    NewEditField* view = w.txtData;
    if (!view)
        return QString();
    // The widget supplies its own HTML unless the plain view draws in it; then the page is rebuilt
    // below from the view's pieces in a temporary document.
    if (!w.plainView().drawsIn(view))
        return view->GetHTML(true);
    const QColor text = view->palette().color(QPalette::Text);
    QTextDocument doc;
    QTextCursor c(&doc);
    const bool styled = w.settings().HandleANSIFormatting;
    for (const ViewPiece& p : w.plainView().wholePieces()) {
        if (p.text.isEmpty())
            continue;
        QTextCharFormat f;
        f.setForeground(styled ? p.style.TextColor : text);
        f.setFontWeight(styled && p.style.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(styled && p.style.Italic);
        f.setFontUnderline(styled && p.style.Underline);
        c.insertText(p.text, f);
    }
    return NewEditField::GetHTML(NewEditField::styleRuns(&doc, text), view->font().family(), true);
}

}  // namespace

void winTerm::PrintHTML()
{
    const QString page = plainPrintPage(*this);
    const QString path = styledPrintFileName();
    // The last printout has gone to the viewer by now; the window keeps one page at a time.
    removeStyledPrintPage();
    // This message stands only for an empty path: the write is then skipped, while a failed write
    // puts its own reason here.
    QString error = QStringLiteral("There is no private folder for it.");
    if (path.isEmpty() || !writePrivatePage(path, page.toUtf8(), &error)) {
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(QStringLiteral("Print"), QStringLiteral("The page to print could not be written."),
                              path + QStringLiteral(": ") + error, this, false, 2);
        return;
    }
    m_styledPrintPage = path;
    seams().desktop().openFile(path);
}

void winTerm::removeStyledPrintPage()
{
    if (!m_styledPrintPage.isEmpty())
        QFile::remove(std::exchange(m_styledPrintPage, QString()));
}
