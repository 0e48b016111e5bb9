// PasteData: how pasted text is read in the hex view. Text made only of hex digit pairs and
// blanks ("41 42 43") is sent as the bytes it stands for; anything else is sent as text.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The bytes of hex text, or none when the text is to be sent as it is: every character but
// the blank must be a hex digit, and the digits must come in pairs.
std::optional<QByteArray> hexPasteBytes(const QString& text);
