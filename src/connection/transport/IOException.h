// IOException: what DataConnection::Connect throws when a serial port cannot be opened.
// ErrorNumber is the program's serial error code as the backend gave it; the connect control
// turns it into its message, and reports nothing for 0 (the port just stays closed).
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
