// PlainViewText: turns filtered received bytes into the text pieces of the plain view.
// Each style run is decoded with the view's text encoding (a decoder that keeps a character
// split between two calls), and every line end (CR LF, CR or LF) becomes one line break.
// The helpers below let the view bring itself up to date by editing instead of rebuilding:
// which filter settings treat every byte on its own, which encodings can be cut at a byte,
// which bytes at the end must wait for more, and where a cut at the front may fall.
#pragma once

#include "terminal/receive/AnsiStyler.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>

struct SpecialCharOptions;

struct ViewPiece {
    QString text;
    MyStyleRun style;  // colour and attributes; its Text is not used
};

namespace PlainViewText {

QList<ViewPiece> pieces(const QList<MyStyleRun>& runs, QStringDecoder& decoder);
qsizetype length(const QList<ViewPiece>& pieces);

// True when the filter handles every byte alone, so filtering two parts gives the same as
// filtering the whole.
bool filterIsLocal(const SpecialCharOptions& options);
// True for encodings the view can cut between any two characters by bytes: UTF-8 and the
// encodings with one character per byte.
bool cutsByByte(const QString& converterName);
bool isUtf8(const QString& converterName);

// How many bytes at the end of a text wait for the next part: a trailing CR (its LF may
// follow) and, for styled text, an escape sequence without its final letter yet.
qsizetype heldBackTail(QByteArrayView bytes, bool styled);
// How many bytes from `cut` on are the rest of a UTF-8 character that began before it
// (0 when utf8 is false).
qsizetype orphanedBytes(QByteArrayView bytes, qsizetype cut, bool utf8);
// True when the first `cut` bytes end inside an escape sequence that the rest completes.
bool cutInsideEscape(QByteArrayView bytes, qsizetype cut);

} // namespace PlainViewText
