// TxHistoryList: the line-mode transmit history as plain list operations. The history is
// newest first; `index` is the entry shown in the input field, -1 for the user's own line.
// The list is the settings' TXHistory, the index TransmitState::TXHistoryIndex;
// TerminalKeyboard calls these.
//
//   TxHistoryList::add(history, index, "ATZ", 31);   // keeps the 32 newest lines
#pragma once

#include <QString>
#include <QStringList>

namespace TxHistoryList {

// Remembers a sent line: an empty line changes nothing; a line equal to the newest entry
// (ignoring letter case) only resets the index; any other goes in front and the list is cut
// to indices 0..maxIndex. Returns whether the line counts as sent (not empty).
bool add(QStringList& history, int& index, const QString& line, int maxIndex);
// Up: the next older entry when there is one. Down: the next newer one, or -1.
bool up(const QStringList& history, int& index);
bool down(int& index);

}  // namespace TxHistoryList
