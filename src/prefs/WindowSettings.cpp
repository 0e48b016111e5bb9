/*
 * Converts the window record to a fixed 32-byte block and back. Field i sits at offset 8 * i both
 * ways, so the two field arrays must keep the same order.
 */
#include "prefs/WindowSettings.h"

#include <QtEndian>

QByteArray WindowSettings::toBytes(bool littleEndian) const
{
    QByteArray out(32, '\0');
    const qint64 fields[4] = {Top, Left, Width, Height};
    for (int i = 0; i < 4; ++i) {
        if (littleEndian)
            qToLittleEndian<qint64>(fields[i], out.data() + 8 * i);
        else
            qToBigEndian<qint64>(fields[i], out.data() + 8 * i);
    }
    return out;
}

WindowSettings WindowSettings::fromBytes(const QByteArray& bytes, bool littleEndian)
{
    WindowSettings w;
    // Checked before a field is filled, so a short block cannot give a half-read record.
    if (bytes.size() < 32)
        return w;
    qint64* fields[4] = {&w.Top, &w.Left, &w.Width, &w.Height};
    for (int i = 0; i < 4; ++i)
        *fields[i] = littleEndian ? qFromLittleEndian<qint64>(bytes.constData() + 8 * i)
                                  : qFromBigEndian<qint64>(bytes.constData() + 8 * i);
    return w;
}
