// The line-mode input field of the terminal window and its history button: placed along
// the bottom of the view area when the field opens.
#include "terminal/window/winTerm.h"

#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"

#include <QLineEdit>

void winTerm::txtLine_Open(QLineEdit* field)
{
    field->move(0, txtDataWrap()->height() - field->height());
    QFont f(TextFont.isEmpty() ? QStringLiteral("Courier") : TextFont);
    if (InputFontSize > 0)
        f.setPointSize(InputFontSize);  // 0: the toolkit's default size
    field->setFont(f);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, TextFontColor);
    pal.setColor(QPalette::Base, TextBackgroundColor);
    field->setPalette(pal);
    btnHistory()->move(field->geometry().right() + 1, field->y());
}
