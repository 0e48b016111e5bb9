// ReceiveViewCache: what a terminal window's hex view drew last: the bytes its rows are
// painted from. (The plain view's part keeps its own state: terminal/views/PlainView.h.)
#pragma once

#include <QByteArray>

struct ReceiveViewCache {
    QByteArray hexData;  // the bytes the rows are painted from
};
