/*
 * Positions the field from its present height and the button from its present width, so the field
 * must have its final size before the call.
 */
#include "terminal/transmit/InputLine.h"

#include "controls/Appearance.h"
#include "controls/TerminalFont.h"
#include "terminal/settings/ViewSettings.h"

#include <QFont>
#include <QLineEdit>

void placeInputLine(QLineEdit* field, QWidget* historyButton, int bottom, const ViewSettings& settings)
{
    field->move(0, bottom - field->height());
    QFont f = terminalFont(settings.TextFont, settings.InputFontSize);
    // Without a positive size, the point size of the application's default font is used.
    if (settings.InputFontSize <= 0)
        f.setPointSize(QFont().pointSize());
    field->setFont(f);
    Appearance::setTextColours(field, settings.TextFontColor, settings.TextBackgroundColor);
    historyButton->move(field->geometry().right() + 1, field->y());
}
