// Two control classes of the table-built dialogs that Qt does not offer as they
// are needed: OptionsList, a list of rows and columns (check-box cells, a tag per row, rows
// reordered by dragging, painting hooks, MouseDown/KeyDown/DoubleClick hooks that may take
// the event; screen readers read it through AccessibleItemView), and OptionsField, a
// one-line text field whose KeyDown hook sees every key before the field does, but Tab and
// Shift+Tab, which move the focus on; Ctrl+Tab reaches it as the Tab key, so a field can
// take a TAB character.
#pragma once

#include <QLineEdit>
#include <QTreeWidget>
#include <functional>

class QStyleOptionViewItem;

// How a list cell's text is drawn; a CellTextPaint hook may change it.
struct OptionsCellStyle {
    int textOffset = 0;
    QColor color;  // invalid: the list's own colour
    bool bold = false, italic = false, underline = false;
};

class OptionsList : public QTreeWidget {
    Q_OBJECT
public:
    explicit OptionsList(QWidget* parent = nullptr);

    // True takes the event from the list.
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(const QString& key)> KeyDown;
    std::function<void()> DoubleClick;
    // Painted under the cell's content (row -1 for the empty area below the rows).
    std::function<void(QPainter* g, int row, int column, const QRect& cell)> CellBackgroundPaint;
    std::function<void(QPainter* g, int row, int column, const QRect& cell, OptionsCellStyle& style)> CellTextPaint;
    // True: the hook filled the header cell itself.
    std::function<bool(QPainter* g, int column, const QRect& cell)> HeaderBackgroundPaint;
    // An in-place edit of that cell ended (committed or not).
    std::function<void(int row, int column)> CellEditEnded;

    int RowCount() const { return topLevelItemCount(); }
    int rowAt(int y) const;            // viewport coordinates; -1 below the last row
    int ListIndex() const;             // the first selected row, -1 when none
    void setListIndex(int row);        // selects that row alone; -1 clears the selection
    QList<int> selectedRows() const;   // ascending

    void insertRow(int row, const QStringList& cells);  // row -1 or past the end appends
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    // Makes the cell a check box.
    void setCellCheck(int row, int column, bool checked);
    bool cellCheck(int row, int column) const;
    void setCellAlignment(int row, int column, Qt::Alignment alignment);

    // "20,20,*,20,20": pixels, percentages of the width, "*" the rest.
    void setColumnWidths(const QString& spec);
    int defaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int pixels);
    // The height of a row as the list draws it now.
    int rowHeight() const;

protected:
    // Tab and Backtab in an in-place editor go from cell to cell along the row, then on to
    // the next row's first cell.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColumnWidths();
    QString m_widths;
    int m_rowHeight = -1;
};

class OptionsField : public QLineEdit {
    Q_OBJECT
public:
    explicit OptionsField(QWidget* parent = nullptr);

    // Every key as FieldKeys gives it; true consumes it.
    std::function<bool(const QString& key)> KeyDown;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
