#include "controls/TerminalFont.h"

#include <QFontDatabase>

bool fontFamilyInstalled(const QString& family)
{
    return !family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QFont terminalFont(const QString& family, int pointSize)
{
    QFont font = fontFamilyInstalled(family) ? QFont(family) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
