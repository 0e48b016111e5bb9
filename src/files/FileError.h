// FileError: the words a message uses for why a file could not be opened, read or written.
// A system error shows its text, after its number where the message's form gives the number
// ("Error: 2 (No such file or directory)") or after "Error: " alone where the form has no
// number ("Error: No such file or directory", the preferences' messages); a refusal of the
// program's own, such as a path that names no regular file, has no number and shows its own
// reason, in every form without "Error: ".
//
//   explanation += fileErrorSuffix(errorNumber, reason);   // "\nError: 20 (Not a directory)"
#pragma once

#include <QString>
#include <sys/types.h>

// What a path names that is no regular file: "a folder", "a FIFO (named pipe)", ...
QString fileKindName(mode_t type);
// "It is a FIFO (named pipe), not a regular file."
QString notRegularReason(mode_t type);

// The reason alone: the system's text for number, else ownReason; empty when neither.
QString fileErrorReason(int number, const QString& ownReason = {});
// "Error: <number> (<the system's text>)" for a system error, else ownReason; empty when
// neither.
QString fileErrorLine(int number, const QString& ownReason = {});
// "Error: <the system's text>" for a system error, else ownReason; empty when neither.
QString fileErrorTextLine(int number, const QString& ownReason = {});
// fileErrorLine on a line of its own, to follow a message's text; empty when there is none.
QString fileErrorSuffix(int number, const QString& ownReason = {});
// The text, then the reason on a line of its own when there is one.
QString withReasonLine(const QString& text, const QString& reason);
