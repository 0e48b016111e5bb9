// Hex text: the one text form in which the program shows bytes to the user and takes them
// back: two upper-case hex digits per byte, single blanks between ("0D 0A"). hexText() writes
// it, bytesFromHexText() reads it back leniently (blanks anywhere are dropped, pairs are taken
// from the start, an odd last digit is a byte of its own, a pair that is not hex still gives
// one byte). crToCrLf() gives every carriage return a line feed of its own.
//
// App::hexadecimal, App::plain and App::CR2CRLF are the same functions under the names the
// rest of the program calls.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString hexText(QByteArrayView bytes);
QByteArray bytesFromHexText(QStringView hex);
QByteArray bytesFromHexText(QByteArrayView hex);  // the text as Latin-1 characters
QByteArray crToCrLf(QByteArrayView text);
