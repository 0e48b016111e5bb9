// BetterMenuItem: an entry of a toolbar button's drop-down menu. It can carry a light and a
// dark icon; the entries are shown with their text only.
#pragma once

#include "controls/Picture.h"

#include <QAction>

class BetterMenuItem : public QAction {
    Q_OBJECT
public:
    explicit BetterMenuItem(const QString& text, QObject* parent = nullptr) : QAction(text, parent) {}

    PicturePtr DarkIcon;
    PicturePtr LightIcon;
};
