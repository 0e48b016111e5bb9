// The font of the terminal's text: the stored family when it is installed, else the desktop's
// fixed-pitch font (a missing family would otherwise be whatever the font configuration
// substitutes). The stored name itself is never changed.
#pragma once

#include <QFont>
#include <QString>

class QTextDocument;

bool fontFamilyInstalled(const QString& family);

// At pointSize when above 0, else at the chosen font's own size.
QFont terminalFont(const QString& family, int pointSize = 0);

// Line height in pixels for every paragraph of document; 0 is the normal height.
void setTextLineHeight(QTextDocument* document, int height);
