// LEDStat: a line-state LED of the terminal window's status bar; an LED that knows its index
// in the row (0 RTS, 1 CTS, 2 DTR, 3 DSR, 4 DCD, 5 RI).
#pragma once

#include "controls/LED.h"

class LEDStat : public LED {
    Q_OBJECT
public:
    explicit LEDStat(int index, QWidget* parent = nullptr) : LED(parent), m_index(index) {}
    int index() const { return m_index; }

private:
    int m_index;
};
