// Placeholder bodies of the terminal window's commands, toolbar, printing and find
// operations that the window's construction, controls and menu commands call. The
// commands subsystem's own files replace this one.
#include "terminal/window/winTerm.h"
#include "terminal/window/Placeholder.h"

#include "controls/NewEditField.h"
#include "terminal/receive/ReceiveViewCache.h"

#include <QFontMetricsF>
#include <QTableWidget>
#include <QTextCursor>

// The least the views need of the shared byte selection: it is stored, and the plain view
// selects the same characters.
QM_PENDING void winTerm::ApplySelection(int first, int last)
{
    if (ViewerMode == 0 && txtData) {
        QTextCursor c(txtData->document());
        const int end = txtData->document()->characterCount() - 1;
        const int offset = viewCache && RXBuffer ? int(viewCache->plainOffset(RXBuffer->startPosition())) : 0;
        if (first >= 0 && last >= 0) {
            c.setPosition(qBound(0, first - offset, end));
            c.setPosition(qBound(0, last + 1 - offset, end), QTextCursor::KeepAnchor);
        } else {
            c = txtData->textCursor();
            c.clearSelection();
        }
        txtData->setTextCursor(c);
    }
    HexCharClicked = {first, last};
}

// The byte under a point of the hex list, measured as the view paints its cells: text from
// 5 pixels into the cell, pairs 3 characters apart (with the blank when wide).
QM_PENDING int winTerm::ConvertListBoxPosToDataIndex(QTableWidget* list, int x, int y, bool includeBlank)
{
    const int row = list->rowAt(y);
    const int column = list->columnAt(x);
    if (row < 0 || column < 0)
        return -1;
    const int inCell = x - list->columnViewportPosition(column);
    const QString text = hexCellText(row, column);
    const QFontMetricsF fm(list->font());
    const int step = column == 0 ? 3 : 1;
    const int item = column == 0 ? (includeBlank ? 3 : 2) : 1;
    for (int p = 0; p < text.size(); p += step) {
        const int from = int(fm.horizontalAdvance(text.left(p))) + 5;
        const int to = from + int(fm.horizontalAdvance(text.mid(p, item)));
        if (inCell >= from && inCell <= to)
            return p / step + row * qMax(1, numHexChars);
    }
    return -1;
}
