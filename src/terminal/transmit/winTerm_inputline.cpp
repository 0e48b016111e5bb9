// The line-mode input field of the terminal window and its history button: placed along
// the bottom of the view area when the field opens.
#include "terminal/window/winTerm.h"

#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"

#include <QLineEdit>

void winTerm::txtLine_Open(QLineEdit* field)
{
    field->move(0, txtDataWrap()->height() - field->height());
    QFont f(settings().TextFont.isEmpty() ? QStringLiteral("Courier") : settings().TextFont);
    if (settings().InputFontSize > 0)
        f.setPointSize(settings().InputFontSize);  // 0: the toolkit's default size
    field->setFont(f);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, settings().TextFontColor);
    pal.setColor(QPalette::Base, settings().TextBackgroundColor);
    field->setPalette(pal);
    btnHistory()->move(field->geometry().right() + 1, field->y());
}
