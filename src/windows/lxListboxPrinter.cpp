/*
 * Prints a table widget page by page through a drawing surface that works in points. Print settles
 * the printer and painter, works out the column scale, and then for each page draws footer,
 * headings, cells and vertical lines. ListPrintSurface turns points into device pixels at each
 * drawing call, so the layout code never deals with resolution. The pages share headerHeight,
 * lastPixel (the lowest usable position) and the column positions: printHeaders fills the
 * positions, and the cells and grid lines then rely on them.
 */
#include "windows/lxListboxPrinter.h"

#include "platform/Prompter.h"
#include "platform/Seams.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>

namespace {

// A width and height far larger than a page, for text that must not be wrapped or cut by its
// rectangle.
constexpr double kNoWrap = 1e6;

// The device pixels of one point on the painter's device.
double listPrintScale(const QPainter* painter)
{
    // At 600 dots per inch a point is 600 / 72 = 8.33 pixels. Without a painter or device the
    // scale is 1.
    const QPaintDevice* device = painter ? painter->device() : nullptr;
    return device ? device->logicalDpiY() / 72.0 : 1.0;
}

// The list's type size in points.
double listFontSize(const QTableWidget* list)
{
    if (!list)
        return 12;
    const QFont f = list->font();
    // pointSizeF is -1 for a font whose size was set in pixels. Such a size is converted at 96
    // pixels per inch: 16 pixels give 12 points.
    return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
}

} // namespace

// ---- ListPrintSurface ----

ListPrintSurface::ListPrintSurface(QPainter* painter, QPrinter* printer, QRectF area)
    : m_painter(painter), m_printer(printer), m_area(area)
{
}

QFont ListPrintSurface::font() const
{
    QFont f(TextFont);
    // A unit is a point: the size is given in units so the device's resolution applies once.
    f.setPixelSize(std::max(1, qRound(TextSize)));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    return f;
}

double ListPrintSurface::TextAscent() const
{
    return QFontMetricsF(font()).ascent();
}

double ListPrintSurface::TextHeight() const
{
    return QFontMetricsF(font()).height();
}

double ListPrintSurface::StringWidth(const QString& text) const
{
    return QFontMetricsF(font()).horizontalAdvance(text);
}

double ListPrintSurface::StringHeight(const QString& text, double wrapWidth) const
{
    const QFontMetricsF fm(font());
    return fm.boundingRect(QRectF(0, 0, wrapWidth > 0 ? wrapWidth : kNoWrap, kNoWrap), Qt::TextWordWrap, text).height();
}

