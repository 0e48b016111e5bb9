/*
 * Turns three facts about remote control into one state, then paints that state onto two menu
 * items looked up by name. The items are handled independently, so a menu holding just one of them
 * still gets its part.
 */
#include "menus/RemoteMenuStatus.h"

#include "controls/Picture.h"
#include "controls/Resources.h"
#include "menus/MainMenuDefinition.h"

#include <QAction>
#include <QIcon>

RemoteMenuState remoteMenuState(bool socketExists, bool remoteControlOn, bool clientConnected)
{
    // This test comes first, so a connected client still gives Disabled once the preference is
    // off.
    if (!socketExists || !remoteControlOn)
        return RemoteMenuState::Disabled;
    return clientConnected ? RemoteMenuState::Connected : RemoteMenuState::Disconnected;
}

void showRemoteMenuState(QWidget* barOrMenu, RemoteMenuState state)
{
    QAction* status = findMenuItem(barOrMenu, QStringLiteral("RemoteStatus"));
    QAction* disconnect = findMenuItem(barOrMenu, QStringLiteral("RemoteDisconnect"));
    const auto icon = [](const PicturePtr& picture) { return picture ? picture->toIcon() : QIcon(); };
    if (state == RemoteMenuState::Disabled) {
        if (status) {
            status->setText(QStringLiteral("Disabled"));
            status->setEnabled(false);
            status->setIcon(icon(Resources::_x_LEDdisabled()));
        }
        if (disconnect)
            disconnect->setEnabled(false);
        // Visibility is not touched on this path: Disconnect stays shown, but greyed, when
        // Connected turns into Disabled.
        return;
    }
    const bool connected = state == RemoteMenuState::Connected;
    if (status) {
        status->setEnabled(true);
        status->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
        status->setIcon(icon(connected ? Resources::_x_LEDblueON() : Resources::_x_LEDblueOFF()));
    }
    if (disconnect) {
        disconnect->setEnabled(true);
        disconnect->setVisible(connected);
    }
}
