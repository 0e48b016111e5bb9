// SendData: bytes to send, in order: data handed in, and text files (SendFile), which are
// read only as their bytes go out, so a large file never sits in memory whole. Copies share
// the pieces. SendCursor reads one from its start, a piece at a time.
//
//   SendData d;  d += QByteArray("AT\r");  d.append(file);
//   SendCursor c(d);
//   while (!c.atEnd()) { QByteArray piece = c.next(64 * 1024); if (c.failed()) break; ... }
#pragma once

#include "files/SendFile.h"

#include <QByteArray>
#include <QList>
#include <memory>

class SendData {
public:
    SendData() = default;
    // Data in memory is the common case: bytes and text convert.
    SendData(const QByteArray& bytes) { append(bytes); }  // NOLINT(google-explicit-constructor)
    SendData(const char* text) : SendData(QByteArray(text)) {}  // NOLINT(google-explicit-constructor)

    void append(const QByteArray& bytes);
    void append(const std::shared_ptr<const SendFile>& file);
    void append(const SendData& other);
    SendData& operator+=(const QByteArray& bytes)
    {
        append(bytes);
        return *this;
    }
    bool isEmpty() const { return m_size == 0; }
    qint64 size() const { return m_size; }
    bool hasFiles() const;
    void clear();

    // Appends the bytes [pos, pos + n) (cut at the end) to `out`, across pieces; false when a
    // file failed (see SendFile::read), with what came before it appended.
    bool read(qint64 pos, qint64 n, QByteArray& out) const;
    // Everything, files read whole (small data, tests).
    QByteArray readAll() const;
    // Why a read of one of its files failed (SendFile::failure()); empty while none did.
    QString failure() const;
    friend bool operator==(const SendData& a, const QByteArray& b) { return a.size() == b.size() && a.readAll() == b; }

    struct Piece {
        qint64 start = 0;  // position in the data
        QByteArray bytes;
        std::shared_ptr<const SendFile> file;  // set: the piece is this file
        qint64 size() const { return file ? file->size() : bytes.size(); }
    };
    const QList<Piece>& pieces() const { return m_pieces; }
    // The piece that holds position `pos` (< size()).
    qsizetype pieceAt(qint64 pos) const;

private:
    QList<Piece> m_pieces;
    qint64 m_size = 0;
};

class SendCursor {
public:
    explicit SendCursor(SendData data) : m_data(std::move(data)) {}

    qint64 position() const { return m_pos; }
    qint64 size() const { return m_data.size(); }
    bool atEnd() const { return m_pos >= m_data.size(); }
    // The next bytes, at most `max` and never past the end of their piece; empty at the end
    // or when a file could not be read (failed(), which stays set).
    QByteArray next(qint64 max);
    bool failed() const { return m_failed; }
    // Why (SendFile::failure()).
    QString failure() const { return m_data.failure(); }
    // Whether the bytes next() gave last came from a file.
    bool lastFromFile() const { return m_lastFromFile; }

private:
    SendData m_data;
    qint64 m_pos = 0;
    qsizetype m_piece = 0;
    bool m_failed = false;
    bool m_lastFromFile = false;
};
