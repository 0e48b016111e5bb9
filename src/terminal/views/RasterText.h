// RasterText: the raster view's text, kept as bytes arrive so that a redraw costs what it
// shows. It runs one special-character stream over the received bytes from its origin on
// (fed the receive buffer's new bytes only), decodes what the stream gives and holds the
// newest lines of it: at least the lines asked for (setKeptLines), at most
// RasterTuning::MaxChars characters (a longer line keeps its end; its wrapped rows still start where the line
// does, as its length is counted whole). lastRows() cuts the lines that fit into rows: it
// reads only the rows it returns.
//
// Lines end at CR, LF and CR LF. What the stream still holds back (an escape sequence
// without its letter, an erase or an overwrite that may still change) is shown as the
// stream would end now. The buffer's start is the text's: when the buffer drops its front,
// the text of the dropped bytes goes, and the text from the new start to the end of a piece
// (RasterTuning::PieceBytes received bytes) past the stream's reach is made afresh from there, as the
// whole buffer's text would begin; from there on a fresh stream gives what this one gave.
// Its bounds are RasterTuning's.
//
//   RasterText text(options, encoding, buffer.startPosition(), true);
//   text.append(buffer.copy(text.end(), buffer.endPosition() - text.end()));
//   text.dropBefore(buffer.startPosition(), reader);
//   QStringList shown = text.lastRows(fitting, columns, visible).rows;
#pragma once

#include "prefs/EncodingsStore.h"
#include "terminal/views/RasterTuning.h"
#include "terminal/receive/SpecialCharacterStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class RasterText {
public:
    using Reader = std::function<QByteArray(qint64 from, qint64 count)>;

    // The text of the received bytes from origin on; frontIsLineStart: a line starts there
    // (the buffer's start, or the start a read of the buffer's end settled on).
    RasterText(const SpecialCharOptions& options, const TextEncoding& encoding, qint64 origin, bool frontIsLineStart);
    RasterText(const RasterText&) = delete;
    RasterText& operator=(const RasterText&) = delete;

    qint64 origin() const { return m_origin; }
    qint64 end() const { return m_end; }
    // A line starts at the origin: the text holds the start of its first line.
    bool frontIsLineStart() const { return m_frontIsLineStart; }
    // The end (in received bytes) of the piece in which the newest line began; -1: none
    // began since the origin.
    qint64 newestLinePieceEnd() const { return m_newestLinePieceEnd; }
    const SpecialCharOptions& options() const { return m_filter.options(); }
    const TextEncoding& encoding() const { return m_encoding; }

    // Whole lines to hold at least (the newest ones); fewer were held before: keptLines()
    // tells how many are sure to be there.
    void setKeptLines(qsizetype lines);
    qsizetype keptLines() const;

    // The received bytes that follow end().
    void append(QByteArrayView bytes);
    // The buffer no longer holds the bytes before pos; read gives those it holds.
    void dropBefore(qint64 pos, const Reader& read);

    struct Rows {
        QStringList rows;           // top to bottom
        bool reachedStart = false;  // the first line held gave rows, and it may have begun before the origin
    };
    // The last `fitting` rows: with columns > 0 each line cut into pieces of that many
    // characters; else each line one row of at most `visible` characters.
    Rows lastRows(int fitting, int columns, int visible) const;

private:
    // Characters from a text offset on, in blocks of RasterTuning::BlockChars.
    class Chars {
    public:
        qint64 start() const { return m_start; }
        qint64 end() const { return m_end; }
        void clear(qint64 at);
        void append(QStringView text);
        // ASCII bytes, each one character.
        void appendAscii(QByteArrayView bytes);
        // Forgets the characters before offset at (at most end()).
        void dropBefore(qint64 at);
        QChar at(qint64 offset) const;
        // Appends the characters [from, to) held to out.
        void appendTo(QString& out, qint64 from, qint64 to) const;

    private:
        // The last block, with room for more.
        QString& lastWithRoom();

        std::deque<QString> m_blocks;  // all full but the last
        std::vector<QString> m_spares; // blocks dropped, kept for the next ones
        qint64 m_base = 0;             // offset of the first block's first character
        qint64 m_start = 0;
        qint64 m_end = 0;
    };

    struct Mark {
        qint64 pos;     // received bytes before it...
        qint64 offset;  // ...gave the text before this offset
    };
    // Where bytes the stream gave can be cut: before a character that may still be incomplete.
    qsizetype cut(QByteArrayView bytes) const;
    // Decodes bytes the stream gave; the end of a character still incomplete waits in pending.
    QString decode(const QByteArray& bytes, QByteArray& pending) const;
    // The same for the bytes that follow the text held (with m_pending), into out.
    void decodeInto(QString& out, QByteArrayView bytes);
    // Appends decoded text: the characters and the line starts it makes.
    void take(const QString& text);
    // Whether the bytes the stream gave are one character each and hold no line end, so they
    // are taken as they are (ASCII after the decoder's start, in UTF-8).
    bool plainAscii(QByteArrayView bytes) const;
    void trim();
    // Empty, from pos on, a line starting there.
    void restart(qint64 pos);

    SpecialCharacterStream m_filter;
    TextEncoding m_encoding;
    QStringDecoder m_decoder;  // over the bytes that follow the text held
    bool m_utf8 = false;
    bool m_oneByte = false;    // one character per byte
    qint64 m_origin = 0;
    qint64 m_end = 0;
    bool m_frontIsLineStart = true;
    QByteArray m_pending;      // bytes of a character not complete yet
    bool m_decoderStarted = false;  // the decoder was given bytes (a BOM is text from then on)
    QByteArray m_filtered;     // a piece's text, and decoded: kept for their memory
    QString m_decoded;
    Chars m_text;              // the characters held
    qint64 m_frontStart = 0;   // text offset of the origin
    std::deque<qint64> m_starts;  // line starts; the first is that of the line holding m_text.start()
    bool m_afterCR = false;
    std::deque<Mark> m_marks;  // one per piece fed
    qsizetype m_keptLines = 64;
    bool m_lineStarted = false;   // a line began in the piece being fed
    qint64 m_newestLinePieceEnd = -1;
    qsizetype m_sureLines;     // newest whole lines sure to be held (all of them until trim() drops some)
};
