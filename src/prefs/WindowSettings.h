// WindowSettings: a window's top, left, width and height as a plain value record, so a
// window can reopen where the user left it. PreferencesNew::CreateWindowSettings takes it
// from a window, ApplyWindowSettings puts it back, PutWin/GetWin keep it under four keys.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct WindowSettings {
    qint64 Top = 0;
    qint64 Left = 0;
    qint64 Width = 0;
    qint64 Height = 0;

    // 32 bytes: the four fields in the order above, 8 bytes each, least significant byte
    // first when littleEndian, most significant first otherwise.
    QByteArray toBytes(bool littleEndian) const;
    // Reads what toBytes wrote; fewer than 32 bytes give a record of zeros.
    static WindowSettings fromBytes(const QByteArray& bytes, bool littleEndian);

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};
