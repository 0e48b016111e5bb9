// lxListboxPrinter: prints the rows of a list (a QTableWidget) over as many pages as they
// need: per page an optional title block drawn by the owner (DrawHeader), a bold heading
// row, the cells in the list's font with each cell's bold, italic and underline, every other
// row shaded, a grid of thin lines, and a framed "Page N." at the foot. Columns keep their
// widths in the list, or are scaled to fill the page's width. A row is never split; a page
// is begun only for a row that follows, so the job ends with no empty page.
//
// The caller may hand it the printer (pSetup) and a painter already begun on it (Printer),
// as the terminal's hex-view printing does; otherwise Print asks through the page-setup and
// print dialogs. All positions are in points, y growing downwards.
//
//   lxListboxPrinter lp;
//   lp.pSetup = &printer;  lp.Printer = &painter;
//   lp.Print(list, true);
#pragma once

#include <QColor>
#include <QString>
#include <QFont>
#include <QList>
#include <QRectF>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTableWidget;

// The drawing surface of a page, in points, as the printer uses it: text settings, measures,
// drawing, a clipped sub-surface and the page break.
class ListPrintSurface {
public:
    ListPrintSurface(QPainter* painter, QPrinter* printer, QRectF area);

    double Width() const { return m_area.width(); }
    double Height() const { return m_area.height(); }
    QString TextFont;
    double TextSize = 12;
    bool Bold = false, Italic = false, Underline = false;
    QColor ForeColor = Qt::black;

    double TextAscent() const;
    double TextHeight() const;
    double StringWidth(const QString& text) const;
    // The height of the text wrapped at the width (0: not wrapped).
    double StringHeight(const QString& text, double wrapWidth) const;
    void DrawString(const QString& text, double x, double baseline, double wrapWidth = 0);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRect(double x, double y, double w, double h);
    void FillRect(double x, double y, double w, double h);
    // A surface limited to the rectangle, its origin at the rectangle's corner, with these
    // text settings.
    ListPrintSurface Clip(double x, double y, double w, double h) const;
    void NextPage();

private:
    QFont font() const;
    QPainter* m_painter;
    QPrinter* m_printer;
    QRectF m_area;  // in the page's points
};

class lxListboxPrinter {
public:
    lxListboxPrinter() = default;
    virtual ~lxListboxPrinter();
    lxListboxPrinter(const lxListboxPrinter&) = delete;
    lxListboxPrinter& operator=(const lxListboxPrinter&) = delete;

    QColor LineColor{0xDD, 0xDD, 0xDD};
    QColor TextColor{0, 0, 0};
    int LeftMargin = 20;
    int RightMargin = 20;
    int TopMargin = 40;
    int BottomMargin = 10;
    // Set by the caller, or obtained by Print through the dialogs.
    QPrinter* pSetup = nullptr;
    QPainter* Printer = nullptr;
    int CellPadding = 4;
    QColor AlternateColor{0xE6, 0xE6, 0xE6};
    int pageNumber = 0;
    bool UsePageNumbers = true;
    int NumberOrientation = 2;  // 1 left, 2 centred, 3 right, else at the band's edge
    bool DrawLines = true;
    QColor PageNumberColor{0x99, 0x99, 0x99};

    // Draws a title block inside the margins and returns its height (only for a list that
    // shows its header row).
    std::function<int(ListPrintSurface&)> DrawHeader;

    // Prints every row; a cancelled dialog prints nothing. The list needs one column.
    void Print(QTableWidget* list, bool fitToWidth);

protected:
    virtual void printCell(int row, int column, ListPrintSurface& g, int x, int y, int width, int& height);
    // The text of a cell: its item's. A list that paints its cells itself gives them here.
    virtual QString cellText(int row, int column) const;
    virtual int printHeaders(int firstColumn, ListPrintSurface& g, double scale, QList<int>& positions);

    QTableWidget* source = nullptr;
    int headerHeight = 0;

private:
    int printFooter(ListPrintSurface& g);
    void drawVerticalLines(ListPrintSurface& g, const QList<int>& positions);
    int columnWidth(int column) const;

    double columnScale = 0;
    int lastPixel = 0;
    std::unique_ptr<QPrinter> m_ownSetup;
    std::unique_ptr<QPainter> m_ownPainter;
};
