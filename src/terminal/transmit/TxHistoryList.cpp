/*
 * Steps through a newest-first list with an index that the caller owns and every call updates in
 * place.
 */
#include "terminal/transmit/TxHistoryList.h"

namespace TxHistoryList {

bool add(QStringList& history, int& index, const QString& line, int maxIndex)
{
    if (line.isEmpty())
        return false;
    if (!history.isEmpty() && history.first().compare(line, Qt::CaseInsensitive) == 0) {
        index = -1;
        return true;
    }
    history.prepend(line);
    index = -1;
    // With maxIndex 31, a 33rd line makes 32 > 31 and drops the oldest.
    while (history.size() - 1 > maxIndex && !history.isEmpty())
        history.removeLast();
    return true;
}

bool up(const QStringList& history, int& index)
{
    // An empty list gives -1 >= -1, so nothing moves.
    if (index >= history.size() - 1)
        return false;
    ++index;
    return true;
}

bool down(int& index)
{
    if (index < 0)
        return false;
    --index;
    return true;
}

}  // namespace TxHistoryList
