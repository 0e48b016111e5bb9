/*
 * Parses one HTTP/1.x request as its bytes arrive, cut anywhere: m_state remembers the place in
 * the grammar, so a call goes on where the last one stopped. `take` passes bytes to `takeHead`,
 * which gathers the head in m_head and notes the fields as offsets into it. At the blank line
 * `headEnded` chooses how the body ends, and `takeBody` then gathers it in m_body without the
 * chunk framing. A broken rule or limit leads to `fail`, which drops what was gathered and leaves
 * a status. Once the request is whole or failed, no more bytes are taken.
 */
#include "remote/HTTPRequestReader.h"

#include <algorithm>
#include <utility>

namespace {

// A byte of a token (a method, a field name, a transfer coding).
bool readerTokenByte(uchar c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// A visible byte, or one past ASCII.
bool readerVisible(uchar c)
{
    return c > 0x20 && c != 0x7F;
}

int readerHexDigit(uchar c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArrayView readerTrimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

bool readerIsToken(QByteArrayView v)
{
    // all_of holds for an empty view, hence the test before it.
    return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](char c) { return readerTokenByte(uchar(c)); });
}

// The elements of a comma-separated field value, trimmed; empty ones included.
template <class Each>
void readerEachElement(QByteArrayView value, Each each)
{
    // "a, ,b" gives "a", "" and "b"; an empty value still gives one empty element, which is what
    // makes a blank Content-Length malformed.
    for (;;) {
        const qsizetype comma = value.indexOf(',');
        each(readerTrimmed(comma < 0 ? value : value.first(comma)));
        if (comma < 0)
            return;
        value = value.sliced(comma + 1);
    }
}

// Lines of a chunk's size and extensions, at most.
constexpr int MaxChunkLineBytes = 4096;
// Decimal digits of a Content-Length, hex digits of a chunk size: beyond them a length
// overflows long before any body could be that long.
constexpr int MaxLengthDigits = 18;
constexpr int MaxChunkDigits = 15;

} // namespace

// The offsets go together with the bytes they point into. The loops of takeHead and takeBody test
// for Failed, so code inside them may call this and simply run on to the loop's next test.
void HTTPRequestReader::fail(int status)
{
    m_state = State::Failed;
    m_status = status;
    m_head = QByteArray();
    m_methodEnd = 0;
    m_fields.clear();
    m_body = QByteArray();
}

// Returns how many bytes were used, which may be fewer than given: the call that ends the head
// stops there even when body bytes follow, so the caller comes again with the rest. Bytes after a
// whole request are left to the caller. The comparison leans on State listing the head's states
// before Body.
qsizetype HTTPRequestReader::take(QByteArrayView bytes)
{
    if (m_state == State::Whole || m_state == State::Failed)
        return 0;
    if (m_state < State::Body)
        return takeHead(bytes);
    return takeBody(bytes);
}

