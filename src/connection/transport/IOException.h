// IOException: what DataConnection::Connect throws when a serial port cannot be opened.
// ErrorNumber is the program's serial error code (never 0); the connect control turns it
// into its message.
#pragma once

#include <QString>
#include <stdexcept>

class IOException : public std::runtime_error {
public:
    IOException(int errorNumber, const QString& message)
        : std::runtime_error(message.toStdString()), ErrorNumber(errorNumber), Message(message)
    {
    }
    int ErrorNumber;
    QString Message;
};
