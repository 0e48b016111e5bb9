#include "controls/BetterToolbarButton.h"

#include "controls/Appearance.h"
#include "controls/IconMaker.h"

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
    m_icon = icon;
    QAction::setIcon(icon ? icon->toIcon() : QIcon());
}

void BetterToolbarButton::Update(bool showLabels)
{
    setIcon(Appearance::isDark() ? DarkIcon : LightIcon);
    setCaption(showLabels ? Label : QString());
    setHelpTag(showLabels ? QString() : Label);
}

PicturePtr BetterToolbarButton::CreateIcon(const PicturePtr& picture, bool dark)
{
    return IconMaker::tinted(picture, dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0), dark ? 60 : 80, true);
}
