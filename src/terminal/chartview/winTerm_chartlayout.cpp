// The terminal window's chart view when it opens: on top of the other views, with its
// scroll bars along its bottom and right edges.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"

#include <QScrollBar>
#include <QTableWidget>

void winTerm::figData_Open(Figure* chart)
{
    chart->move(listData()->pos());
    const QRect r = chart->geometry();
    figScrollX()->setGeometry(r.left(), r.bottom() + 1 - figScrollX()->height(), r.width() - figScrollY()->width(),
                              figScrollX()->height());
    figScrollY()->setGeometry(r.right() + 1 - figScrollY()->width(), r.top(), figScrollY()->width(),
                              r.height() - figScrollX()->height());
    figScrollX()->hide();
    figScrollY()->hide();
    chart->setAcceptDrops(true);
}
