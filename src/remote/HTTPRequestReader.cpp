#include "remote/HTTPRequestReader.h"

namespace {

// The end of the header lines: an empty line, CR LF or a bare LF.
qsizetype httpHeadEnd(const QByteArray& buffer)
{
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return -1;
    if (lf < 0 || (crlf >= 0 && crlf + 2 <= lf))
        return crlf + 4;
    return lf + 2;
}

bool httpDigitsOnly(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

QByteArray HTTPRequest::header(QByteArrayView name) const
{
    for (const auto& [k, v] : headers)
        if (name.compare(k, Qt::CaseInsensitive) == 0)
            return v.isNull() ? QByteArray("") : v;
    return {};
}

bool HTTPRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& h : headers)
        if (name.compare(h.first, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HTTPRequestReader::Status HTTPRequestReader::append(QByteArrayView bytes)
{
    if (m_status == TooLarge || m_status == Malformed)
        return m_status;
    m_buffer.append(bytes.data(), bytes.size());
    return m_status = evaluate();
}

HTTPRequestReader::Status HTTPRequestReader::evaluate()
{
    if (m_headEnd < 0) {
        const qsizetype end = httpHeadEnd(m_buffer);
        if (end < 0)
            return m_buffer.size() > MaxHeadBytes ? TooLarge : Incomplete;
        if (end > MaxHeadBytes)
            return TooLarge;
        m_headEnd = end;
        m_request = {};
        m_request.head = m_buffer.left(end);
        const QList<QByteArray> lines = m_request.head.split('\n');
        const QByteArray requestLine = lines.value(0).trimmed();
        m_request.method = requestLine.left(requestLine.indexOf(' ') < 0 ? requestLine.size() : requestLine.indexOf(' '));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (m_request.hasHeader("Transfer-Encoding"))
            return Malformed;
        m_bodyLength = 0;
        bool seenLength = false;
        for (const auto& [k, v] : m_request.headers) {
            if (QByteArrayView("Content-Length").compare(k, Qt::CaseInsensitive) != 0)
                continue;
            if (!httpDigitsOnly(v))
                return Malformed;
            if (v.size() > 9)
                return TooLarge;
            const qsizetype length = v.toLongLong();
            if (seenLength && length != m_bodyLength)
                return Malformed;
            seenLength = true;
            m_bodyLength = length;
        }
        if (m_bodyLength > MaxBodyBytes)
            return TooLarge;
    }
    return m_buffer.size() - m_headEnd >= m_bodyLength ? Complete : Incomplete;
}

HTTPRequest HTTPRequestReader::take()
{
    if (m_status != Complete)
        return {};
    HTTPRequest request = std::move(m_request);
    request.body = m_buffer.mid(m_headEnd, m_bodyLength);
    m_buffer.remove(0, m_headEnd + m_bodyLength);
    m_request = {};
    m_headEnd = -1;
    m_bodyLength = 0;
    m_status = m_buffer.isEmpty() ? Incomplete : evaluate();
    return request;
}

void HTTPRequestReader::clear()
{
    m_buffer.clear();
    m_request = {};
    m_headEnd = -1;
    m_bodyLength = 0;
    m_status = Incomplete;
}
