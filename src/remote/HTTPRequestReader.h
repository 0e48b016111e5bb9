// HTTPRequestReader: collects the bytes of one HTTP request until its header lines and the
// body that "Content-Length" announces have all arrived, however the client splits them.
// Sizes are capped; a chunked body is not read.
//
//   reader.append(socket->readAll());
//   if (reader.status() == HTTPRequestReader::Complete) handle(reader.take());
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

struct HTTPRequest {
    QByteArray method;   // the first word of the request line, as sent
    QByteArray head;     // request line and header lines, with the empty line after them
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;  // names as sent, values trimmed

    // The first header of that name (letter case ignored); null when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The whole request as it arrived.
    QByteArray text() const { return head + body; }
};

class HTTPRequestReader {
public:
    static constexpr qsizetype MaxHeadBytes = 16 * 1024;
    static constexpr qsizetype MaxBodyBytes = 1024 * 1024;

    enum Status {
        Incomplete,   // waiting for more bytes
        Complete,     // take() gives the request
        TooLarge,     // header lines or the announced body exceed the caps
        Malformed,    // unreadable Content-Length, or a body in a coding not read here
    };

    Status append(QByteArrayView bytes);
    Status status() const { return m_status; }
    // The complete request; bytes after it stay for the next one.
    HTTPRequest take();
    void clear();

private:
    Status evaluate();

    QByteArray m_buffer;
    HTTPRequest m_request;
    qsizetype m_headEnd = -1;     // bytes of the head, once its end was found
    qsizetype m_bodyLength = 0;
    Status m_status = Incomplete;
};
