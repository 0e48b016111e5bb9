// The terminal window's look from its settings: fonts, sizes and colours of the views and the
// line-input field, Ctrl+wheel size steps, the raw / line mode layout, and the listing of
// control geometry for diagnosis.
#include "terminal/window/winTerm.h"

#include "chart/Figure.h"
#include "controls/Appearance.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace {
// Size 0 is the toolkit's default size.
QFont sizedFont(QFont font, int size)
{
    // Negative sizes fall back too, such as the -1 that pointSize() gives for a font set in
    // pixels.
    font.setPointSize(size > 0 ? size : QApplication::font().pointSize());
    return font;
}

QFont namedFont(const QString& family, int size)
{
    return sizedFont(terminalFont(family), size);
}

// Line height in pixels for every paragraph; 0 is the normal height.
void setLineHeight(QTextEdit* view, int height)
{
    // The format carries the line height alone, and merging leaves a paragraph's other properties
    // as they are. A height of 18 means 18 pixels fixed; 0 becomes 100 with ProportionalHeight,
    // which is 100 percent, and so undoes an earlier fixed height.
    QTextBlockFormat format;
    format.setLineHeight(height > 0 ? height : 100,
                         height > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(view->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}
}  // namespace

// The first pass changes the family and keeps each view's size; ApplyTextSize then takes the font
// it finds there and sets size and line height. Null views are skipped; applyFontSettingsTo gives
// them the same look once they are made.
void winTerm::ApplyFontSettings()
{
    NewEditField* views[] = {m_txtDataWrap, m_txtDataNoWrap};
    for (NewEditField* v : views) {
        if (v)
            v->setFont(namedFont(settings().TextFont, v->font().pointSize()));
    }
    ApplyTextSize();
    for (NewEditField* v : views) {
        if (v)
            Appearance::setTextColours(v, settings().TextFontColor, settings().TextBackgroundColor);
    }
    if (QLineEdit* line = txtLine()) {
        line->setFont(namedFont(settings().TextFont, settings().InputFontSize));
        Appearance::setTextColours(line, settings().TextFontColor, settings().TextBackgroundColor);
    }
    if (QTableWidget* hex = m_listData)
        hex->setFont(namedFont(settings().HexFont, settings().HexFontSize));
}

// A view made after the settings were applied: their fonts and colours, as above.
void winTerm::applyFontSettingsTo(QWidget* view)
{
    if (auto* v = dynamic_cast<NewEditField*>(view)) {
        // The size read from the view does not last: the outer sizedFont puts TextFontSize over
        // it.
        v->setFont(sizedFont(namedFont(settings().TextFont, v->font().pointSize()), settings().TextFontSize));
        setLineHeight(v, settings().CondenseLines ? SettingsRules::condensedLineHeight(settings().TextFontSize) : 0);
        Appearance::setTextColours(v, settings().TextFontColor, settings().TextBackgroundColor);
    } else if (auto* hex = dynamic_cast<QTableWidget*>(view)) {
        hex->setFont(namedFont(settings().HexFont, settings().HexFontSize));
    }
}

// With CondenseLines off the height passed is 0, which puts normal line spacing back after it had
// been condensed.
void winTerm::ApplyTextSize()
{
    for (NewEditField* v : {m_txtDataWrap, m_txtDataNoWrap}) {
        if (!v)
            continue;
        v->setFont(sizedFont(v->font(), settings().TextFontSize));
        setLineHeight(v, settings().CondenseLines ? SettingsRules::condensedLineHeight(settings().TextFontSize) : 0);
    }
}

// view 0 means the text views, any other value the hex view. The result is true when the size was
// changed; zero steps, or steps that leave the size where it was, touch neither the views nor the
// settings.
bool winTerm::ChangeFontSize(int view, int steps)
{
    if (steps == 0)
        return false;
    const int current = view != 0 ? settings().HexFontSize : settings().TextFontSize;
    const int next = SettingsRules::steppedFontSize(current, steps);
    if (next == current)
        return false;
    if (view == 0) {
        for (NewEditField* v : {m_txtDataWrap, m_txtDataNoWrap}) {
            if (v)
                v->setFont(sizedFont(v->font(), next));
        }
        settings().TextFontSize = next;
        DoPauseDisplay(false);
    } else {
        if (QTableWidget* hex = m_listData)
            hex->setFont(sizedFont(hex->font(), next));
        settings().HexFontSize = next;
        DoRefresh();
    }
    return true;
}

// rgb() reports a colour as opaque whatever its alpha, so alpha is tested on its own: black with
// alpha 128 passes the first test and fails the second. Other colours are left as they were.
void winTerm::SetTextAreaColor()
{
    // Black follows the desktop's text colour, so it stays readable in a dark appearance.
    if (settings().TextFontColor.rgb() == qRgb(0, 0, 0) && settings().TextFontColor.alpha() == 255 && txtData) {
        QPalette p = txtData->palette();
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Text));
        txtData->setPalette(p);
    }
}