qsizetype HTTPRequestReader::takeHead(QByteArrayView bytes)
{
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const uchar* p = begin;
    // Bytes of the head from here on go into m_head in one append.
    const uchar* run = m_state == State::Blank || m_state == State::BlankLF ? nullptr : p;
    qsizetype pos = m_head.size();  // the head's offset of *p
    bool ended = false;
    while (p < end && m_state != State::Failed && !ended) {
        const uchar c = *p;
        if (m_state == State::Blank || m_state == State::BlankLF) {
            // Line ends before the method are skipped and not kept, but they count towards the
            // limit, or a client could send them without end. A CR must be followed by its LF.
            if (c == '\n' || (c == '\r' && m_state == State::Blank)) {
                m_state = c == '\r' ? State::BlankLF : State::Blank;
                if (++m_skipped >= m_limits.headBytes)
                    fail(414);
                ++p;
                continue;
            }
            if (m_state == State::BlankLF) {
                fail(400);
                break;
            }
            m_state = State::Method;
            run = p;
        }
        // Tested before the byte is used: with a limit of 8192 and 2 bytes skipped, the head may
        // have 8190. Up to the end of the request line the status is 414, in the fields 431; this
        // too leans on the order of State.
        if (m_skipped + pos >= m_limits.headBytes) {
            fail(m_state <= State::LineLF ? 414 : 431);
            break;
        }
        switch (m_state) {
        case State::Method:
            if (c == ' ' && pos > 0) {
                m_methodEnd = pos;
                m_state = State::Target;
            } else if (!readerTokenByte(c)) {
                fail(400);
            }
            break;
        case State::Target:
            // In "GET / HTTP/1.1" m_methodEnd is 3 and the target starts at 4; the blank at 5 ends
            // it and the version starts at 6. A second blank at 4 would mean an empty target and
            // fails.
            if (c == ' ' && pos > m_methodEnd + 1) {
                m_versionAt = int(pos + 1);
                m_state = State::Version;
            } else if (!readerVisible(c)) {
                fail(400);  // also a line that ends after its target: HTTP/0.9
            }
            break;
        case State::Version: {
            // The offset within "HTTP/1.1": 0 to 4 are the fixed text, 5 and 7 the digits, 6 the
            // dot, and from 8 on comes the line's end. A major digit other than 1 gives 505; any
            // minor digit passes.
            const qsizetype i = pos - m_versionAt;
            if (i < 5) {
                if (c != uchar("HTTP/"[i]))
                    fail(400);
            } else if (i == 5 || i == 7) {
                if (c < '0' || c > '9')
                    fail(400);
                else if (i == 5 && c != '1')
                    fail(505);
                else
                    (i == 5 ? m_major : m_minor) = c - '0';
            } else if (i == 6) {
                if (c != '.')
                    fail(400);
            } else if (c == '\r') {
                m_state = State::LineLF;
            } else if (c == '\n') {
                m_state = State::FieldStart;
            } else {
                fail(400);
            }
            break;
        }
        case State::LineLF:
            if (c == '\n')
                m_state = State::FieldStart;
            else
                fail(400);
            break;
        case State::FieldStart:
            if (c == '\r') {
                m_state = State::HeadLF;
            } else if (c == '\n') {
                ended = true;
            } else if (readerTokenByte(c)) {
                m_field = Field{pos, 0, 0, 0};
                m_state = State::FieldName;
            } else {
                fail(400);  // a folded line, or no field name
            }
            break;
        case State::FieldName:
            if (c == ':') {
                m_field.nameSize = pos - m_field.nameAt;
                m_state = State::ValueLead;
            } else if (!readerTokenByte(c)) {
                fail(400);  // a blank before the colon too
            }
            break;
        case State::ValueLead:
        case State::Value:
            // Blanks do not move m_valueEnd, which drops those at the end: in "A: b c  " the value
            // starts at 3, m_valueEnd stays at 6 and the size is 3.
            if (c == ' ' || c == '\t') {
                break;
            }
            if (c == '\r' || c == '\n') {
                if (m_state == State::ValueLead)
                    m_field.valueAt = m_valueEnd = pos;
                if (c == '\r') {
                    m_state = State::FieldLF;
                } else {
                    fieldEnded();
                    m_state = State::FieldStart;
                }
            } else if (readerVisible(c)) {
                if (m_state == State::ValueLead)
                    m_field.valueAt = pos;
                m_valueEnd = pos + 1;
                m_state = State::Value;
            } else {
                fail(400);
            }
            break;
        case State::FieldLF:
            if (c == '\n') {
                fieldEnded();
                m_state = State::FieldStart;
            } else {
                fail(400);
            }
            break;
        case State::HeadLF:
            if (c == '\n')
                ended = true;
            else
                fail(400);
            break;
        default:
            break;
        }
        ++p;
        ++pos;
    }
    // Comes before headEnded, which reads the fields out of the head. After a failure m_head stays
    // empty.
    if (run && m_state != State::Failed)
        m_head.append(reinterpret_cast<const char*>(run), p - run);
    if (ended)
        headEnded();
    return p - begin;
}

