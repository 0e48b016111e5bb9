/*
 * Turns a button's label, glyph and icons into what its action shows. Update drives it:
 * appearanceIcon picks or makes the picture, and setIcon passes it to Qt only if it changed.
 */
#include "controls/BetterToolbarButton.h"

#include "controls/Appearance.h"
#include "controls/IconSet.h"

#include <QIcon>

BetterToolbarButton::BetterToolbarButton(const QString& name, QObject* parent) : QAction(parent)
{
    setObjectName(name);
}

void BetterToolbarButton::setButtonStyle(int code)
{
    m_style = code;
    setSeparator(code == 1);
}

void BetterToolbarButton::setHelpTag(const QString& tip)
{
    m_helpTag = tip;
    setToolTip(tip);
}

void BetterToolbarButton::setIcon(const PicturePtr& icon)
{
    if (icon == m_icon)
        return;  // the same shared picture: nothing to redraw
    m_icon = icon;
    QAction::setIcon(icon ? icon->toIcon() : QIcon());
}

PicturePtr BetterToolbarButton::appearanceIcon()
{
    const bool dark = Appearance::isDark();
    // A reference to the member, so an icon made here is kept. Later updates then get the same
    // pointer, which setIcon compares, and a glyph set afterwards does not replace it.
    PicturePtr& icon = dark ? DarkIcon : LightIcon;
    if (!icon && m_glyph)
        icon = CreateIcon(m_glyph, dark);
    return icon;
}

void BetterToolbarButton::Update(bool showLabels)
{
    setIcon(appearanceIcon());
    setCaption(showLabels ? Label : QString());
    setHelpTag(showLabels ? QString() : Label);
}

PicturePtr BetterToolbarButton::CreateIcon(const PicturePtr& picture, bool dark)
{
    return IconSet::tinted(picture, dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0), dark ? 60 : 80, true);
}
