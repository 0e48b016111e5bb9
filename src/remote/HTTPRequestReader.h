// HTTPRequestReader: one HTTP/1.x request read as its bytes come, each byte looked at once.
// Blank lines before the request line are skipped. The head is judged byte by byte, so what is
// no HTTP/1.x request (an HTTP/0.9 line, a TLS hello, a field name with a blank before its
// colon, a folded line) is refused at its first wrong byte, not once a blank line has come.
// The body is taken by its Content-Length or its chunks; its framing is judged when the head
// ends (one length, digits alone; "chunked" as the only coding). The reader holds the head's
// bytes as they came and the body's data, nothing else; bytes after the request are not taken.
//
//   HTTPRequestReader r({28 * 1024, 1024 * 1024});
//   qsizetype used = r.take(bytes);    // stops where the head ends, the request ends, or a fault
//   if (r.failed()) answer(r.status());
//   else if (r.headWhole() && !judged) { judge r.request(); r.expectsContinue(); }
//   if (r.whole()) run(r.head(), r.body());
#pragma once

#include "remote/HTTPAccessCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <vector>

class HTTPRequestReader {
public:
    struct Limits {
        qsizetype headBytes = 28 * 1024;  // blank lines before it included
        qint64 bodyBytes = 1024 * 1024;   // the body's data
    };
    explicit HTTPRequestReader(Limits limits) : m_limits(limits) {}

    // Takes bytes of the request: how many it used. It stops after the head's last byte (so
    // the head can be judged before its body comes), at the end of the request, and at a fault.
    qsizetype take(QByteArrayView bytes);

    bool begun() const { return m_state != State::Blank || m_skipped > 0; }
    bool headWhole() const { return m_state >= State::Body && m_state != State::Failed; }
    bool whole() const { return m_state == State::Whole; }
    bool failed() const { return m_state == State::Failed; }
    // Why it failed: 400 malformed, 413 body too large, 414 request line too long, 431 head too
    // large, 501 a transfer coding not read, 505 not HTTP/1.
    int status() const { return m_status; }

    // The request line and the header lines as they came, with the blank line after them.
    const QByteArray& head() const { return m_head; }
    QByteArrayView method() const { return QByteArrayView(m_head).first(m_methodEnd); }
    int minorVersion() const { return m_minor; }
    // The head as the access check reads it.
    HTTPRequest request() const;
    // An HTTP/1.1 request that waits for "100 Continue" before it sends its body.
    bool expectsContinue() const { return m_continue; }
    // The announced body length: a Content-Length, or -1 for chunks or no body.
    qint64 announced() const { return m_announced; }
    // The body's data as far as it came.
    const QByteArray& body() const { return m_body; }

private:
    enum class State : quint8 {
        Blank, BlankLF, Method, Target, Version, LineLF,
        FieldStart, FieldName, ValueLead, Value, FieldLF, HeadLF,
        Body,  // head whole; the body not yet begun
        Length, ChunkSize, ChunkExt, ChunkSizeLF, ChunkData, ChunkDataCR, ChunkDataLF,
        TrailerStart, Trailer, TrailerLF, TrailersLF,
        Whole, Failed
    };
    struct Field {
        qsizetype nameAt, nameSize, valueAt, valueSize;
    };
    qsizetype takeHead(QByteArrayView bytes);
    qsizetype takeBody(QByteArrayView bytes);
    void fieldEnded();
    // The head is whole: its framing decides how the body ends.
    void headEnded();
    QByteArrayView fieldName(const Field& f) const { return QByteArrayView(m_head).sliced(f.nameAt, f.nameSize); }
    QByteArrayView fieldValue(const Field& f) const { return QByteArrayView(m_head).sliced(f.valueAt, f.valueSize); }
    void fail(int status);

    const Limits m_limits;
    State m_state = State::Blank;
    int m_status = 0;
    qsizetype m_skipped = 0;    // blank lines' bytes before the request line
    QByteArray m_head;
    qsizetype m_methodEnd = 0;
    int m_versionAt = 0;        // of "HTTP/d.d"
    int m_major = 0;
    int m_minor = 0;
    std::vector<Field> m_fields;
    Field m_field{};            // the one being read
    qsizetype m_valueEnd = 0;   // its value without trailing blanks
    bool m_continue = false;
    qint64 m_announced = -1;
    qint64 m_length = 0;        // the body's, or the chunk's, still to come
    int m_lineBytes = 0;        // of the chunk's size line
    int m_digits = 0;
    qsizetype m_framing = 0;    // chunk extensions and trailers
    QByteArray m_body;
};
