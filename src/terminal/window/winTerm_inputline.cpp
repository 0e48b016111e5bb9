// The line-mode input field of the terminal window and its history button: placed along
// the bottom of the view area when the field opens.
#include "terminal/window/winTerm.h"

#include "controls/Appearance.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/TerminalFont.h"

#include <QLineEdit>

void winTerm::txtLine_Open(QLineEdit* field)
{
    field->move(0, viewsOpenHeight() - field->height());
    QFont f = terminalFont(settings().TextFont, settings().InputFontSize);  // 0: the toolkit's default size
    if (settings().InputFontSize <= 0)
        f.setPointSize(QFont().pointSize());
    field->setFont(f);
    Appearance::setTextColours(field, settings().TextFontColor, settings().TextBackgroundColor);
    btnHistory()->move(field->geometry().right() + 1, field->y());
}
