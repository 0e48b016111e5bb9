// Pictures in tests: the colour most pixels of an image have, and a dark desktop palette.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>

// Tallies the pixels by their packed ARGB value and returns the colour with the highest tally.
// Between equal tallies the hash's iteration order decides, so ask only about images with a clear
// majority.
inline QColor commonestColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // An empty image leaves this 0, which the return turns into opaque black.
    QRgb best = 0;
    // Below every real count, so the first entry is taken.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    // fromRgb() ignores the alpha bits, so the result is opaque.
    return QColor::fromRgb(best);
}

inline QPalette darkTestPalette()
{
    QPalette p;
    // Without a colour group, setColor() sets the active, inactive and disabled groups alike.
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}
