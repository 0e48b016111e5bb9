/*
 * Puts a terminal window's views on paper, into a styled HTML page or into a file the user picks.
 * Printing starts in print, which either hands the plain view to the desktop as an HTML page or
 * opens a painter on a printer set to 72 units per inch and passes it to the plain, hex or chart
 * routine by viewer mode. The page setup travels between dialogs and printouts as one line of text
 * in the preferences. Dialogs run nested event loops, so a guarded pointer to the window is tested
 * after each one before a member is touched.
 */
#include "terminal/output/TerminalOutput.h"

#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "files/BoundedFile.h"
#include "files/FileError.h"
#include "formats/TimeStamp.h"
#include "platform/Desktop.h"
#include "platform/PrefsFolder.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "prefs/FileTypes.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/PlainView.h"
#include "terminal/views/TerminalViews.h"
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
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// The page setup as one line of text: "size;orientation;left,top,right,bottom" (points).
QString pageSetupText(const QPrinter& printer)
{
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

void applyPageSetupText(QPrinter& printer, const QString& text)
{
    // Reads back what pageSetupText wrote, such as A4;Portrait;36,36,36,36. Text that does not
    // split into three parts leaves the printer as it was.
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
void setupPrinter(QPrinter& printer, const AppPrefs* app)
{
    if (app && !app->PageSetup.isEmpty())
        applyPageSetupText(printer, app->PageSetup);
    printer.setResolution(72);
}

// One paragraph laid out in rows wrapped at the width.
struct PrintedParagraph {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

PrintedParagraph layOutPrintedLine(const QString& text, const QFont& font, QPaintDevice* device, double width)
{
    PrintedParagraph p;
    p.layout = std::make_unique<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    double y = 0;
    // Each row needs its width before the next is created, as the width decides where the next one
    // starts. Empty text still yields one row, so a blank line keeps its height. Three rows of 14
    // land at 0, 14 and 28 and give a height of 42.
    for (QTextLine row = p.layout->createLine(); row.isValid(); row = p.layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    p.layout->endLayout();
    p.height = y;
    return p;
}

}  // namespace


TerminalOutput::TerminalOutput(std::unique_ptr<OutputHost> host, TerminalViews& views, AppPrefs* prefs, AppServices* services)
    : m_host(std::move(host)), m_views(views), m_prefs(prefs), m_services(services)
{
}

TerminalOutput::~TerminalOutput() = default;

bool TerminalOutput::pageSetup()
{
    QPrinter printer;
    setupPrinter(printer, m_prefs);
    // The dialog is the window's child: a window deleted while it runs takes it along.
    QPointer<QWidget> window(m_host->window());
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(&printer, window);
    dialog->setObjectName(QStringLiteral("PageSetup"));
    const int result = seams().prompter().runModal(*dialog);
    // If the window went away during the dialog it deleted the dialog too; the guarded pointer is
    // then null and this delete does nothing.
    delete dialog.data();
    if (!window || result != QDialog::Accepted)
        return false;
    if (m_prefs)
        m_prefs->PageSetup = pageSetupText(printer);
    return true;
}

bool TerminalOutput::print(bool showDialog)
{
    // This branch ignores showDialog. printStyled reports its own failure through the host, so
    // true here means the job was handed over, not that a page came out.
    if (m_prefs && m_prefs->Pref_PrintMode == 1 && m_host->viewSettings().ViewerMode == 0) {
        printStyled();
        return true;
    }
    QPointer<QWidget> window(m_host->window());
    if (showDialog && m_prefs && m_prefs->PageSetup.isEmpty() && !pageSetup())
        return false;
    if (!window)
        return false;
    QPrinter printer;
    setupPrinter(printer, m_prefs);
    if (showDialog) {
        QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, window);
        dialog->setObjectName(QStringLiteral("Print"));
        const int result = seams().prompter().runModal(*dialog);
        delete dialog.data();
        if (!window || result != QDialog::Accepted)
            return false;
        // The dialog works on this printer and may change its settings, so the resolution the
        // layout relies on is set again.
        printer.setResolution(72);
    }
    QPainter page;
    if (!page.begin(&printer))
        return false;
    switch (m_host->viewSettings().ViewerMode) {
    case 0: printPlain(&page, &printer); break;
    case 1: printHex(&page, &printer); break;
    case 2: m_host->printChart(&page); break;
    default: break;  // the raster view prints nothing
    }
    page.end();
    return true;
}

void TerminalOutput::printPlain(QPainter* page, QPrinter* setup)
{
    if (!page)
        return;
    double width = 540, height = 720;
    if (setup) {
        // The size is enough: without full-page mode the painter's origin already sits at the
        // corner of the printable area.
        const QRectF area = setup->pageLayout().paintRect(QPageLayout::Point);
        width = area.width();
        height = area.height();
    }
    const ViewSettings& vs = m_host->viewSettings();
    QFont font = terminalFont(vs.TextFont);
    if (vs.TextFontSize > 0)
        font.setPointSizeF(vs.TextFontSize);
    page->setFont(font);
    const QString text = m_views.plainWholeText();
    // CR LF stands first so that the pair counts as one break: a CR LF b gives two lines, not
    // three with an empty one between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n|\u2029"));
    const QStringList lines = text.split(lineEnd);
    double y = 0;
    for (const QString& line : lines) {
        const PrintedParagraph p = layOutPrintedLine(line, font, page->device(), width);
        // A paragraph that does not fit in the rest of the page starts a new one: at 700 of 720
        // points, a height of 28 would end at 728. Testing y > 0 keeps a paragraph taller than a
        // page from leaving an empty page when it is already at the top.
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
            // Drawing adds the row's own offset within the paragraph, so it is subtracted to put
            // the row at y: a row at 728 in its paragraph that opens a new page is drawn from -728
            // and lands at 0.
            row.draw(page, QPointF(0, y - row.y()));
            y += row.height();
        }
    }
}

namespace {

// The hex list paints its cells from the receive buffer and holds no items: the printer
// takes the cells' text from the views.
class HexListPrinter : public lxListboxPrinter {
public:
    explicit HexListPrinter(const TerminalViews& views) : m_views(views) {}

protected:
    QString cellText(int row, int column) const override { return m_views.hexCellText(row, column); }

private:
    const TerminalViews& m_views;
};

// A new file only the user may read, written whole; a file or link of that name is
// replaced, never followed.
bool writePrivatePage(const QString& path, const QByteArray& page, QString* error)
{
    // O_EXCL refuses a name that exists, so the old file goes first. The result of the removal
    // needs no test: if something still holds the name, open fails and gives the reason.
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = fileErrorReason(errno);
        return false;
    }
    QFile file;
    // Once opened, the QFile owns the descriptor and closes it when it goes out of scope; if
    // opening fails, the descriptor is still ours to close.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    // QFile buffers writes, so the flush is what brings out an error such as a full disk. The
    // reason is read before close, and a page written in part is removed.
    if (file.write(page) != page.size() || !file.flush()) {
        *error = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

}  // namespace

void TerminalOutput::printHex(QPainter* page, QPrinter* setup)
{
    if (!page)
        return;
    HexListPrinter printer(m_views);
    printer.Printer = page;
    printer.pSetup = setup;
    printer.Print(m_host->hexList(), true);
}

QString TerminalOutput::styledPrintFileName()
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return QString();
    QString stamp = timeStamp(0, 0);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QDir(folder).filePath(QStringLiteral("Quillmar_") + stamp + QStringLiteral(".html"));
}

// The styled page of the plain view: the whole buffer when the view shows it, else the text
// area's text.
QString TerminalOutput::plainPrintPage()
{
    TerminalViews& views = m_views;
    NewEditField* view = views.txtData;
    if (!view)
        return QString();
    if (!views.plainView().drawsIn(view))
        return view->GetHTML(true);
    const QColor text = view->palette().color(QPalette::Text);
    QTextDocument doc;
    QTextCursor c(&doc);
    const bool styled = m_host->receiveSettings().HandleANSIFormatting;
    for (const ViewPiece& p : views.plainView().wholePieces()) {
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

void TerminalOutput::printStyled()
{
    const QString page = plainPrintPage();
    const QString path = styledPrintFileName();
    // The last printout has gone to the viewer by now; the part keeps one page at a time.
    removeStyledPrintPage();
    // This reason is shown when the path is empty, as writePrivatePage is then not called;
    // otherwise it is overwritten on failure.
    QString error = QStringLiteral("There is no private folder for it.");
    // The last page is removed before this write because two printouts in the same second share a
    // path: afterwards the removal would delete the new page.
    if (path.isEmpty() || !writePrivatePage(path, page.toUtf8(), &error)) {
        m_host->printError(QStringLiteral("Print"), QStringLiteral("The page to print could not be written."),
                           path + QStringLiteral(": ") + error);
        return;
    }
    m_styledPrintPage = path;
    seams().desktop().openFile(path);
}

void TerminalOutput::removeStyledPrintPage()
{
    if (!m_styledPrintPage.isEmpty())
        QFile::remove(std::exchange(m_styledPrintPage, QString()));
}

void TerminalOutput::saveText(const QByteArray& data)
{
    const QString title = m_host->windowName();
    Prompter::FileRequest r;
    r.title = QStringLiteral("Capture to Text File");
    r.prompt = QStringLiteral("Select a filename and destination for the data");
    // This window's last folder wins over the one in the preferences; with neither, the request
    // carries no folder.
    r.directory = !LastSaveFolder.isEmpty() ? LastSaveFolder : m_prefs ? m_prefs->LastSaveFolder : QString();
    r.suggestedName = QStringLiteral("Quillmar Data (%1).txt").arg(title);
    r.filter = fileDialogFilter({TextTypes::TextPlainSave(), TextTypes::SpecialAny()});
    r.parent = m_host->window();
    QPointer<QWidget> window(r.parent);
    const QString chosen = seams().prompter().saveFile(r);
    if (!window || chosen.isEmpty())
        return;
    // Kept before the write, so the next request starts in this folder even if the write fails.
    LastSaveFolder = QFileInfo(chosen).absolutePath();
    if (m_prefs)
        m_prefs->LastSaveFolder = LastSaveFolder;
    QString why;
    if (!appendToFile(chosen, data, false, true, &why) && !m_host->scriptIsRunning()) {
        if (m_services)
            m_services->ErrorMessage(QStringLiteral("Capture to Text File (%1)").arg(m_host->windowName()),
                                  QStringLiteral("An error occured."),
                                  withReasonLine(QStringLiteral("The data could not be written to %1.").arg(chosen), why),
                                  nullptr, false, 3);
    }
}
