/*
 * Both searches take all their input as arguments and keep nothing between calls: the result
 * carries the position that a later search can start from. plainFind scans one string, while
 * hexFind asks rowText for table rows one at a time and joins them only when the rest of a row is
 * shorter than the needle.
 */
#include "terminal/commands/ViewSearch.h"

PlainFindResult plainFind(const QString& text, const QString& needle, int from)
{
    PlainFindResult r;
    r.position = from;
    if (needle.isEmpty())
        return r;
    auto search = [&](int start) -> int {
        if (text.isEmpty() || start >= text.size())
            return -1;
        return int(text.indexOf(needle, qMax(0, start), Qt::CaseInsensitive));
    };
    // A position beyond the text is clamped to its length, which search answers with -1, so the
    // wrap below still gets its turn.
    int hit = search(qMin<qsizetype>(from, text.size()));
    if (hit < 0 && from > 0) {
        r.position = 0;
        hit = search(0);
    }
    if (hit >= 0) {
        r.hit = hit;
        r.position = hit;
    }
    return r;
}

HexFindResult hexFind(const std::function<QString(int row, bool hex)>& rowText, int rowCount, int bytesPerRow,
                      qint64 from, const QString& needleIn, bool hexFormat)
{
    HexFindResult r;
    const int n = qMax(1, bytesPerRow);
    const int unit = hexFormat ? 2 : 1;
    QString needle = needleIn;
    if (hexFormat)
        needle.remove(QLatin1Char(' '));
    qint64 pos = qMax<qint64>(0, from);
    auto rowString = [&](int row) {
        QString s = rowText(row, hexFormat);
        if (hexFormat)
            s.remove(QLatin1Char(' '));
        return s;
    };
    if (needle.size() < unit) {
        r.position = pos;
        return r;
    }
    const QString firstUnit = needle.left(unit);
    for (;;) {
        const qint64 row64 = pos / n;
        const int offset = int(pos % n);
        if (row64 >= rowCount)
            break;
        const int row = int(row64);
        QString rest = rowString(row).mid(offset * unit);
        if (rest.isEmpty())
            break;
        if (!rest.contains(firstUnit, Qt::CaseInsensitive)) {
            if (row < rowCount - 1) {
                pos = qint64(row + 1) * n;
                continue;
            }
            break;
        }
        for (int next = row + 1; rest.size() < needle.size() && next < rowCount; ++next)
            rest += rowString(next);
        qsizetype m = -1;
        for (qsizetype at = rest.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = rest.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
            // The digits 1410 contain 41 at index 1, across two bytes, so that match is refused.
            if (at % unit == 0) {
                m = at;
                break;
            }
        }
        // The hit may still run into the next row. With 4 characters per row, rows "xxab" and
        // "cdyy" and needle "abcd", the full first row is not joined and fails; from position 1
        // the shorter "xab" is joined and the hit is at 2.
        if (m < 0) {
            ++pos;
            continue;
        }
        pos += m / unit;
        r.found = true;
        r.first = pos;
        r.last = pos + needle.size() / unit - 1;
        r.row = int(pos / n);  // the row where the hit begins
        r.position = r.last;
        return r;
    }
    r.position = pos;
    return r;
}
