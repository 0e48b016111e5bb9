// The line-mode input field of the terminal window and its history button: placed along
// the bottom of the view area when the field opens.
#include "terminal/window/winTerm.h"

#include <QLineEdit>

void winTerm::txtLine_Open(QLineEdit* field)
{
    field->move(0, listData()->geometry().bottom() + 1 - 1 - field->height());
    QFont f(TextFont.isEmpty() ? QStringLiteral("Courier") : TextFont);
    if (InputFontSize > 0)
        f.setPointSize(InputFontSize);
    else
        f.setPointSize(12);
    field->setFont(f);
}
