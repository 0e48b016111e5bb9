// Text colours kept readable on the background they are drawn on.
#pragma once

#include <QColor>
#include <QList>

class QPalette;

// The contrast of two colours from their relative luminance: 1 (equal) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// fg mixed toward white on a dark background (toward black on a light one) just far enough
// that its contrast with bg reaches minRatio; fg itself when it already does.
QColor readableOn(const QColor& fg, const QColor& bg, double minRatio = 3.0);

// Every colour of a palette made readable on bg.
QList<QColor> readablePalette(const QList<QColor>& colours, const QColor& bg);

// The colours a text view shows for the settings' text and background colours: the default
// black on white follows the desktop's Text and Base colours in a dark appearance; any other
// choice is shown as it is.
struct TextColours {
    QColor text;
    QColor background;
};
TextColours shownTextColours(const QColor& text, const QColor& background, const QPalette& desktop, bool dark);