void HTTPRequestReader::fieldEnded()
{
    m_field.valueSize = m_valueEnd - m_field.valueAt;
    m_fields.push_back(m_field);
}

void HTTPRequestReader::headEnded()
{
    qint64 length = -1;
    bool coded = false, chunked = false, otherCoding = false, malformed = false;
    for (const Field& f : m_fields) {
        const QByteArrayView name = fieldName(f);
        const QByteArrayView value = fieldValue(f);
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // One length however many lines or list elements say it, digits alone.
            readerEachElement(value, [&](QByteArrayView v) {
                // Digits are checked first because toLongLong would take a sign as well; 18 of
                // them stay below the largest qint64. "5, 5" is 5, while "5, 6" is malformed.
                const bool digits = !v.isEmpty() && v.size() <= MaxLengthDigits
                                    && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
                const qint64 n = digits ? v.toLongLong() : -1;
                if (n < 0 || (length >= 0 && n != length))
                    malformed = true;
                // A bad element puts -1 here, but malformed stays set, so a good one after it does
                // not repair the field.
                length = n;
            });
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            coded = true;
            readerEachElement(value, [&](QByteArrayView v) {
                if (v.isEmpty())
                    return;
                // "gzip, chunked" sets both otherCoding and chunked and ends in 501; "chunked,
                // chunked" and "chunked;a=1" are malformed and end in 400, which is tested first.
                const qsizetype semicolon = v.indexOf(';');
                const QByteArrayView coding = readerTrimmed(semicolon < 0 ? v : v.first(semicolon));
                if (!readerIsToken(coding))
                    malformed = true;
                else if (coding.compare("chunked", Qt::CaseInsensitive) != 0)
                    otherCoding = true;
                else if (std::exchange(chunked, true) || semicolon >= 0)
                    malformed = true;  // chunked twice, or with parameters
            });
        } else if (name.compare("Expect", Qt::CaseInsensitive) == 0) {
            m_continue = m_minor >= 1 && value.compare("100-continue", Qt::CaseInsensitive) == 0;
        }
    }
    // Which of a length and chunks ends the body is not for the server to guess, nor how an
    // HTTP/1.0 request's chunks end.
    if (malformed || (coded && (length >= 0 || m_minor == 0 || (!chunked && !otherCoding)))) {
        fail(400);
        return;
    }
    if (otherCoding) {
        fail(501);
        return;
    }
    // Set before the limit is tested, and fail leaves it alone, so the announced length is still
    // known after a 413. It is -1 for chunks and for no length alike.
    m_announced = chunked ? -1 : length;
    if (chunked) {
        m_state = State::ChunkSize;
        m_length = 0;
        return;
    }
    if (length > m_limits.bodyBytes) {
        fail(413);
        return;
    }
    // A request without a length has no body and is whole with its head.
    m_length = std::max<qint64>(length, 0);
    m_state = m_length > 0 ? State::Length : State::Whole;
}

