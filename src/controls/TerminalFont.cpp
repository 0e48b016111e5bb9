/*
 * Picks the terminal's font by checking the installed families, and sets one line height across a
 * whole document.
 */
#include "controls/TerminalFont.h"

#include <QFontDatabase>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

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

void setTextLineHeight(QTextDocument* document, int height)
{
    QTextBlockFormat format;
    // Proportional heights are percentages, so 100 is the normal height and replaces an earlier
    // fixed one.
    format.setLineHeight(height > 0 ? height : 100,
                         height > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::ProportionalHeight);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Merging leaves the other block properties of each paragraph alone.
    cursor.mergeBlockFormat(format);
}
