// PlainViewText: received bytes as the plain view shows them. PlainTextStream runs them
// through the special-character filter, the ANSI colours and the line ends in one pass over
// the stream, whatever pieces it arrives in; the view decodes the result with its text
// encoding. pieces() turns style runs into the view's text pieces (the direct-append mode's
// way), each decoded with a decoder that keeps a character split between two calls and every
// line end (CR LF, CR or LF) one line break; insert() and replace() put pieces into a text
// area's document.
#pragma once

#include "platform/ScratchBytes.h"
#include "terminal/receive/AnsiStyler.h"
#include "terminal/receive/SpecialCharacterStream.h"

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <optional>

class QTextCursor;
class QTextDocument;

struct ViewPiece {
    QString text;
    MyStyleRun style;  // colour and attributes; its Text is not used
    // Where the plain view cut a long line: a block of its own begins (text empty), marked
    // as such (CutBlock), so that a long run never makes one block the layout redoes whole.
    bool cut = false;
};

// Text bytes whose line ends are all LF, and where their style changes (a mark at 0 names
// the style they start in).
struct StyledText {
    QByteArray bytes;
    QList<AnsiStyler::StyleMark> marks;
};

// Received bytes to the plain view's text: the special characters, then (when styled) the
// ANSI colours, then CR LF, a lone CR and LF each as one LF. What later bytes may still
// change is held back (see SpecialCharacterStream and AnsiStyler::Stream); finish() gives the
// rest as if the stream ended here. A plain value: a copy goes on from where it was taken.
// An empty out.bytes takes a piece's text without a copy where no line end changes, and its
// memory serves the next piece (see SpecialCharacterStream).
//
//   PlainTextStream s(options, std::nullopt, Qt::black);
//   StyledText shown;
//   s.feed(chunk, shown);   // again for every chunk
//   s.finish(shown);        // what is held, at the end
class PlainTextStream {
public:
    // styling: the colours' context, none for plain text in `plain`'s colour.
    PlainTextStream(const SpecialCharOptions& options, const std::optional<AnsiStyleContext>& styling,
                    const QColor& plain);

    void feed(QByteArrayView raw, StyledText& out);
    void finish(StyledText& out) const;
    // The style in force after what was given.
    const TextStyle& style() const { return m_styler ? m_styler->current() : m_plain; }
    // The same state as o, a stream of the same conversion: the same bytes from here on give
    // the same text.
    bool sameState(const PlainTextStream& o) const;

private:
    void give(QByteArrayView filtered, StyledText& out);
    void giveStyled(const QByteArray& styled, const QList<AnsiStyler::StyleMark>& marks, StyledText& out);

    SpecialCharacterStream m_filter;
    std::optional<AnsiStyler::Stream> m_styler;
    TextStyle m_plain;
    bool m_afterCR = false;
    ScratchBytes m_filtered;  // a piece's filtered text: the memory goes on to the next piece
};

// Decodes text a run at a time as one decoder over all of it would. Qt's UTF-8 decoder drops
// the byte that follows a character the previous call left incomplete; for UTF-8 this gives
// the replacement character for the incomplete one itself and keeps that byte.
class RunDecoder {
public:
    RunDecoder(QStringDecoder decoder, bool utf8) : m_decoder(std::move(decoder)), m_utf8(utf8) {}
    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
    bool m_utf8 = false;
    int m_need = 0;           // continuation bytes the last character still waits for
    quint8 m_low = 0x80;      // the range its next one must fall in
    quint8 m_high = 0xBF;
};

namespace PlainViewText {

QList<ViewPiece> pieces(const QList<MyStyleRun>& runs, QStringDecoder& decoder);
// Styled bytes in the view's encoding (marks as AnsiStyler gives them) to the view's text as
// UTF-8, appended to out: what pieces() gives for the same runs. Returns the characters
// (UTF-16 code units) appended.
qsizetype appendUtf8(const QByteArray& bytes, const QList<AnsiStyler::StyleMark>& marks, QStringDecoder& decoder,
                     StyledText& out);
// Pieces as such text (the cuts left out).
qsizetype appendUtf8(const QList<ViewPiece>& pieces, StyledText& out);
qsizetype length(const QList<ViewPiece>& pieces);
QString join(const QList<ViewPiece>& pieces);
// Inserts the pieces at the cursor, each in its own style when styled, else all in plainColor.
void insert(QTextCursor& at, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor);
// Replaces the document's text with the pieces, in one edit.
void replace(QTextDocument* doc, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor);
// Puts the pieces in place of the document's text from `from` to its end, changing only what
// differs: the text there that reads the same, in the same look and with the same cuts, stays,
// the rest is removed and the rest of the pieces inserted. Text that only grew is one insertion
// of what is new, and the layout redoes only the lines that changed.
void replaceTail(QTextCursor& at, int from, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor);
// Puts the pieces in place of the document's text before `to` in the same way: the text
// before `to` that ends as the pieces end stays, so a front that only lost its start is one
// removal of what went.
void replaceHead(QTextCursor& at, int to, const QList<ViewPiece>& pieces, bool styled, const QColor& plainColor);
// The user state of a block that goes on with the line of the block before it: the break
// before it is where the plain view cut a long line, not a line end.
constexpr int CutBlock = 1;
// The text a cursor selects, its paragraph ends as LF.
QString selectedText(const QTextCursor& c);
// The characters before position p of the document that are not the breaks the plain view
// puts where it cut a long line, and the position before which n such characters lie: a
// received byte that shows as one character maps to a position past the breaks.
int charsBefore(const QTextDocument* doc, int p);
int positionOf(const QTextDocument* doc, int n);
// The document's text between two positions as the lines read: without the cuts' breaks,
// line ends as LF.
QString shownText(const QTextDocument* doc, int from, int to);

// True for encodings the view can cut between any two characters by bytes: UTF-8 and the
// encodings with one character per byte.
bool cutsByByte(const QString& converterName);
bool isUtf8(const QString& converterName);

} // namespace PlainViewText