qsizetype HTTPRequestReader::takeBody(QByteArrayView bytes)
{
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const uchar* p = begin;
    // Body bytes go over in one append, as many as are both due and here: with 1000 due and 400
    // given, 400 are taken and m_length is 600 for the next call.
    auto data = [&] {
        const qint64 k = std::min<qint64>(m_length, end - p);
        m_body.append(reinterpret_cast<const char*>(p), qsizetype(k));
        p += k;
        m_length -= k;
    };
    // Counts the size digits and the extension together, so that an extension cannot go on without
    // end.
    auto chunkLine = [&] {
        if (++m_lineBytes > MaxChunkLineBytes)
            fail(400);
    };
    // The limit is judged from the announced size, before any byte of the chunk is taken. A size
    // of 0 is the last chunk. m_length needs no clearing for the next size line, as data() has
    // counted it down to 0 by then.
    auto sizeLineEnded = [&] {
        m_lineBytes = m_digits = 0;
        if (m_length == 0)
            m_state = State::TrailerStart;
        else if (m_body.size() + m_length > m_limits.bodyBytes)
            fail(413);
        else
            m_state = State::ChunkData;
    };
    // One count for all trailer lines together; their bytes are checked and dropped, not added to
    // the fields.
    auto trailerByte = [&] {
        if (++m_framing > m_limits.headBytes)
            fail(431);
    };
    while (p < end && m_state != State::Whole && m_state != State::Failed) {
        if (m_state == State::Length || m_state == State::ChunkData) {
            data();
            if (m_length == 0)
                m_state = m_state == State::Length ? State::Whole : State::ChunkDataCR;
            continue;
        }
        const uchar c = *p++;
        // A limit passed here sets Failed, and the switch then takes its default branch.
        if (m_state == State::ChunkSize || m_state == State::ChunkExt)
            chunkLine();
        else if (m_state == State::TrailerStart || m_state == State::Trailer)
            trailerByte();
        switch (m_state) {
        case State::ChunkSize:
            // "1a" gives 1, then 1 * 16 + 10 = 26. Leading zeros count as digits too. Fifteen
            // digits stay below 2^60, so m_length cannot overflow.
            if (const int d = readerHexDigit(c); d >= 0) {
                if (++m_digits > MaxChunkDigits)
                    fail(400);
                else
                    m_length = m_length * 16 + d;
            } else if (m_digits == 0) {
                fail(400);
            } else if (c == ';' || c == ' ' || c == '\t') {
                m_state = State::ChunkExt;
            } else if (c == '\r') {
                m_state = State::ChunkSizeLF;
            } else if (c == '\n') {
                sizeLineEnded();
            } else {
                fail(400);
            }
            break;
        case State::ChunkExt:
            if (c == '\r')
                m_state = State::ChunkSizeLF;
            else if (c == '\n')
                sizeLineEnded();
            else if (c != '\t' && (c < 0x20 || c == 0x7F))
                fail(400);
            break;
        case State::ChunkSizeLF:
            if (c == '\n')
                sizeLineEnded();
            else
                fail(400);
            break;
        case State::ChunkDataCR:
        case State::ChunkDataLF:
            // The data must be followed by CRLF or LF right where the size said; anything else
            // means that the two disagree.
            if (c == '\n')
                m_state = State::ChunkSize;
            else if (c == '\r' && m_state == State::ChunkDataCR)
                m_state = State::ChunkDataLF;
            else
                fail(400);
            break;
        case State::TrailerStart:
            // A line end here closes the trailers and with them the request, while one after a
            // trailer line only leads back to this state.
            if (c == '\r')
                m_state = State::TrailersLF;
            else if (c == '\n')
                m_state = State::Whole;
            else if (readerTokenByte(c))
                m_state = State::Trailer;
            else
                fail(400);
            break;
        case State::Trailer:
            if (c == '\r')
                m_state = State::TrailerLF;
            else if (c == '\n')
                m_state = State::TrailerStart;
            else if (c != '\t' && (c < 0x20 || c == 0x7F))
                fail(400);
            break;
        case State::TrailerLF:
        case State::TrailersLF:
            if (c == '\n')
                m_state = m_state == State::TrailerLF ? State::TrailerStart : State::Whole;
            else
                fail(400);
            break;
        default:
            break;
        }
    }
    return p - begin;
}

// The fields keep the order they came in, repeated ones included. The body is not put in here, and
// after a failure the head and the fields are empty.
HTTPRequest HTTPRequestReader::request() const
{
    HTTPRequest r;
    r.method = method().toByteArray();
    r.head = m_head;
    r.headers.reserve(qsizetype(m_fields.size()));
    for (const Field& f : m_fields)
        r.headers.append({fieldName(f).toByteArray(), fieldValue(f).toByteArray()});
    return r;
}
