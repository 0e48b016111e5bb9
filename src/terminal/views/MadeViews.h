// MadeViews: the views of a terminal window that exist so far. A window makes most of its
// views at their first use; the code that walks every view (fonts, colours, clearing,
// switching) takes only these, and a view made later takes the look as it is made.
#pragma once

class NewEditField;
class QScrollBar;
class QTableWidget;
class QWidget;

struct MadeViews {
    NewEditField* txtDataWrap = nullptr;
    NewEditField* txtDataNoWrap = nullptr;
    QTableWidget* listData = nullptr;
    QWidget* cvData = nullptr;
    QWidget* figData = nullptr;
    QScrollBar* figScrollX = nullptr;
    QScrollBar* figScrollY = nullptr;
};
