// Figure: the chart canvas of a terminal window's chart view. The window creates it with
// anti-aliasing and mouse events on; graphs, traces and their drawing live in the chart
// engine.
#pragma once

#include <QWidget>

class Figure : public QWidget {
    Q_OBJECT
public:
    explicit Figure(QWidget* parent = nullptr) : QWidget(parent) {}

    bool AntiAlias = true;
    bool EnableMouseEvents = true;
    float ScalingFactor = 0.0f;
};
