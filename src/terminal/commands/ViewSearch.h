// ViewSearch: the searches of the terminal window's views, without the window.
// The plain search finds text from a position, ignoring case, and wraps to the beginning
// once. The hex search walks the hex table's rows (N bytes per row) forward from a byte
// position, in the characters column (text) or the hex digits (bytes, blanks ignored, hits
// only on byte boundaries), joining following rows for a needle that runs over; it never
// wraps.
//
//   PlainFind f = plainFind(text, "abc", pos);   // f.hit < 0: nothing
//   HexFind h = hexFind(rows, n, pos, "41 0D", true);
#pragma once

#include <QString>
#include <functional>

struct PlainFindResult {
    int hit = -1;        // the hit's first character; -1: none
    int position = 0;    // the search position afterwards
};

// from: the stored position; a search past the end finds nothing and wraps once when from
// was above 0.
PlainFindResult plainFind(const QString& text, const QString& needle, int from);

struct HexFindResult {
    bool found = false;
    qint64 first = -1;   // first and last byte of the hit
    qint64 last = -1;
    int row = -1;        // the row where the hit begins
    qint64 position = 0; // the search position afterwards (the hit's last byte after a hit)
};

// rowText(row, hex): the row's cell text in the hex digits (hex true) or characters column.
HexFindResult hexFind(const std::function<QString(int row, bool hex)>& rowText, int rowCount, int bytesPerRow,
                      qint64 from, const QString& needle, bool hexFormat);