// Runs one drawing step in the coordinates of an area. The painter's own transform is dropped
// first, so a caller's earlier scaling has no effect, and save and restore leave the painter as it
// was found. The scale comes before the translation, so the area's corner is given in points too.
template <typename Draw>
static void onListPage(QPainter* painter, const QRectF& area, Draw draw)
{
    if (!painter)
        return;
    painter->save();
    painter->resetTransform();
    const double s = listPrintScale(painter);
    painter->scale(s, s);
    painter->translate(area.topLeft());
    // A line on the area's edge stays whole.
    painter->setClipRect(QRectF(QPointF(0, 0), area.size()).adjusted(-1, -1, 1, 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    draw(*painter);
    painter->restore();
}

void ListPrintSurface::DrawString(const QString& text, double x, double baseline, double wrapWidth)
{
    const QFont f = font();
    const double ascent = QFontMetricsF(f).ascent();
    onListPage(m_painter, m_area, [&](QPainter& p) {
        p.setFont(f);
        p.setPen(ForeColor);
        // drawText places text by the top of its rectangle, while callers give the baseline; the
        // ascent is the distance between them.
        p.drawText(QRectF(x, baseline - ascent, wrapWidth > 0 ? wrapWidth : kNoWrap, kNoWrap),
                   Qt::AlignLeft | Qt::AlignTop | (wrapWidth > 0 ? Qt::TextWordWrap : 0), text);
    });
}

void ListPrintSurface::DrawLine(double x1, double y1, double x2, double y2)
{
    onListPage(m_painter, m_area, [&](QPainter& p) {
        p.setPen(QPen(ForeColor, 0.5));
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    });
}

void ListPrintSurface::DrawRect(double x, double y, double w, double h)
{
    onListPage(m_painter, m_area, [&](QPainter& p) {
        p.setPen(QPen(ForeColor, 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, y, w, h));
    });
}

void ListPrintSurface::FillRect(double x, double y, double w, double h)
{
    onListPage(m_painter, m_area, [&](QPainter& p) { p.fillRect(QRectF(x, y, w, h), ForeColor); });
}

ListPrintSurface ListPrintSurface::Clip(double x, double y, double w, double h) const
{
    ListPrintSurface c = *this;
    // The rectangle is cut to this surface: 40 points asked for at x = 480 on a surface 500 wide
    // leave 20. The copy draws with the same painter but has its own text settings, so changing
    // its colour or font does not alter this surface.
    c.m_area = QRectF(m_area.x() + x, m_area.y() + y, w, h).intersected(m_area);
    return c;
}

void ListPrintSurface::NextPage()
{
    if (m_printer)
        m_printer->newPage();
}

// ---- lxListboxPrinter ----

lxListboxPrinter::~lxListboxPrinter()
{
    // A painter must end before its printer is destroyed. m_ownPainter is also declared after
    // m_ownSetup, so it is destroyed first.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

int lxListboxPrinter::columnWidth(int column) const
{
    return source ? source->columnWidth(column) : 0;
}

void lxListboxPrinter::Print(QTableWidget* list, bool fitToWidth)
{
    QList<int> positions;
    source = list;
    // The printer is adopted only once the page setup is accepted; otherwise it is destroyed here
    // and pSetup stays null. An adopted printer stays in pSetup, so the next Print skips this
    // dialog, while Printer is cleared at the end and the print dialog is shown again.
    if (!pSetup) {
        auto setup = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPageSetupDialog dialog(setup.get());
        if (seams().prompter().runModal(dialog) == QDialog::Accepted) {
            m_ownSetup = std::move(setup);
            pSetup = m_ownSetup.get();
        }
    }
    if (!pSetup) {
        Printer = nullptr;
        return;
    }
    if (!Printer) {
        QPrintDialog dialog(pSetup);
        if (seams().prompter().runModal(dialog) != QDialog::Accepted)
            return;
        m_ownPainter = std::make_unique<QPainter>();
        // begin fails when the printer cannot start the job, for example when its output file
        // cannot be written. Nothing is printed then, and Printer is still null for the next
        // attempt.
        if (!m_ownPainter->begin(pSetup)) {
            m_ownPainter.reset();
            return;
        }
        Printer = m_ownPainter.get();
    }

    if (list && list->columnCount() > 0) {
        // Just the size is taken: a painter on a QPrinter has its origin at the corner of the
        // printable area already, unless the printer is in full-page mode.
        const QRectF paint = pSetup->pageLayout().paintRectPoints();
        ListPrintSurface g(Printer, pSetup, QRectF(QPointF(0, 0), paint.size()));
        if (fitToWidth) {
            // The margins count towards the total: columns of 560 and margins of 20 + 20 make 600,
            // so a page 540 wide gives a scale of 0.9.
            double total = LeftMargin + RightMargin;
            for (int c = 0; c < list->columnCount(); ++c)
                total += columnWidth(c);
            columnScale = total > 0 ? float(g.Width() / total) : 1.0f;
        } else {
            columnScale = 1.0;
        }

        // The footer comes first because printHeaders draws the bottom rule at lastPixel. On a
        // height of 800 with the default margins the footer returns 800 - 10 - 32 = 758, so
        // lastPixel is 755. Later pages can draw the headings first, as lastPixel still holds the
        // same value from the page before.
        lastPixel = printFooter(g) - 3;
        int y = printHeaders(0, g, columnScale, positions) + 3;
        const int rows = list->rowCount();
        for (int r = 0; r < rows; ++r) {
            int rowHeight = 0;
            for (int c = 0; c < list->columnCount(); ++c) {
                // The width is cut to whole points just as printHeaders does it, so cells and
                // headings line up. A hidden column has width 0 and is skipped.
                const int width = int(columnWidth(c) * columnScale);
                if (width < 1)
                    continue;
                int height = 0;
                printCell(r, c, g, positions.value(c), y, width, height);
                // The tallest cell decides where the next row starts, since wrapped text can make
                // cells of one row differ in height.
                rowHeight = std::max(rowHeight, height);
            }
            y += rowHeight + 2;
            // A page is begun only for a row that follows.
            if (r + 1 < rows && double(y) + g.TextAscent() > double(lastPixel)) {
                // The vertical lines must be drawn before the page break, as the painter cannot go
                // back to a finished page. The break comes when the first text line of the next
                // row would pass lastPixel: with lastPixel 755 and an ascent of 11, a row at 744
                // still goes on this page and one at 745 does not.
                drawVerticalLines(g, positions);
                g.NextPage();
                y = printHeaders(0, g, columnScale, positions) + 3;
                lastPixel = printFooter(g) - 3;
            }
        }
        drawVerticalLines(g, positions);
    }

    Printer = nullptr;
    if (m_ownPainter) {
        m_ownPainter->end();
        m_ownPainter.reset();
    }
}

void lxListboxPrinter::drawVerticalLines(ListPrintSurface& g, const QList<int>& positions)
{
    if (!DrawLines || positions.isEmpty())
        return;
    // This is the height at which printHeaders drew its upper rule, so the vertical lines start on
    // it and run through the heading row.
    const int top = headerHeight + TopMargin;
    for (int x : positions) {
        g.ForeColor = LineColor;
        g.DrawLine(x, top, x, lastPixel);
        g.ForeColor = TextColor;
    }
    const int right = int(positions.last() + columnWidth(int(positions.size()) - 1) * columnScale);
    g.ForeColor = LineColor;
    g.DrawLine(right, top, right, lastPixel);
    g.ForeColor = TextColor;
}

int lxListboxPrinter::printHeaders(int firstColumn, ListPrintSurface& g, double scale, QList<int>& positions)
{
    positions.clear();
    const int columns = source ? source->columnCount() : 0;
    int x = LeftMargin;
    for (int j = 0; j < columns; ++j) {
        // Skipped columns get a position too, so the list can be indexed by column number. Widths
        // are cut before they are added up: 55 at a scale of 0.9 moves x by 49.
        positions << x;
        x += int(columnWidth(j) * scale);
    }
    int y0 = headerHeight + TopMargin;
    g.TextFont = source ? source->font().family() : QString();
    g.TextSize = listFontSize(source);
    const int right = positions.isEmpty() ? LeftMargin : int(positions.last() + columnWidth(columns - 1) * columnScale);
    const bool hasHeader = source && !source->horizontalHeader()->isHidden();
    int tallest = 0;
    if (hasHeader) {
        if (DrawHeader) {
            // The title block is drawn before the headings because its returned height decides
            // where they start: a block of 50 under a top margin of 40 puts them at 90. DrawHeader
            // is called again on each page and may return another height.
            ListPrintSurface block = g.Clip(LeftMargin, TopMargin, g.Width() - LeftMargin - RightMargin,
                                            g.Height() - TopMargin - BottomMargin);
            headerHeight = DrawHeader(block);
        } else {
            headerHeight = 0;
        }
        y0 = headerHeight + TopMargin;
        g.Bold = true;
        x = LeftMargin;
        for (int i = std::max(firstColumn, 0); i < columns; ++i) {
            const int w = int(scale * columnWidth(i));
            if (w < 1)
                continue;
            const QTableWidgetItem* item = source->horizontalHeaderItem(i);
            const QString heading = item ? item->text() : source->model()->headerData(i, Qt::Horizontal).toString();
            int h = int(g.StringHeight(heading, w));
            if (g.TextHeight() > h)
                h = int(g.TextHeight());
            tallest = std::max(tallest, h);
            const double sw = g.StringWidth(heading);
            // A heading narrower than its column is centred: 40 in a column of 100 starts 30 in. A
            // wider one starts at the padding and is wrapped.
            const int offset = w > sw ? int(w / 2.0 - sw / 2.0) : CellPadding;
            g.DrawString(heading, x + offset, y0 + g.TextAscent(), w);
            x += w;
        }
    }
    if (DrawLines) {
        g.ForeColor = LineColor;
        g.DrawLine(LeftMargin, y0, right, y0);
        g.DrawLine(LeftMargin, y0 + tallest, right, y0 + tallest);
        g.DrawLine(LeftMargin, lastPixel, right, lastPixel);
        g.ForeColor = TextColor;
    }
    g.Bold = false;
    return hasHeader ? y0 + tallest : TopMargin;
}

void lxListboxPrinter::printCell(int row, int column, ListPrintSurface& g, int x, int y, int width, int& height)
{
    const QTableWidgetItem* item = source ? source->item(row, column) : nullptr;
    const QString text = cellText(row, column);
    g.TextFont = source ? source->font().family() : QString();
    g.TextSize = listFontSize(source);
    const QFont cellFont = item ? item->font() : QFont();
    g.Bold = item && cellFont.bold();
    g.Italic = item && cellFont.italic();
    g.Underline = item && cellFont.underline();

    // The height goes back to Print and is also needed here for the shading. An empty text still
    // takes one line.
    height = int(g.StringHeight(text, width));
    if (g.TextHeight() > height)
        height = int(g.TextHeight());
    // Rows count from 0, so the first row is shaded. The fill must come before the text, which it
    // would otherwise cover.
    if (row % 2 == 0) {
        g.ForeColor = AlternateColor;
        g.FillRect(x, y, width, height);
    }
    g.ForeColor = TextColor;
    // This is the width of the text without wrapping. Text wider than its cell would start left of
    // the cell when centred or right-aligned, so it starts at the left padding instead.
    const int sw = int(g.StringWidth(text));
    const Qt::Alignment align = item ? Qt::Alignment(item->textAlignment()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
    int left = x + CellPadding;
    if (align & Qt::AlignHCenter) {
        left = int(x + (width - sw) / 2.0);
        if (left < x)
            left = x + CellPadding;
    } else if (align & Qt::AlignRight) {
        // With x = 20, a width of 100, text of 60 and padding of 4 the text starts at 56 and ends
        // 4 before the cell's right edge.
        left = x + width - sw - CellPadding;
        if (left < x)
            left = x + CellPadding;
    }
    g.DrawString(text, left, y + g.TextAscent(), width);
}

QString lxListboxPrinter::cellText(int row, int column) const
{
    const QTableWidgetItem* item = source ? source->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

int lxListboxPrinter::printFooter(ListPrintSurface& g)
{
    // Pages are counted even when numbers are not shown, so this must be called once per page.
    ++pageNumber;
    if (!UsePageNumbers)
        return int(g.Height() - BottomMargin);
    g.TextFont = source ? source->font().family() : QString();
    g.TextSize = listFontSize(source);
    // The band is 28 high and ends at the bottom margin. Positions below are relative to its
    // corner, so left does not include LeftMargin.
    ListPrintSurface band = g.Clip(LeftMargin, g.Height() - BottomMargin - 28, g.Width() - LeftMargin - RightMargin, 28);
    const QString text = QStringLiteral("Page %1.").arg(pageNumber);
    const double sw = band.StringWidth(text);
    int left = 0;
    switch (NumberOrientation) {
    case 1: left = CellPadding; break;
    case 2: left = int((band.Width() - sw) / 2); break;
    case 3: left = int(band.Width() - CellPadding - sw); break;
    default: break;
    }
    // Centres the line in the band: with an ascent of 11 and a height of 14 the baseline is at 11
    // + 7 = 18.
    const int baseline = int(band.TextAscent() + (28 - band.TextHeight()) / 2);
    band.ForeColor = PageNumberColor;
    band.DrawRect(0, 0, band.Width(), 28);
    band.DrawString(text, left, baseline);
    band.ForeColor = TextColor;
    // The band's 28 points and a gap of 4 above it are kept free of rows.
    return int(g.Height() - BottomMargin - 32);
}
