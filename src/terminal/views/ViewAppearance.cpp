/*
 * Pushes fonts, line height, colours and geometry from a window's settings onto its controls,
 * reaching both only through the host. ApplyFontSettings restyles the views that exist now, and
 * applyTo gives the same look to one view made later. changeFontSize goes the other way: it
 * changes the fonts first, then writes the new size back to the settings and tells the host.
 * SetTerminalMode takes its numbers from SettingsRules and spreads them over the views, scroll
 * bars and input line. Controls are asked for anew in each call, and those not yet made are
 * skipped.
 */
#include "terminal/views/ViewAppearance.h"

#include "controls/Appearance.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/ViewSettings.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

namespace {
// Size 0 is the toolkit's default size.
QFont sizedFont(QFont font, int size)
{
    font.setPointSize(size > 0 ? size : QApplication::font().pointSize());
    return font;
}

QFont namedFont(const QString& family, int size)
{
    return sizedFont(terminalFont(family), size);
}

}  // namespace

ViewAppearance::ViewAppearance(std::unique_ptr<AppearanceHost> host) : m_host(std::move(host)) {}

ViewAppearance::~ViewAppearance() = default;

// This is the host's own settings object and not a copy, so the size that changeFontSize stores
// here is what later calls read.
ViewSettings& ViewAppearance::settings()
{
    return m_host->viewSettings();
}

void ViewAppearance::ApplyFontSettings()
{
    // Only the family changes in this first pass, since each view's present point size is handed
    // back in; ApplyTextSize then sets the size and line height from the settings.
    NewEditField* views[] = {m_host->madeViews().txtDataWrap, m_host->madeViews().txtDataNoWrap};
    for (NewEditField* v : views) {
        if (v)
            v->setFont(namedFont(settings().TextFont, v->font().pointSize()));
    }
    ApplyTextSize();
    for (NewEditField* v : views) {
        if (v)
            Appearance::setTextColours(v, settings().TextFontColor, settings().TextBackgroundColor);
    }
    if (QLineEdit* line = m_host->txtLine()) {
        line->setFont(namedFont(settings().TextFont, settings().InputFontSize));
        Appearance::setTextColours(line, settings().TextFontColor, settings().TextBackgroundColor);
    }
    if (QTableWidget* hex = m_host->madeViews().listData)
        hex->setFont(namedFont(settings().HexFont, settings().HexFontSize));
}

// A null pointer or a widget of another type fails both casts and is left untouched.
void ViewAppearance::applyTo(QWidget* view)
{
    if (auto* v = dynamic_cast<NewEditField*>(view)) {
        // The inner size is only a carrier: the outer sizedFont replaces it with TextFontSize, or
        // with the application's size when that is 0.
        v->setFont(sizedFont(namedFont(settings().TextFont, v->font().pointSize()), settings().TextFontSize));
        setTextLineHeight(v->document(), settings().CondenseLines ? SettingsRules::condensedLineHeight(settings().TextFontSize) : 0);
        Appearance::setTextColours(v, settings().TextFontColor, settings().TextBackgroundColor);
    } else if (auto* hex = dynamic_cast<QTableWidget*>(view)) {
        hex->setFont(namedFont(settings().HexFont, settings().HexFontSize));
    }
}

void ViewAppearance::ApplyTextSize()
{
    for (NewEditField* v : {m_host->madeViews().txtDataWrap, m_host->madeViews().txtDataNoWrap}) {
        if (!v)
            continue;
        v->setFont(sizedFont(v->font(), settings().TextFontSize));
        setTextLineHeight(v->document(), settings().CondenseLines ? SettingsRules::condensedLineHeight(settings().TextFontSize) : 0);
    }
}

bool ViewAppearance::changeFontSize(int view, int steps)
{
    if (steps == 0)
        return false;
    // Any view number other than 0 counts as the hex list.
    const int current = view != 0 ? settings().HexFontSize : settings().TextFontSize;
    const int next = SettingsRules::steppedFontSize(current, steps);
    // steppedFontSize can hand back the same size; stopping here spares the host a needless
    // redraw.
    if (next == current)
        return false;
    if (view == 0) {
        for (NewEditField* v : {m_host->madeViews().txtDataWrap, m_host->madeViews().txtDataNoWrap}) {
            if (v)
                v->setFont(sizedFont(v->font(), next));
        }
        // The size is stored before the host is told, so a redraw that reads the settings finds
        // the new value. It is stored even when no view exists yet, and applyTo uses it later.
        settings().TextFontSize = next;
        m_host->plainSizeChanged();
    } else {
        if (QTableWidget* hex = m_host->madeViews().listData)
            hex->setFont(sizedFont(hex->font(), next));
        settings().HexFontSize = next;
        m_host->hexSizeChanged();
    }
    return true;
}

void ViewAppearance::SetTerminalMode(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    // The top of the status control is the reference the layout is calculated from, so without it
    // nothing is moved, shown or hidden.
    ToolButtonCanvas* status = m_host->popStatus();
    if (!status)
        return;
    const bool lineMode = mode == 1;
    double measured = 0;
    if (lineMode) {
        const QFontMetricsF metrics(namedFont(settings().TextFont, settings().InputFontSize));
        // The input line's height is based on one text line plus an extra ascent: with ascent 12
        // and descent 3 the height is 15, so 27 is passed on. In raw mode 0 is passed.
        measured = metrics.ascent() + metrics.height();
    }
    QScrollBar* scrollX = m_host->madeViews().figScrollX;
    QScrollBar* scrollY = m_host->madeViews().figScrollY;
    const SettingsRules::TerminalModeLayout l =
        SettingsRules::terminalModeLayout(lineMode, status->y(), measured, scrollX ? scrollX->height() : 0);
    QLineEdit* line = m_host->txtLine();
    NewBevelButton* history = m_host->btnHistory();
    // Raw mode leaves the geometry of both controls alone, as they are hidden further down.
    if (lineMode) {
        if (line)
            line->setGeometry(line->x(), l.lineTop, line->width(), l.lineHeight);
        if (history)
            history->setGeometry(history->x(), l.lineTop, history->width(), l.lineHeight);
    }
    QWidget* views[] = {m_host->madeViews().txtDataWrap, m_host->madeViews().txtDataNoWrap, m_host->madeViews().listData,
                        m_host->madeViews().figData, m_host->madeViews().cvData};
    for (QWidget* v : views) {
        if (v)
            v->resize(v->width(), l.viewHeight);
    }
    // The host learns the height even if no view was resized, because views made later depend on
    // it.
    m_host->viewsLaidOut(l.viewHeight);
    if (scrollY)
        scrollY->resize(scrollY->width(), l.scrollYHeight);
    if (scrollX)
        scrollX->move(scrollX->x(), l.scrollXTop);
    // Visibility changes last, when the controls already have their new place.
    if (line)
        line->setVisible(lineMode);
    if (history)
        history->setVisible(lineMode);
}

void ViewAppearance::ShowControlDimensions()
{
    namespace N = SettingsNeighbours;
    const QWidget* window = m_host->window();
    N::debugPrint(QStringLiteral("Current Window dimensions: %1/%2").arg(window->width()).arg(window->height()));
    N::debugPrint(QStringLiteral("Controls (name: left/top, width/height):"));
    const QWidget* root = m_host->content() ? m_host->content() : window;
    // The search is recursive, and each position printed is relative to that control's own parent,
    // so nested controls do not share one origin. Unnamed controls and those with Qt's internal
    // "qt_" names are left out.
    for (const QWidget* c : root->findChildren<QWidget*>()) {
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
