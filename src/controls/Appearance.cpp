#include "controls/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace Appearance {

bool isDark(const QWidget* w)
{
    const QPalette p = w ? w->palette() : QApplication::palette();
    return p.color(QPalette::Window).lightness() < 128;
}

}  // namespace Appearance
