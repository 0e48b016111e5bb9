/*
 * Tells dark from light by a palette and writes colours into a single widget's palette, reading
 * the desktop's own colours from the application's palette.
 */
#include "controls/Appearance.h"

#include "formats/ReadableColour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace Appearance {

bool isDark(const QWidget* w)
{
    const QPalette p = w ? w->palette() : QApplication::palette();
    // Lightness runs from 0 to 255, so a window grey of 127 counts as dark and 128 as light.
    return p.color(QPalette::Window).lightness() < 128;
}

void setTextColours(QWidget* w, const QColor& text, const QColor& background)
{
    const TextColours shown = shownTextColours(text, background, QApplication::palette(), isDark());
    QPalette p = w->palette();
    p.setColor(QPalette::Text, shown.text);
    p.setColor(QPalette::Base, shown.background);
    w->setPalette(p);
}

void setLabelColour(QWidget* label, const QColor* accent)
{
    const QPalette desktop = QApplication::palette();
    QPalette p = label->palette();
    // Taken from the application's palette, not the label's, so repeated calls do not build on
    // colours set earlier.
    const QColor window = desktop.color(QPalette::Window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, accent ? readableOn(*accent, window) : desktop.color(QPalette::WindowText));
    label->setPalette(p);
}

}  // namespace Appearance