// Lays the window out for raw mode (0) or line mode (1); other values are ignored. The status
// canvas must exist, because the layout is worked out from its top edge.
void winTerm::SetTerminalMode(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    ToolButtonCanvas* status = popStatus();
    if (!status)
        return;
    const bool lineMode = mode == 1;
    double measured = 0;
    if (lineMode) {
        const QFontMetricsF metrics(namedFont(settings().TextFont, settings().InputFontSize));
        // An ascent of 12 and a height of 15 give 27 pixels. In raw mode the value stays 0.
        measured = metrics.ascent() + metrics.height();
    }
    QScrollBar* scrollX = m_figScrollX;
    QScrollBar* scrollY = m_figScrollY;
    const SettingsRules::TerminalModeLayout l =
        SettingsRules::terminalModeLayout(lineMode, status->y(), measured, scrollX ? scrollX->height() : 0);
    QLineEdit* line = txtLine();
    NewBevelButton* history = btnHistory();
    if (lineMode) {
        if (line)
            line->setGeometry(line->x(), l.lineTop, line->width(), l.lineHeight);
        if (history)
            history->setGeometry(history->x(), l.lineTop, history->width(), l.lineHeight);
    }
    QWidget* views[] = {m_txtDataWrap, m_txtDataNoWrap, m_listData, m_figData, m_cvData};
    for (QWidget* v : views) {
        if (v)
            v->resize(v->width(), l.viewHeight);
    }
    // A content height of 600 and a view height of 540 give a gap of 60.
    m_viewsBottomGap = content()->height() - l.viewHeight;  // for the views made later
    if (scrollY)
        scrollY->resize(scrollY->width(), l.scrollYHeight);
    if (scrollX)
        scrollX->move(scrollX->x(), l.scrollXTop);
    if (line)
        line->setVisible(lineMode);
    if (history)
        history->setVisible(lineMode);
}

// findChildren walks down through all levels, so nested controls are listed too; their x and y
// count from their own parent, not from the window.
void winTerm::ShowControlDimensions()
{
    namespace N = SettingsNeighbours;
    N::debugPrint(QStringLiteral("Current Window dimensions: %1/%2").arg(width()).arg(height()));
    N::debugPrint(QStringLiteral("Controls (name: left/top, width/height):"));
    const QWidget* root = content() ? content() : this;
    for (const QWidget* c : root->findChildren<QWidget*>()) {
        // Widgets without a name could not be told apart in the list, and qt_ marks the toolkit's
        // own inner parts.
        if (c->objectName().isEmpty() || c->objectName().startsWith(u"qt_"))
            continue;
        N::debugPrint(QStringLiteral("%1: %2/%3, %4/%5")
                          .arg(c->objectName())
                          .arg(c->x())
                          .arg(c->y())
                          .arg(c->width())
                          .arg(c->height()));
    }
    N::debugPrint(QString(35, u'='));
}
